#include "editor/Spectre.h"
#include "editor/Ecran.h"
#include "plugin/VexaluneProcessor.h"

#include "outils/CompteurAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

// Writes n samples of a sine into the processor's FIFO, as the audio thread does.
void ecrire (VexaluneProcessor& p, int n, double frequence, double fs, double amplitude)
{
    const auto compte = p.compteSpectre.load();
    for (int i = 0; i < n; ++i)
        p.fifoSpectre[(size_t) ((compte + i) & 8191)].store (
            (float) (amplitude * std::sin (2.0 * pi * frequence * i / fs)));
    p.compteSpectre.store (compte + n);
}

struct EcranSpectre : ::testing::Test
{
    VexaluneProcessor processeur;
    VexaluneEditor::Ecran ecran { processeur };

    EcranSpectre() { ecran.setSize (1008, 352); }

    static int colonneMax (const std::vector<float>& s)
    {
        return (int) (std::max_element (s.begin(), s.end()) - s.begin());
    }
};
} // namespace

TEST (Spectre, colonnesEtroitesEtLarges)
{
    int etroites = 0;
    for (int i = 0; i < 1008; ++i)
        etroites += vexalune::bandeColonne (i, 1008, 48000.0).etroite() ? 1 : 0;
    EXPECT_EQ (etroites, 649);
    EXPECT_TRUE (vexalune::bandeColonne (648, 1008, 48000.0).etroite());
    EXPECT_FALSE (vexalune::bandeColonne (649, 1008, 48000.0).etroite());
    EXPECT_NEAR (vexalune::bandeColonne (649, 1008, 48000.0).f0, 1700.0, 10.0);
    EXPECT_NEAR (vexalune::bandeColonne (0, 1008, 48000.0).f0, 20.0, 1.0e-4);
    EXPECT_NEAR (vexalune::bandeColonne (1007, 1008, 48000.0).f1, 20000.0, 0.01);
}

TEST (Spectre, niveauxDesColonnes)
{
    std::vector<float> m (4096, 0.0f);
    const int n = 1008;
    const double fs = 48000.0;

    // Silence: 20 log10 (1e-9) = -180 dB, shown at the floor.
    for (int i : { 0, 300, 800, 1007 })
        EXPECT_FLOAT_EQ (vexalune::niveauColonne (m.data(), i, n, fs), -96.0f);

    // A wide column takes the loudest bin of its band; 1024 reads 0 dB.
    const auto b = vexalune::bandeColonne (900, n, fs);
    const int bin = (int) std::floor (b.b0) + 1;
    m[(size_t) bin] = 1024.0f;
    EXPECT_NEAR (vexalune::niveauColonne (m.data(), 900, n, fs), 0.0f, 1.0e-4);
    EXPECT_FLOAT_EQ (vexalune::niveauColonne (m.data(), 950, n, fs), -96.0f);

    // A narrow column interpolates power between the two bins around its centre.
    std::fill (m.begin(), m.end(), 0.0f);
    const auto e = vexalune::bandeColonne (400, n, fs);
    const double c = std::sqrt (e.f0 * e.f1) * 4096.0 / fs;
    const int k = (int) c;
    const double a = c - k;
    m[(size_t) k] = 1024.0f;
    EXPECT_NEAR (vexalune::niveauColonne (m.data(), 400, n, fs), 10.0 * std::log10 (1.0 - a), 1.0e-3);
    m[(size_t) k + 1] = 1024.0f;
    EXPECT_NEAR (vexalune::niveauColonne (m.data(), 400, n, fs), 0.0, 1.0e-4);
}

TEST (Spectre, cheminDeLaZoneRemplie)
{
    const std::vector<float> niveaux { 0.0f, -12.0f, -54.0f, -96.0f, -120.0f };
    const auto chemin = vexalune::cheminSpectre (niveaux, 10.0f, 100.0f);
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (chemin); it.next();)
        if (it.elementType != juce::Path::Iterator::closePath)
            points.push_back ({ it.x1, it.y1 });
    const std::vector<juce::Point<float>> attendus { { 0, 100 }, { 0, 8 },   { 1, 8 },   { 2, 54 },
                                                     { 3, 100 }, { 4, 100 }, { 10, 100 } };
    EXPECT_EQ (points, attendus);
}

