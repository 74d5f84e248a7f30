#pragma once

#include "dsp/EtagesEQ.h"
#include "dsp/Reglages.h"

#include <array>
#include <cstdint>

// Magnitude response of the EQ for one setting, as the engine produces it once settled.
// A designed record is read-only and may be queried from any thread.
namespace vexalune
{
class ReponseEQ
{
public:
    // State-space form of one trapezoidal SVF stage: s <- A·s + B·x, y = C·s + D·x.
    struct Section
    {
        double a11 = 0.0, a12 = 0.0, a21 = 0.0, a22 = 0.0;
        double b1 = 0.0, b2 = 0.0;
        double c1 = 0.0, c2 = 0.0;
        double d = 0.0;
    };

    void concevoir (const ReglagesEQ& reglages, double frequenceEchantillonnage) noexcept;
    // Response in dB at a frequency in Hz, bounded to 0..Nyquist; never below -300.
    double gainDb (double frequenceHz) const noexcept;

    // The section of one stage's coefficients.
    static Section sectionDe (const CoefficientsSvf& c) noexcept;

    std::array<Section, nombreEtages> sections {};
    int32_t nbSections = 0;
    double gainSortie = 1.0;
    double frequence = 48000.0;
};
} // namespace vexalune
