#pragma once

#include <juce_core/juce_core.h>

namespace morvell::reseau
{
// The leader's record of one member.
struct FicheMembre
{
    int index = 0; // arrival number; 0 until the member's first message
    juce::String id, plugin, role, version, piste, logiciel;
    juce::var parametres;
    juce::var dernierMessage; // last message of any other type ("mesures" in practice)
    juce::uint32 derniereActivite = 0;
};
} // namespace morvell::reseau
