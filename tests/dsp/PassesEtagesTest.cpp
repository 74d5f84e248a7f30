#include "dsp/PassesEtages.h"
#include "dsp/Egaliseur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vexalune;

namespace
{
// Real stage coefficients: every kind, random settings, 48 kHz.
std::vector<CoefficientsSvf> coefficientsAuHasard (std::mt19937& alea, int nombre)
{
    std::uniform_real_distribution<double> u (0.0, 1.0);
    std::vector<CoefficientsSvf> c;
    for (int i = 0; i < nombre; ++i)
    {
        const auto type = typesEtages[(size_t) (i % nombreEtages)];
        const CibleEtage cible { std::log2 (30.0 + 15000.0 * u (alea)), std::log2 (0.3 + 7.0 * u (alea)),
                                 -15.0 + 30.0 * u (alea), u (alea) };
        c.push_back (coefficientsSvf (type, cible, 48000.0));
    }
    return c;
}

std::vector<double> bruit (std::mt19937& alea, int n, double niveau)
{
    std::normal_distribution<double> g (0.0, niveau);
    std::vector<double> v ((size_t) n);
    for (auto& x : v)
        x = g (alea);
    return v;
}

// Runs a fused pass over both channels, or (reference) each stage alone in signal order.
struct Canaux
{
    std::vector<double> g, d;
};

class Encodages : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { passes::autoriserAvx (GetParam()); }
    void TearDown() override { passes::autoriserAvx (true); }
};
} // namespace

// The loops specialised for n stages give, bit for bit, what the stages give one after the other, for every
// count, one or two channels, in either encoding.
TEST_P (Encodages, passesFixesEgalesAuxEtagesUnParUn)
{
    std::mt19937 alea (7);
    for (int nombre = 1; nombre <= nombreEtages; ++nombre)
        for (int canaux : { 1, 2 })
        {
            std::vector<ReponseEQ::Section> sections;
            for (const auto& c : coefficientsAuHasard (alea, nombre))
                sections.push_back (ReponseEQ::sectionDe (c));
            std::vector<EtatsEtage> etats ((size_t) nombre, EtatsEtage { { 0.1, -0.2 }, { 0.3, 0.05 } });
            auto etatsSeuls = etats;
            Canaux fusion { bruit (alea, 300, 0.3), bruit (alea, 300, 0.3) };
            Canaux seuls = fusion;

            passes::fixes (canaux, nombre, sections.data(), etats.data(), fusion.g.data(), fusion.d.data(), 300);
            for (size_t k = 0; k < sections.size(); ++k)
                passes::fixes (canaux, 1, &sections[k], &etatsSeuls[k], seuls.g.data(), seuls.d.data(), 300);

            EXPECT_EQ (fusion.g, seuls.g) << nombre << " stages, " << canaux << " channel(s)";
            if (canaux == 2)
            {
                EXPECT_EQ (fusion.d, seuls.d) << nombre << " stages";
            }
            for (size_t k = 0; k < etats.size(); ++k)
            {
                EXPECT_EQ (etats[k].s1[0], etatsSeuls[k].s1[0]);
                EXPECT_EQ (etats[k].s2[canaux - 1], etatsSeuls[k].s2[canaux - 1]);
            }
        }
}

// Same for stages on per-sample rows (gliding from one setting to another), with the output floor of the
// dynamic bells on some of them and an input small enough for it to act.
TEST_P (Encodages, passesParLignesEgalesAuxEtagesUnParUn)
{
    std::mt19937 alea (11);
    for (int nombre = 1; nombre <= nombreEtages; ++nombre)
        for (int canaux : { 1, 2 })
        {
            const auto depart = coefficientsAuHasard (alea, nombre);
            const auto fin = coefficientsAuHasard (alea, nombre);
            std::vector<LignesEtage> lignes ((size_t) nombre);
            std::vector<const LignesEtage*> pointeurs;
            bool seuils[nombreEtages] = {};
            for (int k = 0; k < nombre; ++k)
            {
                seuils[k] = k % 2 == 1;
                lignes[(size_t) k].ecrireInterpolees (0, tailleSegment, depart[(size_t) k], fin[(size_t) k], 3,
                                                      1.0 / 40.0, seuils[k] ? 1.0e-4 : 0.0);
                pointeurs.push_back (&lignes[(size_t) k]);
            }
            std::vector<EtatsEtage> etats ((size_t) nombre, EtatsEtage { { 0.0, 0.0 }, { 0.0, 0.0 } });
            auto etatsSeuls = etats;
            Canaux fusion { bruit (alea, tailleSegment, 1.0e-4), bruit (alea, tailleSegment, 1.0e-4) };
            Canaux seuls = fusion;

            passes::parLignes (canaux, nombre, pointeurs.data(), seuils, etats.data(), fusion.g.data(), fusion.d.data(),
                               tailleSegment);
            for (int k = 0; k < nombre; ++k)
                passes::parLignes (canaux, 1, &pointeurs[(size_t) k], &seuils[k], &etatsSeuls[(size_t) k],
                                   seuls.g.data(), seuls.d.data(), tailleSegment);

            EXPECT_EQ (fusion.g, seuls.g) << nombre << " stages, " << canaux << " channel(s)";
            if (canaux == 2)
            {
                EXPECT_EQ (fusion.d, seuls.d) << nombre << " stages";
            }
        }
}

