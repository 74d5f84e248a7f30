#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VexaluneProcessor;

// The plug-in's fixed-size window.
class VexaluneEditor : public juce::AudioProcessorEditor
{
public:
    explicit VexaluneEditor (VexaluneProcessor& p);
    void paint (juce::Graphics& g) override;

    VexaluneProcessor& processeur;
};
