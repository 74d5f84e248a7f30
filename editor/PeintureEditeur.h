#pragma once

#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing helpers of the editor's own painting.
namespace vexalune
{
// Word-wrapped text in a rectangle, 2 extra pixels between lines.
void dessinerTexteMultiligne (juce::Graphics& g, const juce::String& texte, juce::Rectangle<int> zone,
                              const juce::Font& police, juce::Colour couleur, juce::Justification justification);

// Where the compressor's caption goes in its panel.
juce::Rectangle<int> zoneLegendeComp (juce::Rectangle<int> zoneComp);

// Where the live gain of a dynamic bell goes: the bottom strip of the DYNAMIC box.
juce::Rectangle<int> zoneGainDynamique (juce::Rectangle<int> zoneDynamique);

// A panel: filled with rounded corners, outlined along the rectangle inset by half a pixel.
void dessinerPanneau (juce::Graphics& g, juce::Rectangle<int> zone, const Palette& p);
} // namespace vexalune
