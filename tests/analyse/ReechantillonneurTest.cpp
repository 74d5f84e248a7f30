/*
 * Checks the rational resampler: concevoir sets an up factor and a down factor, and traiter takes
 * blocks of input and appends what it produces to an output vector. The tests check that a sine
 * comes back at the right instant and amplitude, that a constant passes at unit gain, that a tone
 * above the new Nyquist frequency vanishes, and that reinitialiser gives back the object's first
 * behaviour.
 */
#include "analyse/Reechantillonneur.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using vexalune::Reechantillonneur;

TEST (Reechantillonneur, besselI0CommeLaBibliothequeStandard)
{
    // The tolerance is relative, 1e-13 of the reference, because I0 grows steeply and an absolute
    // bound would mean nothing at x = 30.
    for (const double x : { 0.0, 0.5, 1.0, 3.0, 7.85726, 15.0, 30.0 })
        EXPECT_NEAR (vexalune::besselI0 (x), std::cyl_bessel_i (0.0, x), 1e-13 * std::cyl_bessel_i (0.0, x)) << x;
}

// haut and bas are the two factors of the ratio, so entree * haut / bas gives sortie: 44100 * 160
// / 147 = 48000.
struct CasRapport
{
    double entree, sortie;
    int haut, bas;
    double frequence; // tone, Hz
};

// Output s stands for input time s * M / L: the samples must be those of the same sine there, and
// the output must appear once 32 inputs past that time have arrived.
TEST (Reechantillonneur, sinusRestitueAuBonInstant)
{
    const CasRapport cas[] = {
        { 44100, 48000, 160, 147, 1000 }, { 44100, 48000, 160, 147, 15000 }, { 8000, 12000, 3, 2, 1000 },
        { 16000, 12000, 3, 4, 1000 },     { 11025, 12000, 160, 147, 3000 },  { 352800, 192000, 80, 147, 5000 },
        { 384000, 192000, 1, 2, 20000 },
    };
    for (const auto& c : cas)
    {
        Reechantillonneur r;
        r.concevoir (c.haut, c.bas);
        // Half a second at amplitude 0.5 is fed in blocks of 1000, so the state has to carry
        // across block edges.
        const int n = (int) c.entree / 2;
        std::vector<float> x ((size_t) n);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] =
                (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * c.frequence * i / c.entree));

        std::vector<float> y;
        for (int i = 0; i < n; i += 1000)
            r.traiter (x.data() + i, std::min (1000, n - i), y);

        // Outputs s with floor(s * M / L) + 32 <= n - 1, that is s * M / L < n - 32.
        const auto attendues = (size_t) (((int64_t) (n - 32) * c.haut + c.bas - 1) / c.bas);
        EXPECT_EQ (y.size(), attendues) << c.entree << " " << c.frequence;

        double ecart = 0.0;
        for (size_t s = 0; s < y.size(); ++s)
        {
            const double t = (double) s * c.bas / c.haut; // in input samples
            // Outputs before input time 64 are not held to the error bound.
            if (t < 64.0)
                continue;
            ecart = std::max (
                ecart,
                std::abs (y[s] - 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * c.frequence * t / c.entree)));
        }
        EXPECT_LT (ecart, 2e-4) << c.entree << " -> " << c.sortie << " at " << c.frequence << " Hz";
    }
}

TEST (Reechantillonneur, gainUnitaireAuContinuEtCoupureAuDessusDeNyquist)
{
    for (const auto& [haut, bas] : { std::pair { 160, 147 }, std::pair { 3, 4 }, std::pair { 80, 147 } })
    {
        Reechantillonneur r;
        r.concevoir (haut, bas);
        const std::vector<float> x (4000, 0.25f);
        std::vector<float> y;
        r.traiter (x.data(), (int) x.size(), y);
        // From output 80 on, 0.25 must come back within 1e-6. This needs the taps of every filter
        // phase to sum to one.
        for (size_t s = 80; s < y.size(); ++s)
            ASSERT_NEAR (y[s], 0.25f, 1e-6f) << haut << "/" << bas << " output " << s;
    }

    // 16 kHz down to 12 kHz: a 7.5 kHz tone lies above the new Nyquist frequency and is removed.
    Reechantillonneur r;
    r.concevoir (3, 4);
    std::vector<float> x (16000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 7500.0 * (double) i / 16000.0);
    std::vector<float> y;
    r.traiter (x.data(), (int) x.size(), y);
    double puissance = 0.0;
    for (size_t s = 100; s < y.size(); ++s)
        puissance += (double) y[s] * y[s];
    // This is the mean output power from output 100 on, divided by the 0.5 mean power of a unit
    // sine and put in dB. The residue must sit more than 70 dB down.
    EXPECT_LT (10.0 * std::log10 (puissance / (double) (y.size() - 100) / 0.5), -70.0);
}

TEST (Reechantillonneur, reinitialiserRepartDeZero)
{
    Reechantillonneur r;
    r.concevoir (160, 147);
    std::vector<float> x (500, 1.0f), premiere, seconde;
    r.traiter (x.data(), 500, premiere);
    r.reinitialiser();
    // After the reset both counters are zero, and the second run must match the first sample for
    // sample.
    EXPECT_EQ (r.entrees, 0);
    EXPECT_EQ (r.sorties, 0);
    r.traiter (x.data(), 500, seconde);
    EXPECT_EQ (premiere, seconde);
}
} // namespace
