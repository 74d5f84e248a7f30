#pragma once

#include "dsp/Egaliseur.h"
#include "plugin/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>

// Linear-phase EQ engine: the static curve as a long FIR run by convolution,
// the dynamic bells before it and the output volume after it.
namespace vexalune
{
class PhaseLineaire : public juce::Thread
{
public:
    PhaseLineaire();
    ~PhaseLineaire() override;

    // Host thread, no block running: designs the first FIR and (re)starts the thread.
    void preparer (double frequenceEchantillonnage, int blocMaximum, int nombreCanaux, const ReglagesEQ& reglages);
    // Audio thread, every block: offers the block's settings without waiting.
    void poster (const ReglagesEQ& reglages);
    // Audio thread, linear-phase mode only.
    void traiter (juce::AudioBuffer<float>& tampon, int nombreCanaux, int nombreEchantillons);
    // Audio thread: clears every audio memory.
    void reinitialiser();

    void run() override;

    // FIR length N for a sample rate.
    static int longueurFir (double frequenceEchantillonnage);

    Egaliseur egaliseurDynamique { true };
    // Read on the message thread for the latency.
    std::atomic<int32_t> tailleFir { 16384 };
};
} // namespace vexalune
