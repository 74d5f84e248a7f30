#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the network member does with the parameter tree.
namespace vexalune
{
// Member thread: one item per parameter, in the processor's order.
juce::var parametresPourReseau (juce::AudioProcessorValueTreeState& arbre);

// Message thread: a "regler" as a normalised value (clamped to 0..1) or in the parameter's own units
// (clamped to its range). Unknown IDs and NaN values change nothing.
void reglerDepuisReseau (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur);
void reglerBrutDepuisReseau (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur);
} // namespace vexalune
