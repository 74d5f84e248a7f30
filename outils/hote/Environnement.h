#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
// Sets an environment variable for this process and what it loads (the plug-in, JUCE, Xlib).
void definirVariable (const char* nom, const juce::String& valeur);
} // namespace hote
