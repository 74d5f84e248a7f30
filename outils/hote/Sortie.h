#pragma once

#include <juce_core/juce_core.h>

// Printing: one fact per line, flushed at once so that a reader sees events as they happen.
namespace hote
{
void ecrire (const juce::String& ligne);
void ecrireErreur (const juce::String& ligne);

// A level in dBFS with two decimals, "-inf" for silence.
juce::String texteDb (double amplitude);
// A normalised value with four decimals.
juce::String texteNormalise (float valeur);
juce::String entreGuillemets (const juce::String& texte);
} // namespace hote
