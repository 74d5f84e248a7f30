#pragma once

#include "dsp/Reglages.h"
#include "editor/Bandes.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The screen's axes (20 Hz..20 kHz logarithmic across, ±18 dB 14 pixels from the edges), the response
// curve and the handles' places.
namespace vexalune
{
float xDeFrequence (double hertz, float largeur);
// The frequency under a column: 20 × 1000^t, t = x / max (width, 1) within 0..1.
float frequenceDeX (float x, int largeur);
float yDeGain (double db, float hauteur);
double gainDeY (float y, float hauteur);

// The curve's row at x = 0, 2, 4... up to the width, the gain clamped to ±20 dB; empty for a negative width.
std::vector<float> rangeesCourbe (const ReglagesEQ& reglages, double frequenceEchantillonnage, int largeur,
                                  int hauteur);
// Those rows joined: one point every 2 pixels.
juce::Path cheminCourbe (const std::vector<float>& rangees);
juce::Path courbeReponse (const ReglagesEQ& reglages, double frequenceEchantillonnage, int largeur, int hauteur);

// A band's handle: at its frequency (kept 14 pixels inside the edges) and its gain, or on 0 dB without one.
juce::Point<float> positionPoignee (const juce::AudioProcessorValueTreeState& arbre, const DescripteurBande& bande,
                                    float largeur, float hauteur);

// The band whose handle lies under a point: of the discs that hold it, the one drawn on top (the later
// row); else the nearest handle within 16 pixels (the later row on a tie); else -1. The selected band's
// disc is 24 pixels wide, the others 20.
int bandeSousPoint (const juce::AudioProcessorValueTreeState& arbre, juce::Point<float> point, float largeur,
                    float hauteur, int bandeChoisie);

// A drag: the band's frequency and gain at the grab, moved by the pointer's movement since then along the
// screen's scales. No movement along an axis leaves that value as it was; the gain goes by 0.1 dB within
// ±15 dB, the frequency stays within 20 Hz..20 kHz (the caller holds it to its parameter's range).
float frequenceGlissee (float frequenceDepart, float dx, int largeur);
float gainGlisse (float gainDepart, float dy, float hauteur);
} // namespace vexalune
