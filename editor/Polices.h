#pragma once

#include <juce_graphics/juce_graphics.h>

// Every font of the editor is made here (style 0 plain, 1 bold).
namespace vexalune
{
// The default sans-serif typeface, with an extra kerning factor.
juce::Font policeSans (float hauteur, int style, float crenage = 0.0f);

// The default monospaced typeface.
juce::Font policeDe (float hauteur, int style);
} // namespace vexalune
