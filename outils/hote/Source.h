#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// The audio that goes into the plug-in: a WAV file, or a generated signal.
namespace hote
{
struct Source
{
    juce::AudioBuffer<float> audio;
    double frequence = 0.0;
    juce::String description;
};

// signal: a WAV path, or a sum joined by '+' of "sinus:HZ[:DBFS]", "bruit[:DBFS]", "impulsion[:DBFS]"
// and "silence". Generated signals last `duree` at `frequence`, the same on every channel; a file keeps
// its own rate and length, and is brought to `canaux` channels (mono copied, stereo averaged).
bool creerSource (const juce::String& signal, double frequence, double duree, int canaux, juce::int64 graine,
                  Source& source, juce::String& erreur);
} // namespace hote
