#pragma once

#include "editor/VexaluneEditor.h"

#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <vector>

// The editor's screen: the live spectrum of the output. Message thread only.
class VexaluneEditor::Ecran : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Ecran (VexaluneProcessor& processeur);
    ~Ecran() override;

    void paint (juce::Graphics& g) override;

    // One update of the spectrum from the processor's FIFO; the editor's timer calls it every tick.
    void majSpectre();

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
    JUCE_DECLARE_NON_COPYABLE (Ecran)
};
