/*
 * Rotary knob component. It shows a caption above a slider and the attached parameter's value text
 * below it, drawn by shared helpers with the palette and fonts. attacher binds the slider to a
 * parameter of the processor's tree by ID. It can be called again to rebind, and a null or unknown
 * ID leaves the knob caption-only.
 */
#include "editor/Bouton.h"

#include "editor/DessinBouton.h"
#include "editor/Polices.h"
#include "plugin/VexaluneProcessor.h"

namespace vexalune
{
juce::String texteValeurParametre (const juce::AudioProcessorParameter& parametre)
{
    // Decimal point shown as a comma; the parameter's unit label, if any, follows after a space.
    auto texte = parametre.getCurrentValueAsText().replace (".", ",");
    const auto unite = parametre.getLabel();
    if (unite.isNotEmpty())
        texte << " " << unite;
    return texte;
}

void dessinerTextesBouton (juce::Graphics& g, int largeur, int hauteur, const Palette& p, const juce::String& legende,
                           const juce::String& valeur, bool avecValeur)
{
    // Caption and value each get a strip of at most 16 px, at the top and bottom.
    const int bande = juce::jmin (hauteur, 16);
    g.setColour (p[CouleurPalette::texteSecondaire]);
    g.setFont (policeSans (11.5f, juce::Font::bold, 0.1f));
    g.drawText (legende, 0, 0, largeur, bande, juce::Justification::centred, true);
    if (! avecValeur)
        return;
    g.setColour (p[CouleurPalette::accentVif]);
    g.setFont (policeDe (12.0f, juce::Font::bold));
    g.drawText (valeur, 0, hauteur - bande, largeur, bande, juce::Justification::centred, true);
}
} // namespace vexalune

VexaluneEditor::Bouton::Bouton (VexaluneProcessor& p, const char* texte)
    : processeur (p), legende (texte != nullptr ? juce::String::fromUTF8 (texte) : juce::String())
{
    curseur.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The knob sweeps from 1.25π to 2.75π, a 270° arc, and stops at its ends instead of wrapping.
    curseur.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    curseur.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    curseur.setLookAndFeel (&vexalune::dessinBouton());
    curseur.setMouseDragSensitivity (240);
    // Each value change repaints, so the value text follows the slider.
    curseur.onValueChange = [this] { rafraichir(); };
    addAndMakeVisible (curseur);
}

VexaluneEditor::Bouton::~Bouton()
{
    // The attachment is dropped before the look-and-feel is cleared, so it stops driving the
    // slider first.
    attache.reset();
    curseur.setLookAndFeel (nullptr);
}

void VexaluneEditor::Bouton::resized()
{
    // Leaves 18 px above and below the slider for the two 16 px text strips.
    curseur.setBounds (0, 18, getWidth(), juce::jmax (0, getHeight() - 36));
}

juce::String VexaluneEditor::Bouton::texteValeur() const
{
    if (idParametre == nullptr)
        return {};
    if (auto* p = processeur.apvts.getParameter (idParametre))
        return vexalune::texteValeurParametre (*p);
    return {};
}

void VexaluneEditor::Bouton::paint (juce::Graphics& g)
{
    vexalune::dessinerTextesBouton (g, getWidth(), getHeight(), *vexalune::palette, legende, texteValeur(),
                                    idParametre != nullptr);
}

void VexaluneEditor::Bouton::attacher (const char* id)
{
    attache.reset();
    // The old attachment is released first, so no parameter drives the slider while it is rebound.
    idParametre = id;
    if (id == nullptr)
        return;
    auto* parametre = processeur.apvts.getParameter (id);
    if (parametre == nullptr)
    {
        // An unknown ID is treated like null, so paint shows no value text.
        idParametre = nullptr;
        return;
    }
    const auto& gamme = parametre->getNormalisableRange();
    // The normalised default is clamped to 0..1, converted to real units and snapped, giving the
    // value a double-click returns to.
    const float defaut = juce::jlimit (0.0f, 1.0f, parametre->getDefaultValue());
    curseur.setDoubleClickReturnValue (true, gamme.snapToLegalValue (gamme.convertFrom0to1 (defaut)));
    attache = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processeur.apvts, id, curseur);
    repaint();
}

void VexaluneEditor::Bouton::rafraichir()
{
    repaint();
}
