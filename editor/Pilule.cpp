/*
 * Paints the pill toggle and turns mouse events into its hover look and click action. The
 * component sets survol from enter and exit events and repaints on each change. It then hands its
 * state to dessinerPilule along with the shared palette. The owner sets actif, texte and onClic.
 */
#include "editor/Pilule.h"

#include "editor/Polices.h"

namespace vexalune
{
namespace
{
const juce::Colour orange { 0xffea580c };
const juce::Colour orangeFonce { 0xff7c2d12 };
} // namespace

void dessinerPilule (juce::Graphics& g, int largeur, int hauteur, const Palette& p, bool actif, bool survol,
                     const juce::String& texte)
{
    // One pixel less each way plus the 0.5 offset puts the 1-pixel outline on pixel centres inside
    // the bounds; jmax keeps a zero-sized pill from going negative.
    const float w = (float) juce::jmax (largeur - 1, 0), h = (float) juce::jmax (hauteur - 1, 0);
    const juce::Rectangle<float> forme (0.5f, 0.5f, w, h);
    // A corner of half the height makes both ends fully round.
    const float coin = h / 2.0f;

    if (actif)
    {
        g.setGradientFill (juce::ColourGradient (orange, 0.5f, 0.0f, orangeFonce, w + 0.5f, 0.0f, false));
        g.fillRoundedRectangle (forme, coin);
        g.setColour (avecAlpha (juce::Colours::white, survol ? 0.45f : 0.25f));
        g.drawRoundedRectangle (forme, coin, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (policeSans (13.0f, juce::Font::bold));
    }
    else
    {
        g.setColour (p[survol ? CouleurPalette::survol : CouleurPalette::panneau]);
        g.fillRoundedRectangle (forme, coin);
        g.setColour (p[survol ? CouleurPalette::accent : CouleurPalette::bordure]);
        g.drawRoundedRectangle (forme, coin, 1.0f);
        g.setColour (p[survol ? CouleurPalette::textePrincipal : CouleurPalette::texteSecondaire]);
        g.setFont (policeSans (12.5f, juce::Font::bold));
    }
    g.drawText (texte, 0, 0, largeur, hauteur, juce::Justification::centred, true);
}
} // namespace vexalune

VexaluneEditor::Pilule::Pilule (juce::String t) : texte (std::move (t))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

VexaluneEditor::Pilule::~Pilule() = default;

void VexaluneEditor::Pilule::mouseEnter (const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void VexaluneEditor::Pilule::mouseExit (const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void VexaluneEditor::Pilule::mouseUp (const juce::MouseEvent& e)
{
    // Fires only when the button is released inside the pill, so dragging off cancels the click;
    // nothing happens without onClic.
    if (getLocalBounds().contains (e.getPosition()) && onClic)
        onClic();
}

void VexaluneEditor::Pilule::paint (juce::Graphics& g)
{
    vexalune::dessinerPilule (g, getWidth(), getHeight(), *vexalune::palette, actif, survol, texte);
}
