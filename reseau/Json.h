#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace morvell::reseau
{
using PaireJson = std::pair<juce::String, juce::var>;

// A new object whose members keep the order of the pairs.
juce::var objetJson (std::initializer_list<PaireJson> paires);
} // namespace morvell::reseau
