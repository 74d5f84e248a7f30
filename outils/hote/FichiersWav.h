#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// WAV files in and out: the whole file at once, 32-bit float on output.
namespace hote
{
bool lireWav (const juce::File& fichier, juce::AudioBuffer<float>& audio, double& frequence, juce::String& erreur);
bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& audio, double frequence,
                juce::String& erreur);
} // namespace hote
