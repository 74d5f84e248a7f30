#pragma once

#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vexalune
{
// A knob face: centre, radius, the value's angle and the angle its arc starts from (JUCE's convention:
// radians, clockwise from twelve o'clock).
struct GeometrieBouton
{
    float cx = 0.0f, cy = 0.0f, r = 0.0f;
    float a = 0.0f, a0 = 0.0f;
};

// Proportion of the sweep where the value 0 lies on a range that spans 0; 0 (the start) otherwise.
double proportionOrigine (juce::Slider& curseur);

GeometrieBouton geometrieBouton (juce::Rectangle<float> boite, float position, float debut, float fin, double origine);

// Track, value arc, body and pointer.
void dessinerFaceBouton (juce::Graphics& g, const GeometrieBouton& geo, float debut, float fin, const Palette& p);

// The knobs' shared look; only rotary sliders are drawn differently.
class DessinBouton : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float debut,
                           float fin, juce::Slider& curseur) override;
};

// Built on first use: a look made during static initialisation reads JUCE colours not yet made.
DessinBouton& dessinBouton();
} // namespace vexalune
