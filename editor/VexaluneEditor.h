#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VexaluneProcessor;

// The plug-in's window.
class VexaluneEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    class Ecran;
    class Bouton;
    class Pilule;
    class VuReduction;
    class BoutonAuto;
};
