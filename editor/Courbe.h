#pragma once

#include "dsp/Reglages.h"
#include "editor/Bandes.h"

#include <juce_graphics/juce_graphics.h>

// The screen's axes (20 Hz..20 kHz logarithmic across, ±18 dB 14 pixels from the edges), the response
// curve and the handles' places.
namespace vexalune
{
float xDeFrequence (double hertz, float largeur);
// The frequency under a column: 20 × 1000^t, t = x / max (width, 1) within 0..1.
float frequenceDeX (float x, int largeur);
float yDeGain (double db, float hauteur);
double gainDeY (float y, float hauteur);

// One point every 2 pixels from x 0 to the width, the gain clamped to ±20 dB; empty for a negative width.
juce::Path courbeReponse (const ReglagesEQ& reglages, double frequenceEchantillonnage, int largeur, int hauteur);

// A band's handle: at its frequency (kept 14 pixels inside the edges) and its gain, or on 0 dB without one.
juce::Point<float> positionPoignee (const juce::AudioProcessorValueTreeState& arbre, const DescripteurBande& bande,
                                    float largeur, float hauteur);

// The band whose handle is nearest a point within 16 pixels (the lower row on a tie), or -1.
int bandeSousPoint (const juce::AudioProcessorValueTreeState& arbre, juce::Point<float> point, float largeur,
                    float hauteur);
} // namespace vexalune
