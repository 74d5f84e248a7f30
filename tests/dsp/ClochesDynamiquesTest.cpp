#include "dsp/Egaliseur.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vexalune::Egaliseur;
using vexalune::ReglagesEQ;

namespace
{
constexpr double fs = 48000.0;

// Runs a steady sine (left and right levels in dBFS) through an engine in blocks of at most 480 samples and
// returns each channel's level change over the last 100 ms (or the whole run when shorter), in dB.
struct Rendu
{
    double gainGauche = 0.0, gainDroite = 0.0;
};

Rendu rendre (Egaliseur& eq, const ReglagesEQ& r, double f, double niveauGauche, double niveauDroite, double secondes,
              size_t* decalage, int canaux = 2)
{
    const size_t n = (size_t) std::lround (secondes * fs);
    const size_t debutMesure = n > 4800 ? n - 4800 : 0;
    std::vector<float> g (480), d (480);
    double entree[2] = {}, sortie[2] = {};
    const double ag = std::pow (10.0, niveauGauche / 20.0), ad = std::pow (10.0, niveauDroite / 20.0);
    for (size_t debut = 0; debut < n; debut += 480)
    {
        const size_t m = std::min<size_t> (480, n - debut);
        for (size_t i = 0; i < m; ++i)
        {
            const double s =
                std::sin (2.0 * juce::MathConstants<double>::pi * f * (double) (*decalage + debut + i) / fs);
            g[i] = (float) (ag * s);
            d[i] = (float) (ad * s);
            if (debut + i >= debutMesure)
            {
                entree[0] += (double) g[i] * g[i];
                entree[1] += (double) d[i] * d[i];
            }
        }
        float* pointeurs[2] = { g.data(), d.data() };
        eq.traiter (pointeurs, canaux, (int) m, r);
        for (size_t i = 0; i < m; ++i)
            if (debut + i >= debutMesure)
            {
                sortie[0] += (double) g[i] * g[i];
                sortie[1] += (double) d[i] * d[i];
            }
    }
    *decalage += n;
    return { 10.0 * std::log10 (sortie[0] / entree[0]), 10.0 * std::log10 (sortie[1] / entree[1]) };
}

ReglagesEQ clocheDynamique (float gain, float seuil)
{
    ReglagesEQ r;
    r.cloches[1] = { 1000.0f, gain, 2.0f, true, seuil };
    return r;
}
} // namespace

// Nothing at or below the threshold, proportional over the next 10 dB, the full gain beyond: both as the
// published live gain and as the level change heard at the bell's frequency.
TEST (ClochesDynamiques, gainSuitLeDepassementDuSeuil)
{
    struct Cas
    {
        double depassementDb; // input level above the threshold
        double fractionAttendue;
        double tolerance;
    };
    // A sine's envelope ripples by about ±0.2 dB, which moves the amount by ±0.02.
    const Cas table[] = {
        { -10.0, 0.0, 1e-9 }, { -1.0, 0.0, 1e-9 }, { 5.0, 0.5, 0.04 }, { 10.5, 1.0, 1e-9 }, { 25.0, 1.0, 1e-9 }
    };
    for (int canaux : { 2, 1 })
        for (bool seule : { false, true })
            for (float gain : { 6.0f, -9.0f })
                for (const auto& t : table)
                {
                    const float seuil = -30.0f;
                    Egaliseur eq (seule);
                    eq.preparer (fs, 480, canaux);
                    size_t decalage = 0;
                    const auto rendu = rendre (eq, clocheDynamique (gain, seuil), 1000.0, seuil + t.depassementDb,
                                               seuil + t.depassementDb, 0.6, &decalage, canaux);
                    const double attendu = gain * t.fractionAttendue;
                    const auto contexte = ::testing::Message()
                                          << canaux << " channel(s), dynamic only " << seule << ", " << gain << " dB, "
                                          << t.depassementDb << " dB over";
                    EXPECT_NEAR (eq.gainDynamique (1), attendu, std::abs (gain) * t.tolerance) << contexte;
                    EXPECT_NEAR (rendu.gainGauche, attendu, std::abs (gain) * t.tolerance + 0.05) << contexte;
                    EXPECT_EQ (eq.gainDynamique (0), 0.0);
                    EXPECT_EQ (eq.gainDynamique (2), 0.0);
                    EXPECT_EQ (eq.gainDynamique (3), 0.0);
                    EXPECT_EQ (eq.gainDynamique (-1), 0.0);
                }
}

