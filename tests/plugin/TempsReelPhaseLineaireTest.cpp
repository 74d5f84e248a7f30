// The audio thread in linear-phase mode: no allocation for any block size, across switches and FIR hand-offs.
#include "dsp/IdsParametres.h"
#include "outils/CompteurAllocations.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

namespace ids = vexalune::ids;

// Counts allocations made inside processBlock over six rounds of block sizes from 1 to 16384
// samples, in linear-phase mode, and requires none.
TEST (TempsReelPhaseLineaire, aucuneAllocationDeUnASeizeMilleEchantillons)
{
    VexaluneProcessor p;
    auto* phase = p.apvts.getParameter (ids::phase);
    auto* grave = p.apvts.getParameter (ids::graveGain);
    auto* volume = p.apvts.getParameter (ids::volume);
    phase->setValueNotifyingHost (1.0f);
    // Linear phase is turned on before preparing. The prepared size of 4096 is smaller than the
    // largest blocks, so blocks longer than prepared are covered.
    p.prepareToPlay (48000.0, 4096);

    juce::AudioBuffer<float> tampon (2, 16384);
    juce::MidiBuffer midi;
    juce::Random alea (7);
    // The sizes sit at and around 4096 and go up to four times that.
    const int tailles[] = { 1, 2, 31, 64, 333, 512, 1024, 4095, 4096, 4097, 8192, 16384 };

    int allocations = 0;
    for (int tour = 0; tour < 6; ++tour)
    {
        for (int n : tailles)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    tampon.setSample (c, i, alea.nextFloat() - 0.5f);
            // The view points at the first n samples of the buffer without copying them.
            juce::AudioBuffer<float> vue (tampon.getArrayOfWritePointers(), 2, n);

            // Static changes keep the designer busy, so FIRs are handed over while blocks run.
            grave->setValueNotifyingHost (alea.nextFloat());
            volume->setValueNotifyingHost (alea.nextFloat());
            // Once per round, at size 333, the mode switches, alternating between the two phase
            // modes.
            if (n == 333)
                phase->setValueNotifyingHost (tour % 2 == 0 ? 0.0f : 1.0f);
            {
                // Only processBlock runs inside the counting scope, so the allocations made to set
                // parameters are not counted.
                essai::SurveillanceAllocations surveillance;
                p.processBlock (vue, midi);
                allocations += surveillance.nombre();
            }
            // The pause lets the linear-phase thread finish designs, so that new filters are
            // handed over between blocks.
            juce::Thread::sleep (3);
        }
    }
    EXPECT_EQ (allocations, 0);
    // The linear-phase thread must still be running after all the blocks.
    EXPECT_TRUE (p.phaseLineaire.isThreadRunning());
}
