/*
 * Computes the settled magnitude response of the EQ. It turns each non-neutral stage's SVF
 * coefficients into a 2×2 state-space section. It then evaluates every section's transfer function
 * on the unit circle and multiplies the results with the output volume's linear gain.
 */
#include "dsp/ReponseEQ.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vexalune
{
ReponseEQ::Section ReponseEQ::sectionDe (const CoefficientsSvf& c) noexcept
{
    // a1, a2 and a3 are the trapezoidal SVF's 1/(g² + gk + 1), g·a1 and g²·a1, from which every
    // matrix entry below is built.
    const double a1 = 1.0 / ((c.g + c.k) * c.g + 1.0);
    const double a2 = a1 * c.g;
    const double a3 = a2 * c.g;

    Section s;
    s.a11 = 2.0 * a1 - 1.0;
    s.a12 = -2.0 * a2;
    s.a21 = 2.0 * a2;
    s.a22 = 1.0 - 2.0 * a3;
    s.b1 = 2.0 * a2;
    s.b2 = 2.0 * a3;
    s.c1 = a1 * c.m1 + a2 * c.m2;
    s.c2 = (1.0 - a3) * c.m2 - a2 * c.m1;
    s.d = c.m0 + a2 * c.m1 + a3 * c.m2;
    return s;
}

void ReponseEQ::concevoir (const ReglagesEQ& reglages, double fs) noexcept
{
    sections = {};
    nbSections = 0;
    gainSortie = 1.0;
    // A zero, negative or NaN rate falls back to 48 kHz, so gainDb never divides by zero.
    frequence = fs > 0.0 ? fs : 48000.0;

    CiblesEtages cibles;
    const double v = ciblesEtages (reglages, frequence, cibles);
    gainSortie = std::pow (10.0, v / 20.0);

    for (int i = 0; i < nombreEtages; ++i)
    {
        const auto type = typesEtages[(size_t) i];
        // Neutral stages are skipped, so nbSections counts only the sections that shape the curve
        // and gainDb loops over just those.
        if (etageNeutre (type, cibles[(size_t) i]))
            continue;
        sections[(size_t) nbSections++] = sectionDe (coefficientsSvf (type, cibles[(size_t) i], frequence));
    }
}

double ReponseEQ::gainDb (double f) const noexcept
{
    const double nyquist = frequence * 0.5;
    if (! (f > 0.0))
        f = 0.0;
    else if (f > nyquist)
        f = nyquist;

    const double w = 2.0 * juce::MathConstants<double>::pi * f / frequence;
    const double c = std::cos (w);
    const double s = std::sin (w);

    double m = gainSortie;
    for (int i = 0; i < nbSections; ++i)
    {
        const auto& x = sections[(size_t) i];
        // With z = c + i·s, det(zI − A) = (z − a11)(z − a22) − a12·a21 and the numerator is
        // C·adj(zI − A)·B, split into real and imaginary parts; H = numerator / det + d.
        const double ca = c - x.a11;
        const double cd = c - x.a22;
        const double denRe = ca * cd - s * s - x.a12 * x.a21;
        const double denIm = s * (ca + cd);
        const double numRe = x.c1 * (x.a12 * x.b2 + x.b1 * cd) + x.c2 * (x.a21 * x.b1 + x.b2 * ca);
        const double numIm = s * (x.c1 * x.b1 + x.c2 * x.b2);

        // numerator / denominator + d
        const double den2 = denRe * denRe + denIm * denIm;
        const double hRe = (numRe * denRe + numIm * denIm) / den2 + x.d;
        const double hIm = (numIm * denRe - numRe * denIm) / den2;
        m *= std::hypot (hRe, hIm);
    }

    // A product of 0 or NaN has no logarithm and gives the floor. A product of 1e-20 gives −400
    // dB, clamped to −300.
    if (! (m > 0.0))
        return -300.0;
    return std::max (-300.0, 20.0 * std::log10 (m));
}
} // namespace vexalune
