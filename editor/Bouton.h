#pragma once

#include "editor/Palette.h"
#include "editor/VexaluneEditor.h"

#include <memory>

namespace vexalune
{
// A parameter's value as a knob shows it: its text with a decimal comma, then a space and its unit.
juce::String texteValeurParametre (const juce::AudioProcessorParameter& parametre);

// Caption on top and value text underneath (the slider draws itself in between).
void dessinerTextesBouton (juce::Graphics& g, int largeur, int hauteur, const Palette& p, const juce::String& legende,
                           const juce::String& valeur, bool avecValeur);
} // namespace vexalune

// A rotary knob bound to one parameter of the processor's tree. Message thread only.
class VexaluneEditor::Bouton : public juce::Component, public juce::SettableTooltipClient
{
public:
    Bouton (VexaluneProcessor& processeur, const char* legende);
    ~Bouton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Binds the knob to the parameter with that ID; a null ID leaves it unbound.
    void attacher (const char* id);
    void rafraichir();

    // The value text drawn under the knob; empty while unbound.
    juce::String texteValeur() const;

    VexaluneProcessor& processeur;
    juce::String legende;
    const char* idParametre = nullptr;
    juce::Slider curseur;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attache;

private:
    JUCE_DECLARE_NON_COPYABLE (Bouton)
};
