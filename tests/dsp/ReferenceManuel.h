/*
 * Builds reference magnitude responses without using the code under test. A Biquad struct
 * evaluates the magnitude of unnormalised second-order coefficients, and constructor functions
 * build low-pass, high-pass, peak and both shelf sections. filtresReference maps a ReglagesEQ to
 * its list of sections, with frequencies, gains and Q clamped. reponseReferenceDb multiplies their
 * magnitudes with the clamped volume. casExtremes supplies named settings at every band's bounds.
 * A test calls filtresReference once per setting and rate, then reponseReferenceDb for each
 * frequency.
 */
#pragma once

// Textbook magnitude responses, written from the Audio EQ Cookbook (R. Bristow-Johnson) and the
// Butterworth pole positions, independent of the code under test.
#include "dsp/Reglages.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace essai
{
// a0 is kept rather than divided out; magnitude takes the ratio of the full numerator and
// denominator, so the scale cancels.
struct Biquad
{
    double b0, b1, b2, a0, a1, a2;

    double magnitude (double f, double fs) const
    {
        // z1 is e^(−jω) with ω = 2πf/fs; z2 is its square.
        const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / fs);
        const auto z2 = z1 * z1;
        return std::abs ((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
    }
};

// sin(ω0)/(2Q): at f0 = 1000 Hz, fs = 48000 and Q = 1/√2, ω0 ≈ 0.1309 and alpha ≈ 0.0923.
inline double alpha (double f0, double fs, double q)
{
    return std::sin (2.0 * juce::MathConstants<double>::pi * f0 / fs) / (2.0 * q);
}

// At DC (z = 1) the numerator sums to 2(1 − c) and so does the denominator, so the low-pass has
// unit gain there.
inline Biquad passeBas (double f0, double fs, double q)
{
    const double c = std::cos (2.0 * juce::MathConstants<double>::pi * f0 / fs), al = alpha (f0, fs, q);
    return { (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al };
}

// At Nyquist (z = −1) the numerator and denominator both sum to 2(1 + c), giving unit gain at the
// top of the band.
inline Biquad passeHaut (double f0, double fs, double q)
{
    const double c = std::cos (2.0 * juce::MathConstants<double>::pi * f0 / fs), al = alpha (f0, fs, q);
    return { (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al };
}

// A = 10^(dB/40) is the square root of the linear gain, so the section reaches A² (the full dB
// gain) at f0: 6 dB gives A ≈ 1.4125 and a peak ratio of about 1.995.
inline Biquad crete (double f0, double fs, double q, double db)
{
    const double a = std::pow (10.0, db / 40.0), c = std::cos (2.0 * juce::MathConstants<double>::pi * f0 / fs),
                 al = alpha (f0, fs, q);
    return { 1 + al * a, -2 * c, 1 - al * a, 1 + al / a, -2 * c, 1 - al / a };
}

inline Biquad plateauBas (double f0, double fs, double q, double db)
{
    const double a = std::pow (10.0, db / 40.0), c = std::cos (2.0 * juce::MathConstants<double>::pi * f0 / fs),
                 al = alpha (f0, fs, q);
    // r, equal to 2√A·alpha, is the term shared by the outer coefficients of both shelves.
    const double r = 2 * std::sqrt (a) * al;
    // At z = 1 the numerator reduces to 4A²(1 − c) and the denominator to 4(1 − c), so the low
    // shelf gives A², the full dB gain, at DC.
    return { a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - r),
             (a + 1) + (a - 1) * c + r,       -2 * ((a - 1) + (a + 1) * c),    (a + 1) + (a - 1) * c - r };
}

inline Biquad plateauHaut (double f0, double fs, double q, double db)
{
    const double a = std::pow (10.0, db / 40.0), c = std::cos (2.0 * juce::MathConstants<double>::pi * f0 / fs),
                 al = alpha (f0, fs, q);
    const double r = 2 * std::sqrt (a) * al;
    // The same cancellation at z = −1 gives 4A²(1 + c) over 4(1 + c), so the high shelf reaches
    // its full gain at Nyquist.
    return { a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - r),
             (a + 1) - (a - 1) * c + r,       2 * ((a - 1) - (a + 1) * c),      (a + 1) - (a - 1) * c - r };
}

// Butterworth section Qs: one section of 1/√2 for order 2; for order 4 the pole pairs at ±π/8 and ±3π/8
// from the real axis give Q = 1 / (2·cos θ), about 0.5412 and 1.3066.
inline std::vector<double> qsButterworth (int pente)
{
    // Any slope other than 24, including 12, gives the single second-order section.
    if (pente == 24)
        return { 1.0 / (2.0 * std::cos (juce::MathConstants<double>::pi / 8.0)),
                 1.0 / (2.0 * std::cos (3.0 * juce::MathConstants<double>::pi / 8.0)) };
    return { 1.0 / std::sqrt (2.0) };
}

// The filters that a setting should produce: the same bounds the product documents, applied here by hand
// (every row of the test tables stays inside them except where a row says otherwise).
inline std::vector<Biquad> filtresReference (const vexalune::ReglagesEQ& r, double fs)
{
    std::vector<Biquad> filtres;
    // Each frequency is first clamped to its band's range and then capped at 0.49·fs, so the cap
    // wins at low rates. At 44.1 kHz the cap is about 21609 Hz, above every band's upper bound.
    const double fMax = 0.49 * fs;
    auto borne = [fMax] (double f, double lo, double hi) { return std::min (std::clamp (f, lo, hi), fMax); };
    auto gain = [] (double g) { return std::clamp (g, -15.0, 15.0); };

    // The high-pass exists only above 20.5 Hz, so 20 Hz adds no section while the 20.6 Hz extreme
    // does.
    if (r.coupeBas > 20.5f)
        for (double q : qsButterworth (r.penteBas))
            filtres.push_back (passeHaut (borne (r.coupeBas, 20, 1000), fs, q));
    // A zero gain adds no section; a bell's dynamic flag plays no part here.
    if (r.graveGain != 0.0f)
        filtres.push_back (plateauBas (borne (r.graveFreq, 30, 500), fs, 1.0 / std::sqrt (2.0), gain (r.graveGain)));
    for (const auto& c : r.cloches)
        if (c.gain != 0.0f)
            filtres.push_back (
                crete (borne (c.freq, 30, 18000), fs, std::clamp ((double) c.q, 0.3, 8.0), gain (c.gain)));
    if (r.aiguGain != 0.0f)
        filtres.push_back (plateauHaut (borne (r.aiguFreq, 1500, 18000), fs, 1.0 / std::sqrt (2.0), gain (r.aiguGain)));
    // The low-pass exists only below 19500 Hz, so the 19499 Hz extreme is the highest setting that
    // still adds one.
    if (r.coupeHaut < 19500.0f)
        for (double q : qsButterworth (r.penteHaut))
            filtres.push_back (passeBas (borne (r.coupeHaut, 1000, 20000), fs, q));
    return filtres;
}

inline double reponseReferenceDb (const std::vector<Biquad>& filtres, double volumeDb, double f, double fs)
{
    // The volume is clamped to −48..+12 dB before the section magnitudes are multiplied in.
    double m = std::pow (10.0, std::clamp (volumeDb, -48.0, 12.0) / 20.0);
    for (const auto& b : filtres)
        m *= b.magnitude (f, fs);
    return 20.0 * std::log10 (m);
}

struct CasEQ
{
    std::string nom;
    vexalune::ReglagesEQ reglages;
};

// Every band kind at its extremes, alone and together.
inline std::vector<CasEQ> casExtremes()
{
    std::vector<CasEQ> cas;
    // Each case starts from default settings, with only the lambda's fields changed.
    auto ajouter = [&cas] (std::string nom, auto modifier)
    {
        vexalune::ReglagesEQ r;
        modifier (r);
        cas.push_back ({ std::move (nom), r });
    };

    // For both slopes, each cut filter is placed at its lowest and its highest active frequency:
    // eight cases.
    for (int pente : { 12, 24 })
    {
        const auto p = std::to_string (pente);
        ajouter ("coupeBas 20.6 Hz " + p,
                 [=] (auto& r)
                 {
                     r.coupeBas = 20.6f;
                     r.penteBas = pente;
                 });
        ajouter ("coupeBas 1000 Hz " + p,
                 [=] (auto& r)
                 {
                     r.coupeBas = 1000.0f;
                     r.penteBas = pente;
                 });
        ajouter ("coupeHaut 1000 Hz " + p,
                 [=] (auto& r)
                 {
                     r.coupeHaut = 1000.0f;
                     r.penteHaut = pente;
                 });
        ajouter ("coupeHaut 19499 Hz " + p,
                 [=] (auto& r)
                 {
                     r.coupeHaut = 19499.0f;
                     r.penteHaut = pente;
                 });
    }
    // For ±15 dB, each shelf is set at both ends of its range and each edge bell at Q 0.3 and 8:
    // sixteen cases, 26 in all with the two combined ones.
    for (float g : { -15.0f, 15.0f })
    {
        const auto t = std::to_string ((int) g) + " dB";
        ajouter ("grave 30 Hz " + t,
                 [=] (auto& r)
                 {
                     r.graveFreq = 30.0f;
                     r.graveGain = g;
                 });
        ajouter ("grave 500 Hz " + t,
                 [=] (auto& r)
                 {
                     r.graveFreq = 500.0f;
                     r.graveGain = g;
                 });
        ajouter ("aigu 1500 Hz " + t,
                 [=] (auto& r)
                 {
                     r.aiguFreq = 1500.0f;
                     r.aiguGain = g;
                 });
        ajouter ("aigu 18000 Hz " + t,
                 [=] (auto& r)
                 {
                     r.aiguFreq = 18000.0f;
                     r.aiguGain = g;
                 });
        for (float q : { 0.3f, 8.0f })
        {
            // std::to_string on a float writes six decimals, for example "0.300000".
            const auto tq = t + " Q " + std::to_string (q);
            ajouter ("cloche 30 Hz " + tq, [=] (auto& r) { r.cloches[0] = { 30.0f, g, q, false, -30.0f }; });
            ajouter ("cloche 18000 Hz " + tq, [=] (auto& r) { r.cloches[2] = { 18000.0f, g, q, false, -30.0f }; });
        }
    }
    ajouter ("tout ensemble",
             [] (auto& r)
             {
                 r.volume = -7.5f;
                 r.coupeBas = 45.0f;
                 r.penteBas = 24;
                 r.coupeHaut = 15000.0f;
                 r.penteHaut = 12;
                 r.graveFreq = 120.0f;
                 r.graveGain = 4.0f;
                 r.cloches[0] = { 300.0f, -9.0f, 3.0f, false, -30.0f };
                 r.cloches[1] = { 1200.0f, 6.0f, 0.5f, false, -30.0f };
                 r.cloches[2] = { 5000.0f, -3.5f, 8.0f, false, -30.0f };
                 r.aiguFreq = 9000.0f;
                 r.aiguGain = -2.0f;
             });
    // Every control sits at a bound, with both cuts at 1000 Hz and the volume at +12 dB, the top
    // of the clamp.
    ajouter ("tout aux butees",
             [] (auto& r)
             {
                 r.volume = 12.0f;
                 r.coupeBas = 1000.0f;
                 r.penteBas = 24;
                 r.coupeHaut = 1000.0f;
                 r.penteHaut = 24;
                 r.graveFreq = 500.0f;
                 r.graveGain = 15.0f;
                 r.cloches[0] = { 30.0f, 15.0f, 8.0f, false, -30.0f };
                 r.cloches[1] = { 1000.0f, -15.0f, 0.3f, false, -30.0f };
                 r.cloches[2] = { 18000.0f, 15.0f, 0.3f, false, -30.0f };
                 r.aiguFreq = 1500.0f;
                 r.aiguGain = -15.0f;
             });
    return cas;
}
} // namespace essai
