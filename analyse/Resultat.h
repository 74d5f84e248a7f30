#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace morvell::autoreglage
{
// What one automatic setting returns: (parameter ID, real value) pairs in the order they are written and a
// one-line summary, or a refusal reason (without the "Auto : " prefix nor a final full stop) and nothing else.
struct Resultat
{
    std::vector<std::pair<juce::String, float>> reglages;
    juce::String resume;
    juce::String erreur;
};
} // namespace morvell::autoreglage
