#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

// The maker's logo: nine rounded bars and the wordmark, drawn from a left edge and a vertical centre line.
namespace vexalune
{
// The icon (in its 100 x 100 box) and the wordmark (glyph units, baseline at 0), parsed once.
const std::pair<juce::Path, juce::Path>& cheminsLogo();

// Where the icon and the wordmark land for a point (left edge, centre line) and a size.
juce::AffineTransform placementIcone (juce::Point<float> point, float taille);
juce::AffineTransform placementMarque (juce::Point<float> point, float taille);

// The wordmark's colour: alpha times opacity, to the nearest integer, halves to even.
juce::Colour couleurMarque (juce::Colour couleur, float opacite);

void remplirIconeLogo (juce::Graphics& g, juce::AffineTransform placement, float opacite);
void dessinerLogo (juce::Graphics& g, juce::Point<float> point, float taille, juce::Colour couleur, float opacite);
} // namespace vexalune
