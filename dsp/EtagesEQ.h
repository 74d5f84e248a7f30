#pragma once

#include "dsp/Reglages.h"

#include <array>
#include <cstdint>

// The nine second-order stages of the EQ: their kinds, their targets from the settings and their
// state-variable-filter coefficients. Pure functions, callable from any thread.
namespace vexalune
{
enum class TypeEtage : int32_t
{
    passeHaut = 0,
    passeBas = 1,
    plateauGrave = 2,
    cloche = 3,
    plateauAigu = 4
};

constexpr int nombreEtages = 9;

// Signal order: low cut (2 sections), low shelf, bells 1..3, high shelf, high cut (2 sections).
constexpr std::array<TypeEtage, nombreEtages> typesEtages {
    TypeEtage::passeHaut, TypeEtage::passeHaut,   TypeEtage::plateauGrave, TypeEtage::cloche,  TypeEtage::cloche,
    TypeEtage::cloche,    TypeEtage::plateauAigu, TypeEtage::passeBas,     TypeEtage::passeBas
};

// Positions of the stages in signal order.
namespace etage
{
constexpr int coupeBas = 0; // two sections: 0 and 1
constexpr int plateauGrave = 2;
constexpr int premiereCloche = 3; // bells 0..2 at 3, 4, 5
constexpr int plateauAigu = 6;
constexpr int coupeHaut = 7; // two sections: 7 and 8

// The stage of bell b (0..2).
constexpr int cloche (int b) noexcept
{
    return premiereCloche + b;
}

constexpr bool estCloche (int index) noexcept
{
    return index >= cloche (0) && index <= cloche (2);
}

// The other section of the same cut, or -1 for a stage that is not a cut.
constexpr int autreSection (int index) noexcept
{
    if (index == coupeBas || index == coupeHaut)
        return index + 1;
    if (index == coupeBas + 1 || index == coupeHaut + 1)
        return index - 1;
    return -1;
}

// The four sections of the two cuts.
inline constexpr int coupes[4] = { coupeBas, coupeBas + 1, coupeHaut, coupeHaut + 1 };
} // namespace etage

static_assert (typesEtages[etage::coupeBas] == TypeEtage::passeHaut
               && typesEtages[etage::coupeBas + 1] == TypeEtage::passeHaut
               && typesEtages[etage::cloche (0)] == TypeEtage::cloche
               && typesEtages[etage::cloche (2)] == TypeEtage::cloche
               && typesEtages[etage::plateauGrave] == TypeEtage::plateauGrave
               && typesEtages[etage::plateauAigu] == TypeEtage::plateauAigu
               && typesEtages[etage::coupeHaut] == TypeEtage::passeBas
               && typesEtages[etage::coupeHaut + 1] == TypeEtage::passeBas);

// Frequency and Q are held as base-2 logarithms so that smoothing sweeps them exponentially.
struct CibleEtage
{
    double log2Freq = 0.0;
    double log2Q = 0.0;
    double gainDb = 0.0;
    double melange = 0.0; // cut stages only: 0 passes the input, 1 is the full filter
};

// A NaN member never compares equal.
bool operator== (const CibleEtage& a, const CibleEtage& b) noexcept;
bool operator!= (const CibleEtage& a, const CibleEtage& b) noexcept;

// Trapezoidal SVF: y = m0·x + m1·band + m2·low. The default set passes the input unchanged.
struct CoefficientsSvf
{
    double g = 0.0;
    double k = 1.0;
    double m0 = 1.0;
    double m1 = 0.0;
    double m2 = 0.0;
};

using CiblesEtages = std::array<CibleEtage, nombreEtages>;

// Fills the nine targets (every value bounded) and returns the output gain in dB.
double ciblesEtages (const ReglagesEQ& reglages, double frequenceEchantillonnage, CiblesEtages& cibles) noexcept;

CoefficientsSvf coefficientsSvf (TypeEtage type, const CibleEtage& cible, double frequenceEchantillonnage) noexcept;

// The transcendental terms behind coefficientsSvf, for callers that keep the ones that did not move:
// tan(π·f / fs), the Q, and 10^(gainDb/40). coefficientsDepuisTermes gives exactly coefficientsSvf.
double termeFrequence (double log2Freq, double frequenceEchantillonnage) noexcept;
// The same from the frequency in Hz (2^log2Freq).
double termeFrequenceHz (double frequenceHz, double frequenceEchantillonnage) noexcept;
double termeQ (double log2Q) noexcept;
double termeGain (double gainDb) noexcept;
CoefficientsSvf coefficientsDepuisTermes (TypeEtage type, double g0, double q, double a, double melange) noexcept;

// A neutral stage outputs its input: a cut with melange 0, any other kind at 0 dB.
inline bool etageNeutre (TypeEtage type, const CibleEtage& cible) noexcept
{
    if (type == TypeEtage::passeHaut || type == TypeEtage::passeBas)
        return cible.melange == 0.0;
    return cible.gainDb == 0.0;
}
} // namespace vexalune