TEST_F (EcranSpectre, sinusPleineEchelleVersZeroDbA48kHzParDefaut)
{
    // Not prepared: the rate reads 0 and the screen takes 48 kHz. 1125 Hz is the centre of bin 96 there.
    ASSERT_EQ (processeur.getSampleRate(), 0.0);
    processeur.compteSpectre.store (1000); // the newest 4096 samples wrap around the FIFO's end
    ecrire (processeur, 8192, 1125.0, 48000.0, 1.0);
    ecran.majSpectre();
    ASSERT_EQ (ecran.spectreAffiche.size(), 1008u);
    // Bin 96 reads 1024 (a quarter of the transform's length): 0 dB. The column around it, between
    // two bins, reads a little less.
    EXPECT_NEAR (20.0 * std::log10 (ecran.tamponFft[96] / 1024.0), 0.0, 0.01);
    const int i = colonneMax (ecran.spectreNeuf);
    EXPECT_NEAR (ecran.spectreNeuf[(size_t) i], 0.0f, 1.5f);
    // Smoothed with its neighbours it stays above -12 dB, the top of the drawn scale.
    EXPECT_GT (ecran.spectreAffiche[(size_t) colonneMax (ecran.spectreAffiche)], -12.0f);
    const auto b = vexalune::bandeColonne (i, 1008, 48000.0);
    EXPECT_LE (b.f0, 1135.0);
    EXPECT_GE (b.f1, 1115.0);
    // Far from the tone the window's leakage is gone.
    EXPECT_LT (ecran.spectreAffiche[100], -80.0f);
}

TEST_F (EcranSpectre, tenueEtChuteParTick)
{
    ecrire (processeur, 4096, 1125.0, 48000.0, 1.0);
    ecran.majSpectre();
    const auto apres = ecran.spectreAffiche;

    for (int tick = 1; tick <= 3; ++tick)
    {
        ecran.majSpectre();
        EXPECT_EQ (ecran.spectreAffiche, apres) << tick;
    }
    for (int tick = 1; tick <= 100; ++tick)
    {
        ecran.majSpectre();
        for (size_t i = 0; i < apres.size(); i += 37)
            ASSERT_FLOAT_EQ (ecran.spectreAffiche[i], std::max (apres[i] - 1.2f * (float) tick, -96.0f)) << tick;
    }
    EXPECT_EQ (ecran.ticksInchanges, 103);

    // Silence after a loud frame falls by 1.2 dB per update, not at once.
    ecrire (processeur, 4096, 1125.0, 48000.0, 1.0);
    ecran.majSpectre();
    const auto fort = ecran.spectreAffiche;
    ecrire (processeur, 4096, 1125.0, 48000.0, 0.0);
    ecran.majSpectre();
    EXPECT_EQ (ecran.ticksInchanges, 0);
    const int i = (int) (std::max_element (fort.begin(), fort.end()) - fort.begin());
    EXPECT_FLOAT_EQ (ecran.spectreAffiche[(size_t) i], fort[(size_t) i] - 1.2f);
}

TEST_F (EcranSpectre, changementDeLargeurRepartDuPlancher)
{
    ecrire (processeur, 4096, 1125.0, 48000.0, 1.0);
    ecran.majSpectre();
    ecrire (processeur, 4096, 1125.0, 48000.0, 0.0);
    ecran.setSize (500, 352);
    ecran.majSpectre();
    ASSERT_EQ (ecran.spectreAffiche.size(), 500u);
    for (float v : ecran.spectreAffiche)
        ASSERT_EQ (v, -96.0f);
}

