#pragma once

#include <juce_core/juce_core.h>

// The base port of the instance network, which the plug-in reads from MORVELL_PORT_ESSAI.
namespace hote
{
// choix: empty (environment left as it is), "libre" (a port the kernel says is free), or a number.
bool appliquerPortReseau (const juce::String& choix, juce::String& erreur);
} // namespace hote
