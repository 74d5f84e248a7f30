/*
 * Checks the spectral balance of MesurePiste. The FFT must match a direct DFT, and energieBande
 * must sum exactly the expected bins of each of the six bands at every analysis rate. Tones must
 * land in their bands in both instantane and resultats. Silence, opposed channels and the empty
 * top band at 12 kHz must read the -40 floor. The first frame must appear only once tailleFft
 * samples are in, with one more every 2048 samples at 48 kHz.
 */
#include "analyse/BandesSpectre.h"
#include "analyse/Signaux.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
using namespace essai;
using vexalune::MesurePiste;

TEST (EquilibreSpectral, fftEgaleLaTransformeeDiscreteDirecte)
{
    MesurePiste m;
    m.preparer (12000.0, 1);
    // A 12 kHz input gives the smallest FFT size, 1024, which keeps the O(n²) direct DFT below
    // quick.
    ASSERT_EQ (m.tailleFft, 1024);
    const int n = m.tailleFft;

    // The fixed seed makes the random input, and so the test, the same on every run.
    std::mt19937 gen (4);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    std::vector<double> re ((size_t) n), im ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        re[(size_t) i] = u (gen);
        im[(size_t) i] = u (gen);
    }
    // Copies are kept because fft transforms re and im in place.
    const auto reX = re, imX = im;
    m.fft (re, im);

    double ecart = 0.0;
    for (int k = 0; k < n; ++k)
    {
        std::complex<double> somme;
        // Reducing k*j modulo n keeps each angle within one turn, so the reference's own rounding
        // stays small: k = j = 1000 gives 1000000 % 1024 = 576. The int64_t product cannot
        // overflow.
        for (int j = 0; j < n; ++j)
            somme += std::complex<double> (reX[(size_t) j], imX[(size_t) j])
                     * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * (double) ((int64_t) k * j % n) / n);
        // The error is the largest complex distance over all n bins.
        ecart = std::max (ecart, std::abs (somme - std::complex<double> (re[(size_t) k], im[(size_t) k])));
    }
    EXPECT_LT (ecart, 1e-10);
}

// Bins of each band at the five standard analysis rates (the bin at a shared edge counts twice).
TEST (EquilibreSpectral, binsDesBandesAuxFrequencesStandard)
{
    struct Bornes
    {
        int k1, k2;
    };
    // Each analysis rate pairs with an FFT size of the same bin width (12000/1024 = 48000/4096 ≈
    // 11.72 Hz), so one table of bin bounds serves all five rates.
    const Bornes communes[6] = { { 2, 5 }, { 5, 13 }, { 13, 34 }, { 34, 171 }, { 171, 512 }, { 512, 1195 } };
    for (const double fs : { 12000.0, 24000.0, 48000.0, 96000.0, 192000.0 })
    {
        MesurePiste m;
        m.preparer (fs, 2);
        const int n = m.tailleFft;
        // A spectrum of ones makes energieBande return the band's bin count, and a spectrum of bin
        // indices makes it return their sum.
        std::vector<double> uns ((size_t) n / 2, 1.0), rangs ((size_t) n / 2);
        for (size_t k = 0; k < rangs.size(); ++k)
            rangs[k] = (double) k;

        for (size_t b = 0; b < 6; ++b)
        {
            Bornes attendu = communes[b];
            // At 12 kHz only bins 0..511 exist, so band 4 is cut at 511 and band 5 is empty; at 24
            // kHz band 5 is cut at 1023.
            if (fs == 12000.0 && b == 4)
                attendu.k2 = 511;
            if (fs == 24000.0 && b == 5)
                attendu.k2 = 1023;
            const auto& bande = vexalune::tableBandesSpectre[b];
            const double compte = m.energieBande (uns, n, fs, bande.bas, bande.haut);
            const double somme = m.energieBande (rangs, n, fs, bande.bas, bande.haut);
            if (fs == 12000.0 && b == 5)
            {
                EXPECT_EQ (compte, 0.0) << "Aigus is empty at 12 kHz";
                continue;
            }
            // Sum of k1..k2 is (k1 + k2) * count / 2.
            const double k1 = (2.0 * somme / compte - compte + 1.0) / 2.0;
            // For bins 5..13 the count is 9 and the sum is 81, so k1 = (18 - 9 + 1) / 2 = 5 and k1
            // + count - 1 = 13.
            EXPECT_EQ (k1, attendu.k1) << fs << " " << bande.nom;
            EXPECT_EQ (k1 + compte - 1.0, attendu.k2) << fs << " " << bande.nom;
        }
    }
}

struct CasTon
{
    double fs;
    std::vector<double> frequences;
    std::vector<double> attendus; // dB per band; -40 is the floor
};

