#pragma once

#include <juce_core/juce_core.h>

// Case and white space of track names, code point by code point and the same under every locale (the
// standard library's and JUCE's case functions follow the process locale).
namespace morvell::autoreglage
{
// Simple lower-case mapping of one code point: Latin, Greek, Cyrillic, Armenian, Georgian, Glagolitic,
// Deseret, fullwidth Latin and the letter-like symbols that stand for letters; anything else is returned.
juce::juce_wchar minuscule (juce::juce_wchar c);

// Unicode White_Space.
bool estEspace (juce::juce_wchar c);

juce::String enMinusculesUnicode (const juce::String& texte);

// Without leading and trailing white space.
juce::String rogne (const juce::String& texte);
} // namespace morvell::autoreglage
