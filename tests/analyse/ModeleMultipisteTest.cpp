#include "analyse/ModeleMultipiste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace morvell::autoreglage;
using T = TypeInstrument;
constexpr double infini = std::numeric_limits<double>::infinity();

AnalysePiste piste (T type, bool valide, double lufs, double crete)
{
    AnalysePiste a;
    a.type = type;
    a.mesure.valide = valide;
    a.mesure.lufs = lufs;
    a.mesure.creteDb = crete;
    return a;
}

double db (double p)
{
    return 10.0 * std::log10 (p);
}

TEST (ModeleMultipiste, sonieCorrigee)
{
    vexalune::BilanMesure m;
    m.lufs = -20.0;
    EXPECT_NEAR (sonieCorrigee (m), -19.309, 1e-12); // bands not valid: the loudness plus 0.691
    m.bandesValides = true;
    m.bandes = { 0, 0, 0, 0, 0, 0 };
    EXPECT_NEAR (sonieCorrigee (m), -28.426957461676995, 1e-9); // the weights sum to 9.118 dB
    m.bandes = { -10, -5, -3, -6, -12, -20 };
    EXPECT_NEAR (sonieCorrigee (m), -20.350616631315045, 1e-9);
    for (const double l : { -infini, std::nan ("") })
    {
        m.lufs = l;
        EXPECT_EQ (sonieCorrigee (m), -200.0) << l;
    }
}

// Kick and voice move; the bass stays; a bus and an unmeasured track never count.
struct Table
{
    std::vector<AnalysePiste> pistes { piste (T::Kick, true, -12.0, -1.0), piste (T::Basse, true, -15.0, -3.0),
                                       piste (T::Bus, true, -6.0, 0.0), piste (T::Lead, false, -10.0, -2.0),
                                       piste (T::Voix, true, -20.0, -6.0) };
    std::vector<bool> selection { true, false, false, false, true };
    std::vector<double> decalages { 0.0, 0.0, 0.0, 0.0, 2.0 };
    std::vector<double> sonies { -12.0, -99.0, -99.0, -99.0, -18.0 };
};

TEST (ModeleMultipiste, margeEtVariationDeGain)
{
    const Table t;
    struct Cas
    {
        bool plafond;
        size_t piste;
        double x, marge, variation;
    };
    const Cas cas[] = {
        { true, 0, 5.0, 1000.0, 5.0 }, // a kick is never bound by the ceiling
        { true, 4, 1.0, 5.5, 3.0 },    // ceiling -0.5 over a -6 dBFS peak
        { true, 4, 5.0, 5.5, 5.5 },         { false, 4, 5.0, 1000.0, 7.0 },
        { false, 4, 20.0, 1000.0, 12.0 },                                  // gain maximum
        { false, 4, -40.0, 1000.0, -24.0 },                                // gain minimum
        { true, 1, 0.0, 2.5, 0.0 },         { true, 9, 3.0, 1000.0, 0.0 }, // no such track
    };
    for (const auto& c : cas)
    {
        const ModeleNiveaux m { t.pistes, t.selection, t.decalages, t.sonies, c.plafond, -0.5 };
        EXPECT_EQ (m.margeCrete (c.piste), c.marge) << c.piste << " " << c.x;
        EXPECT_EQ (m.variationGain (c.piste, c.x), c.variation) << c.piste << " " << c.x;
    }
}

TEST (ModeleMultipiste, sonieTotaleEtDecalageCompteUneFois)
{
    const Table t;
    ModeleNiveaux m { t.pistes, t.selection, t.decalages, t.sonies };
    // Kick 0 + -12, voice 2 + -18, bass at its own -15; the bus and the unmeasured track add nothing.
    const double attendu = db (std::pow (10.0, -1.2) + std::pow (10.0, -1.6) + std::pow (10.0, -1.5));
    EXPECT_NEAR (m.sonieTotale (0.0), attendu, 1e-12);
    EXPECT_NEAR (attendu, -9.214, 1e-3);

    // The loudness offset is in sonieTotale once; the loudness test compares that total with the target.
    m.decalageSonie = 3.0;
    EXPECT_NEAR (m.sonieTotale (0.0), attendu + 3.0, 1e-12);
    const auto tests = m.tests();
    for (const auto& [cible, sous] : { std::pair { attendu + 3.5, true }, std::pair { attendu + 2.5, false } })
    {
        m.cibleSonie = cible;
        EXPECT_EQ (tests.sonieSousCible (0.0), sous) << cible;
    }

    // Nothing at all: the floor.
    const std::vector<AnalysePiste> aucune;
    const std::vector<bool> rien;
    const std::vector<double> vide;
    EXPECT_EQ ((ModeleNiveaux { aucune, rien, vide, vide }.sonieTotale (0.0)), -300.0);
}

TEST (ModeleMultipiste, creteDuMix)
{
    const std::vector<double> zero { 0.0, 0.0 };
    struct Cas
    {
        const char* quoi;
        std::vector<AnalysePiste> pistes;
        std::vector<bool> selection;
        std::vector<double> sonies;
        double x, attendu;
    };
    const Cas cas[] = {
        // One moving track, crest 12 dB: loudness -18 plus 12 + 2.
        { "facteur de crete", { piste (T::Voix, true, -18, -6) }, { true }, { -18, 0 }, 0.0, -4.0 },
        { "decale de 3 dB", { piste (T::Voix, true, -18, -6) }, { true }, { -18, 0 }, 3.0, -1.0 },
        // Crest 2 dB: the 6 dB floor.
        { "plancher de 6 dB", { piste (T::Voix, true, -12, -10) }, { true }, { -12, 0 }, 0.0, -6.0 },
        // A spiky quiet track over a dense one: the loudest peak plus 1 dB wins over -13.67.
        { "crete la plus haute",
          { piste (T::Lead, true, -30, -1), piste (T::Basse, true, -22, -20) },
          { true, true },
          { -30, -22 },
          0.0,
          0.0 },
        { "bus et piste non mesuree ignores",
          { piste (T::Bus, true, -5, 0), piste (T::Voix, false, -5, 0) },
          { false, false },
          { 0, 0 },
          0.0,
          -200.0 },
        { "sonie non finie ignoree", { piste (T::Voix, true, -infini, -3) }, { false }, { 0, 0 }, 0.0, -200.0 },
    };
    for (const auto& c : cas)
    {
        const ModeleNiveaux m { c.pistes, c.selection, zero, c.sonies };
        EXPECT_NEAR (m.creteMixEstimee (c.x), c.attendu, 1e-9) << c.quoi;
    }

    // An unselected track enters with its corrected loudness and does not move with x.
    const std::vector<AnalysePiste> fixe { piste (T::Voix, true, -18.691, -6) };
    const std::vector<bool> non { false };
    for (const auto& [limite, sous] : { std::pair { -3.0, true }, std::pair { -4.0, false } })
    {
        const ModeleNiveaux m { fixe, non, zero, zero, false, 0.0, limite };
        EXPECT_NEAR (m.creteMixEstimee (10.0), -4.0, 1e-9);
        const auto tests = m.tests();
        for (const auto& test : tests.creteSousLimite)
            EXPECT_EQ (test (10.0), sous) << limite;
    }
}
} // namespace
