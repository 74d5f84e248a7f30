#pragma once

#include "editor/Palette.h"
#include "editor/VexaluneEditor.h"

#include <functional>

namespace vexalune
{
// The pill of a width and height: active (orange), or idle, lit under the mouse.
void dessinerPilule (juce::Graphics& g, int largeur, int hauteur, const Palette& p, bool actif, bool survol,
                     const juce::String& texte);
} // namespace vexalune

// A pill-shaped toggle; its owner sets actif and texte and gives the click's action. Message thread only.
class VexaluneEditor::Pilule : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Pilule (juce::String texte);
    ~Pilule() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClic;
    bool actif = false;
    juce::String texte;
    bool survol = false;

private:
    JUCE_DECLARE_NON_COPYABLE (Pilule)
};
