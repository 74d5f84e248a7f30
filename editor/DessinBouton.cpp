/*
 * Draws the knobs. proportionOrigine finds where the value 0 sits on the sweep, and
 * geometrieBouton turns the slider's box and proportions into a centre, a radius and two angles.
 * dessinerFaceBouton then paints the track, value arc, body and pointer from these, using the
 * current palette.
 */
#include "editor/DessinBouton.h"

#include <algorithm>
#include <cmath>

namespace vexalune
{
double proportionOrigine (juce::Slider& curseur)
{
    // A range of -12..12 on a linear slider gives 0.5, so the value arc grows from the middle of
    // the sweep.
    if (curseur.getMinimum() < 0.0 && curseur.getMaximum() > 0.0)
        return curseur.valueToProportionOfLength (0.0);
    return 0.0;
}

GeometrieBouton geometrieBouton (juce::Rectangle<float> boite, float position, float debut, float fin, double origine)
{
    GeometrieBouton geo;
    // A 6-pixel margin on each side leaves room for the 4-pixel stroke. A 60 × 80 box gives 48 ×
    // 68 and a radius of 24.
    const float w = std::max (boite.getWidth() - 12.0f, 0.0f);
    const float h = std::max (boite.getHeight() - 12.0f, 0.0f);
    geo.cx = boite.getX() + 6.0f + w / 2.0f;
    geo.cy = boite.getY() + 6.0f + h / 2.0f;
    geo.r = std::min (w, h) / 2.0f;
    geo.a = debut + position * (fin - debut);
    geo.a0 = debut + (float) origine * (fin - debut);
    return geo;
}

void dessinerFaceBouton (juce::Graphics& g, const GeometrieBouton& geo, float debut, float fin, const Palette& p)
{
    const juce::PathStrokeType trait (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path piste;
    piste.addCentredArc (geo.cx, geo.cy, geo.r, geo.r, 0.0f, debut, fin, true);
    g.setColour (p[CouleurPalette::pisteBouton]);
    g.strokePath (piste, trait);

    // Equal angles leave the arc empty (a round cap would draw a dot).
    const float de = std::min (geo.a, geo.a0), a = std::max (geo.a, geo.a0);
    if (a > de)
    {
        juce::Path valeur;
        valeur.addCentredArc (geo.cx, geo.cy, geo.r, geo.r, 0.0f, de, a, true);
        g.setColour (p[CouleurPalette::accent]);
        g.strokePath (valeur, trait);
    }

    // The body sits 9 pixels inside the arcs' radius.
    const float rb = geo.r - 9.0f;
    const juce::Rectangle<float> corps (geo.cx - rb, geo.cy - rb, 2.0f * rb, 2.0f * rb);
    g.setGradientFill (juce::ColourGradient (p[CouleurPalette::boutonHaut], geo.cx - rb, geo.cy - rb,
                                             p[CouleurPalette::boutonBas], geo.cx + rb, geo.cy + rb, false));
    g.fillEllipse (corps);
    g.setColour (p[CouleurPalette::contourBouton]);
    g.drawEllipse (corps, 1.0f);

    // Angles run clockwise from twelve o'clock, so x follows the sine and y runs against the
    // cosine. The pointer runs from 35% to 90% of the body's radius.
    const float s = std::sin (geo.a), c = std::cos (geo.a);
    g.setColour (p[CouleurPalette::accentVif]);
    g.drawLine (geo.cx + s * 0.35f * rb, geo.cy - c * 0.35f * rb, geo.cx + s * 0.9f * rb, geo.cy - c * 0.9f * rb, 2.4f);
}

void DessinBouton::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                     float debut, float fin, juce::Slider& curseur)
{
    const auto geo = geometrieBouton (juce::Rectangle<int> (x, y, width, height).toFloat(), position, debut, fin,
                                      proportionOrigine (curseur));
    // The palette is read at each paint, so a theme switch shows on the next repaint.
    dessinerFaceBouton (g, geo, debut, fin, *palette);
}

DessinBouton& dessinBouton()
{
    static DessinBouton look;
    return look;
}
} // namespace vexalune
