#include "dsp/IdsParametres.h"
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ids = vexalune::ids;
using essai::regler;

namespace
{
// Runs a 1 kHz sine of the given peak through the processor; returns the output peak of the last block in dB.
double faireTourner (VexaluneProcessor& p, float amplitude, int blocs, long long& phase)
{
    juce::AudioBuffer<float> tampon (2, 480);
    juce::MidiBuffer midi;
    float crete = 0.0f;
    for (int b = 0; b < blocs; ++b)
    {
        for (int i = 0; i < 480; ++i, ++phase)
        {
            const float x =
                amplitude
                * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) phase / 48000.0);
            tampon.setSample (0, i, x);
            tampon.setSample (1, i, x);
        }
        p.processBlock (tampon, midi);
        crete = tampon.getMagnitude (0, 0, 480);
    }
    return 20.0 * std::log10 (crete);
}
} // namespace

// The block processing feeds the compressor with the settings of the "comp..." parameters.
TEST (CompresseurDansBloc, reglagesDesParametresAppliques)
{
    VexaluneProcessor p;
    p.prepareToPlay (48000.0, 480);
    regler (p, ids::compActif, 1.0f);
    regler (p, ids::compSeuil, -30.0f);
    regler (p, ids::compRatio, 2.0f);
    regler (p, ids::compAttaque, 0.1f);
    regler (p, ids::compRelache, 1000.0f);
    regler (p, ids::compGain, 6.0f);

    long long phase = 0;
    const double sortie = faireTourner (p, std::pow (10.0f, -10.0f / 20.0f), 100, phase);
    // 20 dB over a -30 dB threshold at 2:1: 10 dB of reduction, 6 dB of make-up.
    EXPECT_NEAR (p.compresseur.lireReduction(), 10.0, 0.05);
    EXPECT_NEAR (sortie, -10.0 - 10.0 + 6.0, 0.05);

    regler (p, ids::compActif, 0.0f);
    EXPECT_NEAR (faireTourner (p, std::pow (10.0f, -10.0f / 20.0f), 30, phase), -10.0, 0.05);
    EXPECT_EQ (p.compresseur.lireReduction(), 0.0f);
}
