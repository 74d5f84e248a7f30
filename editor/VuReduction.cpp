/*
 * Draws the compressor's gain-reduction meter. geometrieVu splits the component into three parts:
 * a "GR" caption strip at the top, a value strip at the bottom, and a 12-pixel bar with five scale
 * rows between them. dessinerVuReduction paints from that layout. texteReduction writes the
 * reading with a decimal comma, and prochaineReduction smooths successive readings so the meter
 * rises at once and falls slowly. The component's paint passes its size and reductionDb to these
 * free functions.
 */
#include "editor/VuReduction.h"

#include "editor/Polices.h"

#include <cmath>

namespace vexalune
{
GeometrieVu geometrieVu (int largeur, int hauteur)
{
    GeometrieVu geo;
    geo.legende = juce::jmin (hauteur, 16);
    const int reste = hauteur - geo.legende;
    geo.valeur = juce::jmin (reste, 16);
    // Six pixels of space sit above and below the bar. For example, 80 x 200 gives legende 16,
    // valeur 16 and hb 156, with the bar at (42, 22) and scale rows at 22, 61, 100, 139 and 178.
    const int hb = juce::jmax (reste - 12 - geo.valeur, 0);
    geo.barre = { juce::jmax (largeur, 0) / 2 + 2, geo.legende + 6, 12, hb };
    for (size_t k = 0; k < geo.graduees.size(); ++k)
        geo.graduees[k] = (float) geo.barre.getY() + (float) hb * (float) (5 * k) / 20.0f;
    return geo;
}

juce::String texteReduction (float reductionDb)
{
    // Below 0.05 dB, rounding to one decimal would show "-0,0", so a plain zero is written
    // instead.
    if (reductionDb < 0.05f)
        return "0,0 dB";
    return "-" + juce::String ((double) reductionDb, 1).replace (".", ",") + " dB";
}

float prochaineReduction (float ancienne, float cible)
{
    if (! std::isfinite (cible) || cible < 0.0f)
        cible = 0.0f;
    cible = juce::jmin (cible, 60.0f);
    // Falling from 10 toward a target of 3 gives 9.6, then 9.2, losing 0.4 dB per call until it
    // meets the target.
    return cible >= ancienne ? cible : juce::jmax (ancienne - 0.4f, cible);
}

void dessinerVuReduction (juce::Graphics& g, int largeur, int hauteur, const Palette& p, float reductionDb)
{
    const auto geo = geometrieVu (largeur, hauteur);

    g.setColour (p[CouleurPalette::texteSecondaire]);
    g.setFont (policeSans (11.5f, juce::Font::bold, 0.1f));
    g.drawText ("GR", 0, 0, largeur, geo.legende, juce::Justification::centred, true);

    g.setColour (p[CouleurPalette::accentVif]);
    g.setFont (policeDe (12.0f, juce::Font::bold));
    g.drawText (texteReduction (reductionDb), 0, hauteur - geo.valeur, largeur, geo.valeur,
                juce::Justification::centred, true);

    const auto barre = geo.barre.toFloat();
    g.setColour (p[CouleurPalette::fond]);
    g.fillRoundedRectangle (barre, 3.0f);

    if (reductionDb > 0.01f)
    {
        // The full bar stands for 20 dB and fills from the top down, so 6 dB fills the upper 30%.
        const float f = juce::jlimit (0.0f, 1.0f, reductionDb / 20.0f);
        g.setGradientFill (juce::ColourGradient (p[CouleurPalette::accentVif], 0.0f, barre.getY(),
                                                 juce::Colour (0xffea580c), 0.0f, barre.getBottom(), false));
        g.fillRoundedRectangle (barre.withHeight (barre.getHeight() * f), 3.0f);
    }

    g.setColour (p[CouleurPalette::bordure]);
    g.drawRoundedRectangle (barre, 3.0f, 1.0f);

    g.setFont (policeSans (9.5f, juce::Font::plain));
    for (size_t k = 0; k < geo.graduees.size(); ++k)
    {
        const float ty = geo.graduees[k];
        g.setColour (p[CouleurPalette::bordure]);
        g.drawHorizontalLine ((int) std::floor (ty), barre.getX() - 4.0f, barre.getX() - 1.0f);
        g.setColour (p[CouleurPalette::texteDiscret]);
        g.drawText (juce::String ((int) (5 * k)),
                    juce::Rectangle<float> (barre.getX() - 28.0f, ty - 6.0f, 22.0f, 12.0f),
                    juce::Justification::centredRight, true);
    }
}
} // namespace vexalune

VexaluneEditor::VuReduction::~VuReduction() = default;

void VexaluneEditor::VuReduction::paint (juce::Graphics& g)
{
    // The palette is read at each paint, so the current theme's colours apply on the next repaint.
    vexalune::dessinerVuReduction (g, getWidth(), getHeight(), *vexalune::palette, reductionDb);
}
