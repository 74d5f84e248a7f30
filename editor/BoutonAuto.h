#pragma once

#include "editor/Palette.h"
#include "editor/VexaluneEditor.h"

namespace vexalune
{
// Share of the capture filled so far; 0 while the capture has no room.
float progressionAuto (int captures, int capacite);

// What the button reads for a state of the automatic setting and its listening progress.
juce::String texteAuto (int etat, int captures, int capacite);

void dessinerBoutonAuto (juce::Graphics& g, int largeur, int hauteur, const Palette& p, int etat, float progression,
                         bool survol, const juce::String& texte);
} // namespace vexalune

// The automatic setting's button: shows its state and progress, and starts, stops or undoes it.
// Message thread only.
class VexaluneEditor::BoutonAuto : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit BoutonAuto (VexaluneProcessor& processeur);
    ~BoutonAuto() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Reads the automatic setting again and repaints when what is shown has changed.
    void actualiser();

    VexaluneProcessor& processeur;
    bool survol = false;
    juce::String texte;
    int dernierEtat = 0;
    float derniereProgression = -1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (BoutonAuto)
};