TEST_F (EcranSpectre, unTickNAlloueRienALargeurConstante)
{
    ecrire (processeur, 4096, 440.0, 48000.0, 0.5);
    ecran.majSpectre();
    int allocations = 0;
    {
        essai::SurveillanceAllocations compteur;
        for (int tick = 0; tick < 8; ++tick)
        {
            if (tick % 2 == 0)
                ecrire (processeur, 1600, 440.0, 48000.0, 0.5);
            ecran.majSpectre();
        }
        allocations = compteur.nombre();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (SpectreProcesseur, unSinusSeVoitQuelleQueSoitLaTailleDesBlocs)
{
    // A -6 dBFS 1 kHz sine through the processor (neutral settings) at 48 kHz, then one editor tick. With
    // one block of 8192 or 16384 samples per tick, a whole number of rings goes by between two ticks: the
    // screen must still see new audio and show the tone near -6 dB, as with three blocks of 512.
    constexpr double fs = 48000.0;
    struct Cas
    {
        int bloc, blocsParTick;
    };
    for (const auto c : { Cas { 512, 3 }, Cas { 8192, 1 }, Cas { 16384, 1 } })
    {
        const int bloc = c.bloc;
        VexaluneProcessor processeur;
        processeur.prepareToPlay (fs, bloc);
        VexaluneEditor::Ecran ecran (processeur);
        ecran.setSize (1008, 352);
        juce::AudioBuffer<float> tampon (2, bloc);
        juce::MidiBuffer midi;
        long long joues = 0;
        for (int tick = 0; tick < 20; ++tick)
        {
            for (int k = 0; k < c.blocsParTick; ++k, joues += bloc)
            {
                for (int i = 0; i < bloc; ++i)
                    for (int canal = 0; canal < 2; ++canal)
                        tampon.setSample (canal, i,
                                          (float) (0.5 * std::sin (2.0 * pi * 1000.0 * (double) (joues + i) / fs)));
                processeur.processBlock (tampon, midi);
            }
            ecran.majSpectre();
        }
        const auto& s = ecran.spectreAffiche;
        const float crete = *std::max_element (s.begin(), s.end());
        EXPECT_NEAR (crete, -6.0f, 3.0f) << "blocks of " << bloc;
        const auto b = vexalune::bandeColonne (EcranSpectre::colonneMax (s), 1008, fs);
        EXPECT_LT (b.f0, 1050.0) << bloc;
        EXPECT_GT (b.f1, 950.0) << bloc;
        processeur.releaseResources();
    }
}

TEST (Spectre, zonesARepeindre)
{
    const float h = 352.0f;
    std::vector<float> niveaux (64, -96.0f), peints;
    std::vector<juce::Rectangle<int>> zones;

    // Nothing drawn yet: the whole area, once.
    vexalune::zonesSpectre (niveaux, peints, h, zones);
    ASSERT_EQ (zones.size(), 1u);
    EXPECT_EQ (zones[0], juce::Rectangle<int> (0, 0, 65, 352));
    zones.clear();
    vexalune::zonesSpectre (niveaux, peints, h, zones);
    EXPECT_TRUE (zones.empty());

    // One column up to -54 dB (row 180): a strip around it, from its new edge down to the floor it left,
    // its neighbours' edges included.
    niveaux[20] = -54.0f;
    vexalune::zonesSpectre (niveaux, peints, h, zones);
    ASSERT_EQ (zones.size(), 1u);
    const float haut = vexalune::hautSpectre (-54.0f, h);
    EXPECT_LE (zones[0].getY(), (int) haut - 1);
    EXPECT_GE (zones[0].getBottom(), 352);
    EXPECT_LE (zones[0].getX(), 19);
    EXPECT_GE (zones[0].getRight(), 22);
    EXPECT_LT (zones[0].getWidth(), 64);
    zones.clear();

    // Drift under half a pixel waits; once it adds up to half a pixel the column is repainted.
    const float parPixel = 84.0f / (h - 8.0f);
    niveaux[20] += 0.3f * parPixel;
    vexalune::zonesSpectre (niveaux, peints, h, zones);
    EXPECT_TRUE (zones.empty());
    niveaux[20] += 0.3f * parPixel;
    vexalune::zonesSpectre (niveaux, peints, h, zones);
    EXPECT_EQ (zones.size(), 1u);
}
