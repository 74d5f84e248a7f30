/*
 * Checks the band helpers on their own: when a band's cut counts as inactive at its end stop,
 * which band is the low cut, how raw parameter values are read and written through the processor's
 * tree, and when a bell band counts as dynamic.
 */
#include "editor/Bandes.h"
#include "dsp/IdsParametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

namespace ids = vexalune::ids;

TEST (Bandes, coupuresALeurButee)
{
    const auto& t = vexalune::tableBandes;
    struct Cas
    {
        int bande;
        float frequence;
        bool inactive;
    };
    // Band 0 is inactive at 20 Hz and still at 20.5 Hz, but not at 20.6 Hz; band 6 is inactive at
    // 19500 Hz and above, but not at 19499 Hz. Bands 1 and 2 stay active even at 20 Hz and 20 kHz.
    const Cas cas[] = {
        { 0, 20.0f, true },     { 0, 20.5f, true },    { 0, 20.6f, false }, { 6, 19500.0f, true },
        { 6, 19499.0f, false }, { 6, 20000.0f, true }, { 1, 20.0f, false }, { 2, 20000.0f, false },
    };
    for (const auto& c : cas)
        EXPECT_EQ (vexalune::coupureInactive (t[(size_t) c.bande], c.frequence), c.inactive)
            << c.bande << " " << c.frequence;
    EXPECT_TRUE (vexalune::estCoupeBas (t[0]));
    EXPECT_FALSE (vexalune::estCoupeBas (t[6]));
}

TEST (Bandes, valeursBrutesEtReglage)
{
    VexaluneProcessor p;
    auto& arbre = p.apvts;
    // A null or unknown ID reads as 0 rather than failing.
    EXPECT_EQ (vexalune::lireValeurBrute (arbre, nullptr), 0.0f);
    EXPECT_EQ (vexalune::lireValeurBrute (arbre, "inconnu"), 0.0f);
    EXPECT_NEAR (vexalune::lireValeurBrute (arbre, ids::cloche2Freq), 1000.0f, 0.01f);

    // Snapped to the 0.1 dB step and to the range.
    vexalune::reglerValeurReelle (arbre, ids::cloche1Gain, 3.14f);
    EXPECT_NEAR (vexalune::lireValeurBrute (arbre, ids::cloche1Gain), 3.1f, 1.0e-5f);
    vexalune::reglerValeurReelle (arbre, ids::cloche1Gain, 40.0f);
    EXPECT_EQ (vexalune::lireValeurBrute (arbre, ids::cloche1Gain), 15.0f);
    // Writes to an unknown or null ID are only run here, to show that they return.
    vexalune::reglerValeurReelle (arbre, "inconnu", 1.0f);
    vexalune::reglerValeurReelle (arbre, nullptr, 1.0f);

    // Only bell band 2 follows cloche1Dyn: bands 3 and 1 stay static after it is set.
    EXPECT_FALSE (vexalune::estDynamique (arbre, vexalune::tableBandes[2]));
    vexalune::reglerValeurReelle (arbre, ids::cloche1Dyn, 1.0f);
    EXPECT_TRUE (vexalune::estDynamique (arbre, vexalune::tableBandes[2]));
    EXPECT_FALSE (vexalune::estDynamique (arbre, vexalune::tableBandes[3]));
    EXPECT_FALSE (vexalune::estDynamique (arbre, vexalune::tableBandes[1]));
}
