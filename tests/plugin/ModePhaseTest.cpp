// The processor's linear-phase branch: latency, the one-block cross-fade between engines.
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

using essai::reglerPhase;

namespace
{
// Deterministic input: a sum of two sines, so any sample position is recognisable.
float entree (long long t)
{
    return 0.5f * std::sin (0.0123f * (float) t) + 0.25f * std::sin (0.377f * (float) t);
}

struct Banc
{
    explicit Banc (int blocA) : bloc (blocA), tampon (2, blocA) { p.prepareToPlay (48000.0, bloc); }

    // One block of the known input through the processor; returns channel 0.
    std::vector<float> traiter()
    {
        for (int i = 0; i < bloc; ++i)
            for (int c = 0; c < 2; ++c)
                tampon.setSample (c, i, entree (t + i));
        t += bloc;
        p.processBlock (tampon, midi);
        return { tampon.getReadPointer (0), tampon.getReadPointer (0) + bloc };
    }

    VexaluneProcessor p;
    int bloc;
    juce::AudioBuffer<float> tampon;
    juce::MidiBuffer midi;
    long long t = 0;
};
} // namespace

TEST (ModePhase, latenceAnnonceeEtImpulsionAuBonEndroit)
{
    Banc b (512);
    reglerPhase (b.p, 1);
    b.p.timerCallback();
    ASSERT_EQ (b.p.getLatencySamples(), 8192);

    // A silent block switches engines; after it, an impulse comes out exactly at the latency.
    juce::AudioBuffer<float> t (2, 512);
    t.clear();
    b.p.processBlock (t, b.midi);
    int position = -1;
    for (int bloc = 0; bloc < 20 && position < 0; ++bloc)
    {
        t.clear();
        if (bloc == 0)
            t.setSample (0, 0, 1.0f), t.setSample (1, 0, 1.0f);
        b.p.processBlock (t, b.midi);
        for (int i = 0; i < 512; ++i)
            if (std::abs (t.getSample (0, i)) > 0.5f)
                position = bloc * 512 + i;
    }
    EXPECT_EQ (position, 8192);
}

TEST (ModePhase, fonduSurExactementUnBlocDansLesDeuxSens)
{
    const int n = 480;
    Banc b (n);
    for (int i = 0; i < 4; ++i)
        b.traiter(); // neutral zero-latency EQ: the output is the input

    // To linear phase: the incoming engine was just reset, so for 8192 samples it gives silence;
    // the switching block is the old output faded out linearly, and the next block is silence.
    reglerPhase (b.p, 1);
    const long long debut = b.t;
    const auto fondu = b.traiter();
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (fondu[(size_t) i], entree (debut + i) * (1.0f - (float) i / (float) n), 1e-5f) << i;
    const auto suivant = b.traiter();
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (suivant[(size_t) i], 0.0f, 1e-6f) << i;

    // Fill the linear-phase delay, then back: its delayed output fades out while the reset EQ fades in.
    while (b.t < debut + 3 * 8192)
        b.traiter();
    reglerPhase (b.p, 0);
    const long long retour = b.t;
    const auto fonduRetour = b.traiter();
    for (int i = 0; i < n; ++i)
    {
        const float g = (float) i / (float) n;
        ASSERT_NEAR (fonduRetour[(size_t) i], entree (retour + i - 8192) * (1.0f - g) + entree (retour + i) * g, 1e-4f)
            << i;
    }
    const auto apres = b.traiter();
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (apres[(size_t) i], entree (retour + n + i), 1e-6f) << i;
}