// A tone well inside a band puts nearly all the power there: that band reads about 0 dB and the window
// leakage into the others lies far below -40 dB. Two equal tones read -3.01 dB each.
TEST (EquilibreSpectral, tonsDansLeursBandes)
{
    // Two equal tones split the power in half, so each band reads 10·log10(1/2) ≈ -3.01 dB.
    const double t = -10.0 * std::log10 (2.0);
    const CasTon cas[] = {
        { 48000, { 100 }, { -40, 0, -40, -40, -40, -40 } },
        { 48000, { 250 }, { -40, -40, 0, -40, -40, -40 } },
        { 48000, { 1000 }, { -40, -40, -40, 0, -40, -40 } },
        { 48000, { 4000 }, { -40, -40, -40, -40, 0, -40 } },
        { 48000, { 10000 }, { -40, -40, -40, -40, -40, 0 } },
        { 48000, { 250, 4000 }, { -40, -40, t, -40, t, -40 } },
        { 44100, { 1000 }, { -40, -40, -40, 0, -40, -40 } },
        { 96000, { 1000 }, { -40, -40, -40, 0, -40, -40 } },
        { 96000, { 10000 }, { -40, -40, -40, -40, -40, 0 } },
        // Analysed at 12 kHz: Présence holds the tone and Aigus has no bin at all.
        { 8000, { 3000 }, { -40, -40, -40, -40, 0, -40 } },
    };
    for (const auto& c : cas)
    {
        Stereo s;
        // Each case makes two seconds of signal at amplitude 0.25 per tone.
        const auto n = (size_t) (2.0 * c.fs);
        s.g.assign (n, 0.0f);
        for (const double f : c.frequences)
            for (size_t i = 0; i < n; ++i)
                s.g[i] += (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * f * (double) i / c.fs));
        s.d = s.g;

        MesurePiste m;
        m.preparer (c.fs, 2);
        ajouter (m, s);
        // The same expectations must hold for the live snapshot and the integrated result.
        for (const auto& bilan : { m.instantane(), m.resultats() })
        {
            ASSERT_TRUE (bilan.bandesValides);
            for (size_t b = 0; b < 6; ++b)
            {
                // Floor bands must be exactly -40; the others may differ by up to 0.05 dB.
                if (c.attendus[b] == -40.0)
                    EXPECT_EQ (bilan.bandes[b], -40.0) << c.fs << " Hz, tone " << c.frequences[0] << ", band " << b;
                else
                    EXPECT_NEAR (bilan.bandes[b], c.attendus[b], 0.05)
                        << c.fs << " Hz, tone " << c.frequences[0] << ", band " << b;
            }
        }
    }
}

// All three rates are analysed at 12 kHz, where Aigus has no bin, while noise still gives Présence
// real energy.
TEST (EquilibreSpectral, aDouzeKilohertzAigusResteAuPlancher)
{
    for (const double fs : { 8000.0, 11025.0, 16000.0 })
    {
        MesurePiste m;
        m.preparer (fs, 2);
        ajouter (m, bruit (fs, false, { { -20, 2.0 } }, 0, 0.0, 11));
        const auto r = m.resultats();
        EXPECT_TRUE (r.bandesValides) << fs;
        EXPECT_EQ (r.bandes[5], -40.0) << fs;
        EXPECT_GT (r.bandes[4], -10.0) << fs;
    }
}

TEST (EquilibreSpectral, canauxOpposesOuSilenceDonnentLePlancher)
{
    // Right is the left negated. Loudness is measured per channel and stays above -30 LUFS, while
    // every band stays at the -40 floor and is flagged invalid.
    Stereo oppose = bruit (48000.0, false, { { -20, 1.0 } }, 0, 0.0, 13);
    for (size_t i = 0; i < oppose.taille(); ++i)
        oppose.d[i] = -oppose.g[i];

    MesurePiste m;
    m.preparer (48000.0, 2);
    ajouter (m, oppose);
    const auto r = m.instantane();
    EXPECT_TRUE (r.valide) << "each channel is measured on its own";
    EXPECT_GT (r.lufs, -30.0);
    EXPECT_FALSE (r.bandesValides);
    for (const double b : r.bandes)
        EXPECT_EQ (b, -40.0);
}

// At 48 kHz tailleFft is 4096. Before the first frame the bands read 0.0, not the floor. The
// 4096th sample completes frame 1, and 2048 more samples complete frame 2.
TEST (EquilibreSpectral, premiereTrameApresTailleFft)
{
    MesurePiste m;
    m.preparer (48000.0, 2);
    const Stereo s = sinusSegments (48000.0, 1000.0, { { -20, 0.2 } }, 0);
    ajouter (m, s, 0, 4095);
    const auto avant = m.instantane();
    EXPECT_FALSE (avant.bandesValides);
    for (const double b : avant.bandes)
        EXPECT_EQ (b, 0.0);

    ajouter (m, s, 4095, 4096);
    EXPECT_EQ (m.trames, 1);
    EXPECT_TRUE (m.instantane().bandesValides);
    ajouter (m, s, 4096, 4096 + 2048);
    EXPECT_EQ (m.trames, 2);
}
} // namespace
