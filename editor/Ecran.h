#pragma once

#include "dsp/Reglages.h"
#include "editor/Palette.h"
#include "editor/VexaluneEditor.h"

#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <vector>

// The editor's screen: live spectrum, EQ curve, draggable band handles and the status line.
// Message thread only.
class VexaluneEditor::Ecran : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Ecran (VexaluneProcessor& processeur);
    ~Ecran() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& molette) override;
    void paint (juce::Graphics& g) override;

    // One update of the spectrum from the processor's FIFO; the editor's timer calls it every tick.
    void majSpectre();

    // The response of a setting across the screen's width.
    juce::Path courbeReponse (const vexalune::ReglagesEQ& reglages, double frequenceEchantillonnage) const;
    // The band whose handle lies under a point, or -1.
    int bandeSous (juce::Point<float> point) const;

    std::function<void (int)> onChoixBande;
    int bandeChoisie = 2;
    VexaluneProcessor& processeur;
    juce::dsp::FFT fft;
    std::vector<float> fenetre;
    std::vector<float> tamponFft;
    std::vector<float> spectreAffiche;
    std::vector<float> spectreNeuf;
    int dernierIndex = -1;
    int ticksInchanges = 0;
    int bandeTiree = -1;

private:
    double frequenceAffichee() const;
    void dessinerGrille (juce::Graphics& g, const vexalune::Palette& p) const;
    void dessinerCourbes (juce::Graphics& g, const vexalune::Palette& p) const;
    void dessinerPoignees (juce::Graphics& g, const vexalune::Palette& p) const;
    void dessinerStatut (juce::Graphics& g, const vexalune::Palette& p) const;

    JUCE_DECLARE_NON_COPYABLE (Ecran)
};
