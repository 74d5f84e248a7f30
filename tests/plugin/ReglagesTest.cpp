/*
 * Checks that lireReglagesEQ and lireReglagesComp build the EQ and compressor settings from the
 * processor's raw parameter values. It covers the defaults of a new instance and each raw value
 * landing in its own field. Choices are mapped to what they mean, so slope choice 1 becomes 24. A
 * switch counts as on only when strictly above 0.5, and NaN counts as off. It also checks that
 * valeursBrutes holds the same raw-value pointers as the value tree, in tableIdsParametres order.
 * regler, from the test tools, sets a parameter in real units.
 */
#include "dsp/IdsParametres.h"
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

namespace ids = vexalune::ids;
using essai::regler;

TEST (Reglages, instanceNeuveDonneLesDefauts)
{
    VexaluneProcessor p;
    const auto eq = p.lireReglagesEQ();
    EXPECT_EQ (eq.volume, 0.0f);
    EXPECT_FLOAT_EQ (eq.coupeBas, 20.0f);
    // Slope choice 0 maps to 12.
    EXPECT_EQ (eq.penteBas, 12);
    EXPECT_FLOAT_EQ (eq.coupeHaut, 20000.0f);
    EXPECT_EQ (eq.penteHaut, 12);
    EXPECT_FLOAT_EQ (eq.graveFreq, 100.0f);
    EXPECT_EQ (eq.graveGain, 0.0f);
    const float freqs[] = { 250.0f, 1000.0f, 4000.0f };
    // The three bells default to 250 Hz, 1 kHz and 4 kHz, with no gain, Q 1, static and a -30
    // threshold.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ (eq.cloches[(size_t) k].freq, freqs[k]);
        EXPECT_EQ (eq.cloches[(size_t) k].gain, 0.0f);
        EXPECT_FLOAT_EQ (eq.cloches[(size_t) k].q, 1.0f);
        EXPECT_FALSE (eq.cloches[(size_t) k].dynamique);
        EXPECT_FLOAT_EQ (eq.cloches[(size_t) k].seuil, -30.0f);
    }
    EXPECT_FLOAT_EQ (eq.aiguFreq, 8000.0f);
    EXPECT_EQ (eq.aiguGain, 0.0f);

    const auto c = p.lireReglagesComp();
    EXPECT_FALSE (c.actif);
    EXPECT_FLOAT_EQ (c.seuil, -18.0f);
    EXPECT_FLOAT_EQ (c.ratio, 4.0f);
    EXPECT_FLOAT_EQ (c.attaque, 10.0f);
    EXPECT_FLOAT_EQ (c.relache, 120.0f);
    EXPECT_EQ (c.gain, 0.0f);
    EXPECT_EQ (c.mix, 100.0f);
}

TEST (Reglages, chaqueValeurBruteArriveDansSonChamp)
{
    VexaluneProcessor p;
    regler (p, ids::volume, -7.5f);
    regler (p, ids::penteBas, 1.0f);
    regler (p, ids::coupeHaut, 9000.0f);
    regler (p, ids::cloche2Gain, 4.5f);
    regler (p, ids::cloche2Q, 3.0f);
    regler (p, ids::cloche3Dyn, 1.0f);
    regler (p, ids::cloche3Seuil, -12.0f);
    regler (p, ids::aiguGain, -3.0f);
    regler (p, ids::compActif, 1.0f);
    regler (p, ids::compMix, 40.0f);
    regler (p, ids::compRelache, 300.0f);

    const auto eq = p.lireReglagesEQ();
    EXPECT_FLOAT_EQ (eq.volume, -7.5f);
    // Choice 1 maps to 24, and the high slope, never set, keeps 12.
    EXPECT_EQ (eq.penteBas, 24);
    EXPECT_EQ (eq.penteHaut, 12);
    // The frequency and Q go through normalisation, so they are compared with a tolerance rather
    // than exactly.
    EXPECT_NEAR (eq.coupeHaut, 9000.0f, 0.5f);
    EXPECT_FLOAT_EQ (eq.cloches[1].gain, 4.5f);
    EXPECT_NEAR (eq.cloches[1].q, 3.0f, 1e-4f);
    // Making bell 3 dynamic must leave bell 2 static, so each switch reaches only its own bell.
    EXPECT_FALSE (eq.cloches[1].dynamique);
    EXPECT_TRUE (eq.cloches[2].dynamique);
    EXPECT_FLOAT_EQ (eq.cloches[2].seuil, -12.0f);
    EXPECT_FLOAT_EQ (eq.aiguGain, -3.0f);

    const auto c = p.lireReglagesComp();
    EXPECT_TRUE (c.actif);
    EXPECT_FLOAT_EQ (c.mix, 40.0f);
    EXPECT_FLOAT_EQ (c.relache, 300.0f);
}

TEST (Reglages, seuilStrictEtNaNCommeArret)
{
    VexaluneProcessor p;
    // This writes the raw atomics directly, bypassing the parameter. 0.5 is not above the
    // threshold, so the slope stays at 12.
    p.valeursBrutes[vexalune::brut::penteBas]->store (0.5f);
    // Comparisons with NaN are false, so a NaN switch must read as off.
    p.valeursBrutes[vexalune::brut::compActif]->store (std::numeric_limits<float>::quiet_NaN());
    p.valeursBrutes[vexalune::brut::cloche1Dyn]->store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.lireReglagesEQ().penteBas, 12);
    EXPECT_FALSE (p.lireReglagesEQ().cloches[0].dynamique);
    EXPECT_FALSE (p.lireReglagesComp().actif);
}

TEST (Reglages, tableDesValeursBrutesSansTrou)
{
    VexaluneProcessor p;
    // The table holds 31 raw values for the 34 parameters.
    ASSERT_EQ (p.valeursBrutes.size(), 31u);
    // The pointers must be identical, not just equal in value, so the settings read the same
    // atomics the value tree writes.
    for (size_t i = 0; i < p.valeursBrutes.size(); ++i)
        EXPECT_EQ (p.valeursBrutes[i], p.apvts.getRawParameterValue (vexalune::tableIdsParametres[i])) << i;
}