TEST (ClochesDynamiques, attaqueRelacheEtRedemarrage)
{
    Egaliseur eq (false);
    eq.preparer (fs, 480, 2);
    const auto r = clocheDynamique (6.0f, -40.0f);
    size_t decalage = 0;

    // After preparation the bell starts at 0 dB and rises with the 5 ms attack.
    rendre (eq, r, 1000.0, -60.0, -60.0, 0.01, &decalage);
    EXPECT_EQ (eq.gainDynamique (1), 0.0);
    rendre (eq, r, 1000.0, -10.0, -10.0, 0.01, &decalage);
    const double apres10ms = eq.gainDynamique (1);
    EXPECT_GT (apres10ms, 3.0);
    EXPECT_LT (apres10ms, 5.95);
    rendre (eq, r, 1000.0, -10.0, -10.0, 0.2, &decalage);
    EXPECT_DOUBLE_EQ (eq.gainDynamique (1), 6.0);

    // Silence: once the level is below the threshold the amount falls with the 100 ms release, one
    // 16-sample frame at a time: exactly exp(-1) per 100 ms.
    rendre (eq, r, 1000.0, -300.0, -300.0, 0.05, &decalage);
    const double g1 = eq.gainDynamique (1);
    rendre (eq, r, 1000.0, -300.0, -300.0, 0.1, &decalage);
    const double g2 = eq.gainDynamique (1);
    EXPECT_GT (g1, 1.0);
    EXPECT_NEAR (g2 / g1, std::exp (-1.0), 1e-9);
    rendre (eq, r, 1000.0, -300.0, -300.0, 1.0, &decalage);
    EXPECT_LT (eq.gainDynamique (1), 6.0 * std::exp (-10.0));

    // A reset starts the bell from 0 dB again, as after preparation.
    rendre (eq, r, 1000.0, -10.0, -10.0, 0.2, &decalage);
    EXPECT_DOUBLE_EQ (eq.gainDynamique (1), 6.0);
    eq.reinitialiser();
    rendre (eq, r, 1000.0, -10.0, -10.0, 0.01, &decalage);
    EXPECT_NEAR (eq.gainDynamique (1), apres10ms, 0.3);
}

// Switching the flag on moves the bell from its plain gain into dynamic behaviour; switching it off brings
// the plain gain back and stops the detector once the glide ends.
TEST (ClochesDynamiques, basculeDuDrapeauDynamique)
{
    Egaliseur eq (false);
    eq.preparer (fs, 480, 2);
    auto r = clocheDynamique (-8.0f, -20.0f);
    r.cloches[1].dynamique = false;
    size_t decalage = 0;
    // The signal stays below the threshold: dynamic means 0 dB, static means -8 dB.
    auto rendu = rendre (eq, r, 1000.0, -40.0, -40.0, 0.2, &decalage);
    EXPECT_NEAR (rendu.gainGauche, -8.0, 0.01);
    EXPECT_EQ (eq.gainDynamique (1), 0.0);

    r.cloches[1].dynamique = true;
    rendre (eq, r, 1000.0, -40.0, -40.0, 0.005, &decalage);
    const double aMiChemin = eq.gainDynamique (1);
    EXPECT_GT (aMiChemin, -8.0 * 0.5); // about exp(-1) of the way back after 5 ms
    EXPECT_LT (aMiChemin, -8.0 * 0.2);
    rendu = rendre (eq, r, 1000.0, -40.0, -40.0, 0.2, &decalage);
    EXPECT_NEAR (rendu.gainGauche, 0.0, 0.01);
    EXPECT_TRUE (eq.detecteurs[1].actif);

    r.cloches[1].dynamique = false;
    rendre (eq, r, 1000.0, -40.0, -40.0, 0.005, &decalage);
    EXPECT_EQ (eq.gainDynamique (1), 0.0); // not dynamic any more, even while gliding back
    EXPECT_TRUE (eq.detecteurs[1].actif);
    rendu = rendre (eq, r, 1000.0, -40.0, -40.0, 0.2, &decalage);
    EXPECT_FALSE (eq.detecteurs[1].actif);
    EXPECT_NEAR (rendu.gainGauche, -8.0, 0.01);
}

