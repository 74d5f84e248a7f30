/*
 * Turns the EQ settings into one bounded target per stage, then turns a target into
 * state-variable-filter coefficients. ciblesEtages clamps each frequency, gain and Q, replaces NaN
 * with a fixed value, keeps every frequency below 0.49 of the sample rate and returns the clamped
 * volume. coefficientsSvf computes the tangent, Q and gain terms through the terme functions and
 * combines them by stage type in coefficientsDepuisTermes. Frequency and Q stay base-2 logarithms
 * until the term functions turn them back into linear values.
 */
#include "dsp/EtagesEQ.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vexalune
{
namespace
{
// The single-section cut uses the first Q; a slope of 18 or more swaps it for the pair below, one
// per section.
constexpr double qButterworth12 = 0.7071067811865476;
constexpr double qButterworth24a = 0.541196100146197;
constexpr double qButterworth24b = 1.3065629648763766;

double frequenceValide (double fs) noexcept
{
    // Zero, negative and NaN rates all fall back to 48000, so both fMax and the tangent stay
    // finite.
    return fs > 0.0 ? fs : 48000.0;
}

// Below lo or NaN gives lo; the Nyquist guard fMax always wins.
double log2FreqBornee (float valeur, double lo, double hi, double fMax) noexcept
{
    const double v = (double) valeur;
    // Example with lo 20 and hi 1000: a value of 5000 gives log2(1000) ≈ 9.97, and NaN gives
    // log2(20).
    const double f = (std::isnan (v) || v < lo) ? lo : std::min (v, hi);
    return std::log2 (std::min (f, fMax));
}

double gainBorne (float valeur, double lo, double hi) noexcept
{
    const double v = (double) valeur;
    return std::isnan (v) ? 0.0 : std::clamp (v, lo, hi);
}

double log2QBorne (float valeur) noexcept
{
    const double v = (double) valeur;
    // Q is held between 0.3 and 8, and NaN gives 0.3, so log2Q lies between about −1.74 and 3.
    return std::log2 ((std::isnan (v) || v < 0.3) ? 0.3 : std::min (v, 8.0));
}
} // namespace

bool operator== (const CibleEtage& a, const CibleEtage& b) noexcept
{
    // Plain double comparison, so −0 and +0 compare equal here.
    return a.log2Freq == b.log2Freq && a.log2Q == b.log2Q && a.gainDb == b.gainDb && a.melange == b.melange;
}

bool operator!= (const CibleEtage& a, const CibleEtage& b) noexcept
{
    return ! (a == b);
}

double ciblesEtages (const ReglagesEQ& r, double fs, CiblesEtages& c) noexcept
{
    // tan(π·f/fs) grows without bound near fs/2; at 0.49·fs it is about 31.8. At 48000 Hz, fMax is
    // 23520 Hz.
    const double fMax = 0.49 * frequenceValide (fs);

    const bool bas24 = ! (r.penteBas < 18);
    const bool haut24 = ! (r.penteHaut < 18);
    // Strict tests: a NaN frequency leaves the cut disengaged.
    const bool basEngage = r.coupeBas > 20.5f;
    const bool hautEngage = r.coupeHaut < 19500.0f;

    const double fBas = log2FreqBornee (r.coupeBas, 20.0, 1000.0, fMax);
    // Cut stages carry 0 dB because coefficientsSvf ignores their gain; only melange switches them
    // on or off.
    c[etage::coupeBas] = { fBas, std::log2 (bas24 ? qButterworth24a : qButterworth12), 0.0, basEngage ? 1.0 : 0.0 };
    c[etage::coupeBas + 1] = { fBas, std::log2 (qButterworth24b), 0.0, (basEngage && bas24) ? 1.0 : 0.0 };

    c[etage::plateauGrave] = { log2FreqBornee (r.graveFreq, 30.0, 500.0, fMax), std::log2 (qButterworth12),
                               gainBorne (r.graveGain, -15.0, 15.0), 0.0 };

    for (size_t b = 0; b < 3; ++b)
    {
        const auto& cl = r.cloches[b];
        c[(size_t) etage::cloche ((int) b)] = { log2FreqBornee (cl.freq, 30.0, 18000.0, fMax), log2QBorne (cl.q),
                                                gainBorne (cl.gain, -15.0, 15.0), 0.0 };
    }

    c[etage::plateauAigu] = { log2FreqBornee (r.aiguFreq, 1500.0, 18000.0, fMax), std::log2 (qButterworth12),
                              gainBorne (r.aiguGain, -15.0, 15.0), 0.0 };

    const double fHaut = log2FreqBornee (r.coupeHaut, 1000.0, 20000.0, fMax);
    c[etage::coupeHaut] = { fHaut, std::log2 (haut24 ? qButterworth24a : qButterworth12), 0.0, hautEngage ? 1.0 : 0.0 };
    c[etage::coupeHaut + 1] = { fHaut, std::log2 (qButterworth24b), 0.0, (hautEngage && haut24) ? 1.0 : 0.0 };

    // NaN gives 0 dB; any other value is clamped to −48 .. +12 dB.
    return gainBorne (r.volume, -48.0, 12.0);
}

double termeFrequence (double log2Freq, double fs) noexcept
{
    return termeFrequenceHz (std::exp2 (log2Freq), fs);
}

double termeFrequenceHz (double f, double fs) noexcept
{
    return std::tan (juce::MathConstants<double>::pi * f / frequenceValide (fs));
}

double termeQ (double log2Q) noexcept
{
    return std::exp2 (log2Q);
}

double termeGain (double gainDb) noexcept
{
    // Returns the square root of the linear gain: +6 dB gives a ≈ 1.413 and a·a ≈ 1.995, so the
    // a·a terms below apply the full gain.
    return std::pow (10.0, gainDb / 40.0);
}

CoefficientsSvf coefficientsDepuisTermes (TypeEtage type, double g0, double q, double a, double melange) noexcept
{
    const double k0 = 1.0 / q;
    switch (type)
    {
        // Melange 0 gives y = x; melange 1 gives x − k·band − low, the high-pass output.
        case TypeEtage::passeHaut: return { g0, k0, 1.0, -melange * k0, -melange };
        case TypeEtage::passeBas: return { g0, k0, 1.0 - melange, 0.0, melange };
        case TypeEtage::plateauGrave: return { g0 / std::sqrt (a), k0, 1.0, (a - 1.0) * k0, a * a - 1.0 };
        case TypeEtage::cloche:
        {
            // At 0 dB a is 1, so k is 1/q and m1 is 0 and the bell passes its input; a boost makes
            // k smaller, a cut makes it larger.
            const double k = 1.0 / (q * a);
            return { g0, k, 1.0, (a * a - 1.0) * k, 0.0 };
        }
        case TypeEtage::plateauAigu: return { g0 * std::sqrt (a), k0, a * a, (1.0 - a) * k0 * a, 1.0 - a * a };
        default: return {};
    }
}

CoefficientsSvf coefficientsSvf (TypeEtage type, const CibleEtage& cible, double fs) noexcept
{
    const bool coupe = type == TypeEtage::passeHaut || type == TypeEtage::passeBas;
    // Cuts are given a = 1, so their gainDb is never read.
    return coefficientsDepuisTermes (type, termeFrequence (cible.log2Freq, fs), termeQ (cible.log2Q),
                                     coupe ? 1.0 : termeGain (cible.gainDb), cible.melange);
}
} // namespace vexalune
