#pragma once

#include "Configuration.h"

// Reading the command line.
namespace hote
{
// Fills the configuration from the arguments (program name excluded); false with a message on a mistake.
bool analyserLigne (const juce::StringArray& arguments, Configuration& configuration, juce::String& erreur);

// The help text (Aide.cpp).
juce::String texteAide();
} // namespace hote
