/*
 * Checks the rule functions that turn a track's measurement into proposals: half-dB rounding,
 * eqAuto's low cut and three band gains, compAuto's per-type compressor settings, and
 * reponseBande's effect of a proposal on one band. Each test runs a table of cases through one
 * function and compares the fields one by one. Every comparison streams the case's label or type,
 * so a failing row names itself. The piste helper builds the input that all the tests share.
 */
#include "analyse/Regles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace morvell::autoreglage;
using T = TypeInstrument;

// Builds a measured track with fixed loudness (-18 LUFS) and peak (-2 dBFS), so between cases only
// type, name and the six band levels vary.
AnalysePiste piste (T type, const char* nom, std::array<double, 6> bandes)
{
    AnalysePiste a;
    a.nom = nom;
    a.type = type;
    // Both validity flags are set for every case, so no case exercises an unmeasured track.
    a.mesure.valide = a.mesure.bandesValides = true;
    a.mesure.lufs = -18.0;
    a.mesure.creteDb = -2.0;
    a.mesure.bandes = bandes;
    return a;
}

TEST (Regles, auDemiDbArrondiLoinDeZero)
{
    // Pairs of input and expected value. Halves round away from zero (1.25 gives 1.5, -1.25 gives
    // -1.5, -0.25 gives -0.5). 0.24 falls to 0.0, and 2.6 goes to the nearest half, 2.5.
    const std::pair<double, double> cas[] = { { 1.25, 1.5 }, { -1.25, -1.5 }, { 0.75, 1.0 }, { 2.6, 2.5 },
                                              { 0.24, 0.0 }, { -0.25, -0.5 }, { 0.0, 0.0 } };
    for (const auto& [x, attendu] : cas)
        EXPECT_EQ (auDemiDb (x), attendu) << x;
}

TEST (Regles, eqAutoSelonLeType)
{
    struct Cas
    {
        const char* quoi;
        AnalysePiste piste;
        PropositionEQ attendu;
    };
    // The percussion rows share bands but not names: "Perc 1" expects a 100 Hz cut and "Hats" 250
    // Hz. A loud first or second band drops either to 40 Hz, and "HATS" in capitals is expected to
    // match "Hats".
    const Cas cas[] = {
        // e = BM - B + 8 = 4: f = 2.6, rounded to 2.5; the presence lies between -36 and -24.
        { "kick", piste (T::Kick, "Kick", { -8, -3, -7, -10, -30, -40 }), { 25, -2.5f, 2, 0 } },
        { "basse, presence -18", piste (T::Basse, "Bass", { -3, -4, -15, -20, -18, -30 }), { 0, 0, -2, 0 } },
        { "sub, coupe plafonnee a 2", piste (T::Sub, "808", { -2, -6, -4, -20, -30, -40 }), { 0, -2, 0, 0 } },
        { "Perc 1 sans grave", piste (T::Percussions, "Perc 1", { -20, -20, -10, -10, -10, -8 }), { 100, 0, 0, 0 } },
        { "Hats sans grave", piste (T::Percussions, "Hats", { -20, -20, -10, -10, -10, -8 }), { 250, 0, 0, 0 } },
        { "Perc 1 avec grave", piste (T::Percussions, "Perc 1", { -5, -20, -10, -10, -10, -8 }), { 40, 0, 0, 0 } },
        { "Hats avec grave", piste (T::Percussions, "HATS", { -20, -5.5, -10, -10, -10, -8 }), { 40, 0, 0, 0 } },
        // Type 2 gets -2 at 3.5 kHz and, as written, never an air move.
        { "Hats brillants", piste (T::Percussions, "Hats", { -20, -20, -10, -10, -5, -10 }), { 250, 0, -2, 0 } },
        { "lead, BM tres au-dessus", piste (T::Lead, "Gtr", { -20, -12, -3, -10, -15, -30 }), { 120, -1, 0, 0 } },
        // e = 6: 0.3 * 6 + 1 = 2.8, capped at 2.5.
        { "lead, BM -6", piste (T::Lead, "Gtr", { -20, -12, -6, -10, -15, -30 }), { 120, -2.5f, 0, 0 } },
        { "lead terne", piste (T::Lead, "Gtr", { -20, -12, -20, -10, -23, -30 }), { 120, 0, 1.5f, 0 } },
        // e = 0.5: f = 1.25, and the half goes away from zero.
        { "caisse claire", piste (T::CaisseClaire, "Snare", { -20, -12, -11.5, -10, -25, -30 }), { 70, -1.5f, 2, 0 } },
        { "voix", piste (T::Voix, "Vox", { -20, -12, -5, -6, -15, -26 }), { 90, -3, 1.5f, 1.5f } },
        { "voix, coupe plafonnee a 4", piste (T::Choeurs, "Bgv", { -5, -12, 0, -6, -10, -15 }), { 40, -4, 0, 0 } },
        { "batterie", piste (T::Batterie, "Drums", { -5, -3, -7, -10, -5, -5 }), { 25, -2, 0, 0 } },
        { "accords brillants", piste (T::Accords, "Keys", { -20, -12, -30, -10, -8, -20 }), { 100, 0, -1.5f, 0 } },
        { "autre, BM tres au-dessus", piste (T::Autre, "", { -20, -14, -2, -9, -9, -20 }), { 0, -1, 0, 0 } },
        { "effets", piste (T::Effets, "Riser", { -20, -20, 10, -30, -5, -40 }), { 150, 0, 0, 0 } },
        { "effets avec grave", piste (T::Effets, "Riser", { -3, -20, 10, -30, -5, -40 }), { 40, 0, 0, 0 } },
        { "bus", piste (T::Bus, "Drum Bus", { -3, -3, 10, -30, 0, -40 }), { 0, 0, 0, 0 } },
    };
    for (const auto& c : cas)
    {
        const auto p = eqAuto (c.piste);
        EXPECT_EQ (p.coupeBas, c.attendu.coupeBas) << c.quoi;
        EXPECT_EQ (p.gain300, c.attendu.gain300) << c.quoi;
        EXPECT_EQ (p.gain3500, c.attendu.gain3500) << c.quoi;
        EXPECT_EQ (p.gain10k, c.attendu.gain10k) << c.quoi;
    }
}