// The detector hears the engine's input: a low cut above the bell does not quieten it, and one loud
// channel drives the gain of both.
TEST (ClochesDynamiques, detecteurAvantLesEtagesEtCanalLePlusFort)
{
    Egaliseur eq (false);
    eq.preparer (fs, 480, 2);
    auto r = clocheDynamique (6.0f, -30.0f);
    r.cloches[1].freq = 200.0f;
    r.coupeBas = 1000.0f;
    r.penteBas = 24;
    size_t decalage = 0;
    rendre (eq, r, 200.0, -10.0, -50.0, 0.5, &decalage);
    EXPECT_DOUBLE_EQ (eq.gainDynamique (1), 6.0);

    Egaliseur sansCoupe (false);
    sansCoupe.preparer (fs, 480, 2);
    r.coupeBas = 20.0f;
    decalage = 0;
    const auto rendu = rendre (sansCoupe, r, 200.0, -10.0, -50.0, 0.5, &decalage);
    EXPECT_NEAR (rendu.gainGauche, 6.0, 0.05);
    EXPECT_NEAR (rendu.gainDroite, 6.0, 0.05);
}

TEST (ClochesDynamiques, constantesDeLEnveloppeEtSeuilBorne)
{
    Egaliseur eq (false);
    eq.preparer (fs, 480, 2);
    ReglagesEQ r;
    r.cloches[0] = { 100.0f, 6.0f, 1.0f, true, -70.0f };
    r.cloches[1] = { 1000.0f, 6.0f, 1.0f, true, std::nanf ("") };
    std::vector<float> g (64, 0.0f), d (64, 0.0f);
    float* canaux[2] = { g.data(), d.data() };
    eq.traiter (canaux, 2, 64, r);
    EXPECT_NEAR (eq.detecteurs[0].coefEnveloppe, 1.0 - std::exp (-1.0 / (0.010 * fs)), 1e-15);
    EXPECT_NEAR (eq.detecteurs[1].coefEnveloppe, 1.0 - std::exp (-1.0 / (0.002 * fs)), 1e-15);
    EXPECT_EQ (eq.detecteurs[0].seuilCourant, -60.0);
    EXPECT_EQ (eq.detecteurs[1].seuilCourant, -30.0);
}

// A bell that stops being dynamic at 0 dB becomes an idle stage with empty states, so that raising its gain
// later starts from silence rather than from whatever it last heard.
TEST (ClochesDynamiques, clocheArreteeANeutreVideSesEtats)
{
    Egaliseur eq (false);
    eq.preparer (fs, 480, 2);
    auto r = clocheDynamique (6.0f, -60.0f);
    size_t decalage = 0;
    rendre (eq, r, 1000.0, -20.0, -20.0, 0.1, &decalage);
    ASSERT_TRUE (eq.detecteurs[1].actif);
    ASSERT_NE (eq.etages[vexalune::etage::cloche (1)].s1[0], 0.0);

    r.cloches[1].dynamique = false;
    r.cloches[1].gain = 0.0f;
    rendre (eq, r, 1000.0, -20.0, -20.0, 0.3, &decalage);
    EXPECT_FALSE (eq.detecteurs[1].actif);
    EXPECT_FALSE (eq.etages[vexalune::etage::cloche (1)].actif || eq.etages[vexalune::etage::cloche (1)].enLissage);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (eq.etages[vexalune::etage::cloche (1)].s1[c], 0.0);
        EXPECT_EQ (eq.etages[vexalune::etage::cloche (1)].s2[c], 0.0);
    }
}