// The detectors run together as they run alone.
TEST_P (Encodages, detecteursEnsembleCommeSeuls)
{
    std::mt19937 alea (3);
    for (int nombre = 1; nombre <= 3; ++nombre)
        for (int canaux : { 1, 2 })
        {
            std::vector<DetecteurBande> d;
            for (int i = 0; i < nombre; ++i)
                d.push_back ({ 0.9 - 0.1 * i,
                               0.05 + 0.01 * i,
                               0.002,
                               1.0 / (0.5 + i),
                               0.01 * (i + 1),
                               { 0.01, -0.02 },
                               { 0.0, 0.03 },
                               0.001 });
            auto seuls = d;
            const auto g = bruit (alea, 100, 0.5), dr = bruit (alea, 100, 0.2);
            passes::detecteurs (canaux, nombre, d.data(), g.data(), dr.data(), 100);
            for (int i = 0; i < nombre; ++i)
                passes::detecteurs (canaux, 1, &seuls[(size_t) i], g.data(), dr.data(), 100);
            for (int i = 0; i < nombre; ++i)
            {
                EXPECT_EQ (d[(size_t) i].puissance, seuls[(size_t) i].puissance) << nombre << ", " << canaux;
                EXPECT_EQ (d[(size_t) i].e1[canaux - 1], seuls[(size_t) i].e1[canaux - 1]);
                EXPECT_EQ (d[(size_t) i].e2[0], seuls[(size_t) i].e2[0]);
            }
        }
}

// Rows written several at a time hold exactly what the one-row formula gives, whatever the count and start.
TEST_P (Encodages, lignesInterpoleesCommeUneParUne)
{
    std::mt19937 alea (5);
    const auto depart = coefficientsAuHasard (alea, nombreEtages);
    const auto fin = coefficientsAuHasard (alea, nombreEtages);
    for (int debut : { 0, 1, 6 })
        for (int nombre = 1; debut + nombre <= tailleSegment; nombre += 3)
        {
            const auto& a = depart[(size_t) (nombre % nombreEtages)];
            const auto& b = fin[(size_t) (nombre % nombreEtages)];
            LignesEtage l {}, attendu {};
            l.ecrireInterpolees (debut, nombre, a, b, 2, 1.0 / 16.0, 1.0e-30);
            for (int q = 0; q < nombre; ++q)
            {
                const double f = (double) (2 + 1 + q) * (1.0 / 16.0);
                attendu.ecrire (debut + q, a.g + (b.g - a.g) * f, a.k + (b.k - a.k) * f, a.m0 + (b.m0 - a.m0) * f,
                                a.m1 + (b.m1 - a.m1) * f, a.m2 + (b.m2 - a.m2) * f, 1.0e-30);
            }
            for (int j = debut; j < debut + nombre; ++j)
            {
                EXPECT_EQ (l.a11[j], attendu.a11[j]) << debut << "+" << nombre << " row " << j;
                EXPECT_EQ (l.b1[j], attendu.b1[j]);
                EXPECT_EQ (l.a22[j], attendu.a22[j]);
                EXPECT_EQ (l.b2[j], attendu.b2[j]);
                EXPECT_EQ (l.c1[j], attendu.c1[j]);
                EXPECT_EQ (l.c2[j], attendu.c2[j]);
                EXPECT_EQ (l.d[j], attendu.d[j]);
                EXPECT_EQ (l.plancher[j], attendu.plancher[j]);
            }
        }
}

INSTANTIATE_TEST_SUITE_P (SansEtAvecAvx, Encodages, ::testing::Values (false, true),
                          [] (const auto& parametre) { return parametre.param ? "avx" : "sse2"; });

// Both encodings give the engine the same output bit for bit: fixed stages, glides and dynamic bells.
TEST (PassesEtages, memeSortieDansLesDeuxEncodages)
{
    auto rendre = [] (bool avx, int canaux)
    {
        passes::autoriserAvx (avx);
        Egaliseur eq (false);
        eq.preparer (48000.0, 256, canaux);
        ReglagesEQ r;
        r.coupeBas = 60.0f;
        r.penteBas = 24;
        r.graveGain = 4.0f;
        r.cloches[0] = { 300.0f, 6.0f, 2.0f, true, -40.0f };
        r.cloches[2] = { 5000.0f, -5.0f, 1.0f, false, -30.0f };
        r.aiguGain = -3.0f;
        std::mt19937 alea (1);
        std::vector<float> sortie, g (300), d (300);
        std::normal_distribution<float> bruitNormal (0.0f, 0.2f);
        for (int bloc = 0; bloc < 40; ++bloc)
        {
            for (size_t i = 0; i < g.size(); ++i)
            {
                g[i] = bruitNormal (alea);
                d[i] = bruitNormal (alea);
            }
            r.cloches[2].gain = bloc % 10 < 5 ? -5.0f : 3.0f; // glides now and then
            r.cloches[1].dynamique = bloc >= 20;
            r.cloches[1].gain = 8.0f;
            float* p[2] = { g.data(), d.data() };
            eq.traiter (p, canaux, (int) g.size(), r);
            sortie.insert (sortie.end(), g.begin(), g.end());
            sortie.insert (sortie.end(), d.begin(), d.end());
        }
        passes::autoriserAvx (true);
        return sortie;
    };
    for (int canaux : { 1, 2 })
        EXPECT_EQ (rendre (false, canaux), rendre (true, canaux)) << canaux << " channel(s)";
}