TEST (Regles, compAutoParType)
{
    struct Cas
    {
        T type;
        PropositionComp attendu;
    };
    // Effets and Bus expect the compressor off. For them only actif is compared.
    const Cas cas[] = {
        { T::Kick, { true, 4, 25, 80, 4 } },
        { T::CaisseClaire, { true, 4, 10, 100, 4 } },
        { T::Percussions, { true, 2, 5, 60, 2 } },
        { T::Basse, { true, 4, 15, 120, 4 } },
        { T::Sub, { true, 3, 20, 150, 3 } },
        { T::Voix, { true, 4, 5, 80, 6 } },
        { T::Choeurs, { true, 3, 10, 120, 4 } },
        { T::Lead, { true, 3, 10, 120, 3 } },
        { T::Accords, { true, 2, 30, 200, 2 } },
        { T::Batterie, { true, 3, 15, 120, 3 } },
        { T::Autre, { true, 2, 20, 150, 2 } },
        { T::Effets, { false } },
        { T::Bus, { false } },
    };
    for (const auto& c : cas)
    {
        // Every type gets the same flat -10 dB bands, so the type alone decides the expected
        // settings.
        const auto p = compAuto (piste (c.type, "x", { -10, -10, -10, -10, -10, -10 }));
        EXPECT_EQ (p.actif, c.attendu.actif) << (int) c.type;
        // An inactive proposal's other fields carry no expectation, so they are not compared.
        if (! c.attendu.actif)
            continue;
        EXPECT_EQ (p.ratio, c.attendu.ratio) << (int) c.type;
        EXPECT_EQ (p.attaque, c.attendu.attaque) << (int) c.type;
        EXPECT_EQ (p.relache, c.attendu.relache) << (int) c.type;
        EXPECT_EQ (p.reductionCible, c.attendu.reductionCible) << (int) c.type;
    }

    auto sansCrete = piste (T::Voix, "Vox", { -10, -10, -10, -10, -10, -10 });
    // A peak of minus infinity (silence) or NaN must leave the compressor inactive, even for a
    // type that is otherwise active.
    for (const double crete : { -std::numeric_limits<double>::infinity(), std::nan ("") })
    {
        sansCrete.mesure.creteDb = crete;
        EXPECT_FALSE (compAuto (sansCrete).actif) << crete;
    }
}

TEST (Regles, reponseBandeAuxValeursConnues)
{
    struct Cas
    {
        const char* quoi;
        PropositionEQ p;
        int bande;
        double attendu;
    };
    // Expected responses in dB at one band index, each checked within 0.005 dB.
    const Cas cas[] = {
        { "coupe-bas 100 Hz, Sub", { 100, 0, 0, 0 }, 0, -27.23 },
        { "coupe-bas 100 Hz, Basses", { 100, 0, 0, 0 }, 1, -3.51 },
        { "coupe-bas 40 Hz, Sub", { 40, 0, 0, 0 }, 0, -4.28 },
        { "cloche 300 Hz -3 dB, Bas-medium", { 0, -3, 0, 0 }, 2, -1.99 },
        // 20.5 Hz is the first frequency that engages the cut.
        { "coupe-bas 20.4 Hz", { 20.4f, 0, 0, 0 }, 0, 0.0 },
    };
    for (const auto& c : cas)
        EXPECT_NEAR (reponseBande (c.p, c.bande), c.attendu, 0.005) << c.quoi;

    // A proposal with no cut and no gains must leave all six bands at 0 dB within 1e-12.
    for (int b = 0; b < 6; ++b)
        EXPECT_NEAR (reponseBande ({ 0, 0, 0, 0 }, b), 0.0, 1e-12) << b;

    // The air shelf gives "Aigus" about half its gain (the band straddles the 10 kHz corner), "Sub" nothing.
    const double aigus = reponseBande ({ 0, 0, 0, 4 }, 5);
    EXPECT_GT (aigus, 1.5);
    EXPECT_LT (aigus, 2.5);
    EXPECT_NEAR (reponseBande ({ 0, 0, 0, 4 }, 0), 0.0, 0.01);
    // Index 6 lies past the six bands; even with every part of the proposal set, it must give
    // exactly 0.
    EXPECT_EQ (reponseBande ({ 100, -3, 2, 1 }, 6), 0.0);
}
} // namespace
