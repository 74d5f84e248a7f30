#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Saved state: a parameter tree as single-line XML in JUCE's binary XML block ("VC2!", length, text, 0).
// The processor's getStateInformation and setStateInformation are these two on its own tree.
namespace vexalune
{
// Replaces the block's content with the state of the tree, every parameter at its live value.
void sauverEtat (juce::AudioProcessorValueTreeState& arbre, juce::MemoryBlock& bloc);

// Applies a block: missing parameters take their defaults, values out of range the nearest end, values
// that are not finite numbers the default; children that no parameter claims stay. False, with nothing
// changed, when the block is refused (see lireBlocEtat) or its root is not the tree's type (letter case
// aside).
bool chargerEtat (juce::AudioProcessorValueTreeState& arbre, const void* donnees, int taille);
} // namespace vexalune
