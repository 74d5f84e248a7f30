/*
 * Draws and drives the button of the processor's automatic setting (autoReglage). Free functions
 * turn the setting's state and capture count into a label, a progress share and a painted pill.
 * The component reads the setting's atomics through actualiser and repaints only when what it
 * shows has moved. A click inside it points the setting at the parameter tree, then calls lancer,
 * arreter or restaurer depending on the state.
 */
#include "editor/BoutonAuto.h"

#include "editor/Polices.h"
#include "plugin/VexaluneProcessor.h"

#include <cmath>

namespace vexalune
{
namespace
{
using morvell::autoreglage::EtatAuto;

const juce::Colour orange { 0xffea580c };
const juce::Colour orangeFonce { 0xff7c2d12 };

// True while the setting is listening or computing, the two states that draw a progress fill.
bool occupe (int etat)
{
    return etat == (int) EtatAuto::ecoute || etat == (int) EtatAuto::calcul;
}
} // namespace

float progressionAuto (int captures, int capacite)
{
    // No clamp here, since the drawing clamps to 0..1. Example: 3 captures of 12 give 0.25.
    return capacite > 0 ? (float) captures / (float) capacite : 0.0f;
}

juce::String texteAuto (int etat, int captures, int capacite)
{
    const auto calcul = juce::String::fromUTF8 ("CALCUL…");
    switch (etat)
    {
        case (int) EtatAuto::calcul: return calcul;
        case (int) EtatAuto::ecoute:
        {
            // The remaining share of a 6-second scale, rounded up: 3 of 12 captures leave 0.75 × 6
            // = 4.5, shown as 5 s. A full capture gives 0 and the computing text.
            const auto secondes = (int) std::ceil ((1.0f - progressionAuto (captures, capacite)) * 6.0f);
            if (secondes <= 0)
                return calcul;
            // This is checked after the countdown, so with no capacity (progress 0, 6 s) and no
            // captures the button asks for playback to start.
            if (captures <= 0)
                return juce::String::fromUTF8 ("LANCE LA LECTURE…");
            return juce::String::fromUTF8 ("ÉCOUTE… ") + juce::String (secondes) + " s";
        }
        case (int) EtatAuto::applique: return "ANNULER L'AUTO";
        default: return "AUTO";
    }
}

void dessinerBoutonAuto (juce::Graphics& g, int largeur, int hauteur, const Palette& p, int etat, float progression,
                         bool survol, const juce::String& texte)
{
    // The shape is one pixel smaller than the component and offset by half a pixel, so the 1-pixel
    // outline lies on pixel centres. A radius of half the height makes fully rounded ends.
    const float w = (float) juce::jmax (largeur - 1, 0), h = (float) juce::jmax (hauteur - 1, 0);
    const juce::Rectangle<float> forme (0.5f, 0.5f, w, h);
    const float coin = h / 2.0f;

    if (etat == (int) EtatAuto::applique)
    {
        g.setGradientFill (juce::ColourGradient (orange, 0.5f, 0.0f, orangeFonce, w + 0.5f, 0.0f, false));
        g.fillRoundedRectangle (forme, coin);
        g.setColour (avecAlpha (juce::Colours::white, survol ? 0.5f : 0.3f));
        g.drawRoundedRectangle (forme, coin, 1.0f);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (p[survol ? CouleurPalette::survol : CouleurPalette::panneau]);
        g.fillRoundedRectangle (forme, coin);
        if (occupe (etat))
        {
            // Computing fills the whole width; listening fills its progress share from the left.
            const float part = etat == (int) EtatAuto::calcul ? 1.0f : juce::jlimit (0.0f, 1.0f, progression);
            juce::Path contour;
            contour.addRoundedRectangle (forme, coin);
            // Clipping to the rounded outline keeps the square fills inside the corners, and the
            // saved state drops that clip before the outline is stroked.
            const juce::Graphics::ScopedSaveState etatGraphique (g);
            g.reduceClipRegion (contour);
            g.setColour (avecAlpha (p[CouleurPalette::accent], 0.22f));
            g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w * part, 0.0f), h));
            g.setColour (orange);
            g.fillRect (juce::Rectangle<float> (0.5f, h - 2.5f, w * part, 3.0f));
        }
        g.setColour (p[occupe (etat) || survol ? CouleurPalette::accentVif : CouleurPalette::accent]);
        g.drawRoundedRectangle (forme, coin, 1.4f);
        g.setColour (p[CouleurPalette::accentVif]);
    }

    g.setFont (policeSans (12.5f, juce::Font::bold, 0.06f));
    // The text is inset 10 pixels on each side, kept to one line and squeezed horizontally to no
    // less than 80% of its width.
    g.drawFittedText (texte, 10, 0, juce::jmax (largeur - 20, 0), juce::jmax (hauteur, 0), juce::Justification::centred,
                      1, 0.8f);
}
} // namespace vexalune

VexaluneEditor::BoutonAuto::BoutonAuto (VexaluneProcessor& p) : processeur (p) {}

VexaluneEditor::BoutonAuto::~BoutonAuto() = default;

void VexaluneEditor::BoutonAuto::mouseEnter (const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void VexaluneEditor::BoutonAuto::mouseExit (const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void VexaluneEditor::BoutonAuto::actualiser()
{
    auto& a = processeur.autoReglage;
    const int etat = a.etat.load();
    const int captures = a.captures.load();
    const int capacite = a.capacite.load();
    const auto nouveauTexte = vexalune::texteAuto (etat, captures, capacite);
    const float progression = vexalune::progressionAuto (captures, capacite);
    // derniereProgression starts at -1, so the first call always repaints. After that, a change in
    // progress alone that is under 0.005 is ignored.
    if (nouveauTexte != texte || etat != dernierEtat || std::abs (progression - derniereProgression) >= 0.005f)
    {
        texte = nouveauTexte;
        dernierEtat = etat;
        derniereProgression = progression;
        repaint();
    }
}

void VexaluneEditor::BoutonAuto::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the button, after dragging off it, does nothing.
    if (! getLocalBounds().contains (e.getPosition()))
        return;

    auto& a = processeur.autoReglage;
    // The tree is set on every click, before any of the calls below.
    a.arbre = &processeur.apvts;
    switch (a.etat.load())
    {
        case (int) morvell::autoreglage::EtatAuto::repos:
        case (int) morvell::autoreglage::EtatAuto::echec: a.lancer(); break;
        case (int) morvell::autoreglage::EtatAuto::ecoute: a.arreter(); break;
        case (int) morvell::autoreglage::EtatAuto::applique: a.restaurer(); break;
        // Computing, or any other state, ignores the click.
        default: break;
    }
    actualiser();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VexaluneEditor::BoutonAuto::paint (juce::Graphics& g)
{
    auto& a = processeur.autoReglage;
    const int etat = a.etat.load();
    const int captures = a.captures.load();
    const int capacite = a.capacite.load();
    // Reads the atomics afresh rather than the cached texte, so each paint shows the current
    // state.
    vexalune::dessinerBoutonAuto (g, getWidth(), getHeight(), *vexalune::palette, etat,
                                  vexalune::progressionAuto (captures, capacite), survol,
                                  vexalune::texteAuto (etat, captures, capacite));
}
