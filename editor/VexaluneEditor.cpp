#include "editor/VexaluneEditor.h"

#include "plugin/VexaluneProcessor.h"

VexaluneEditor::VexaluneEditor (VexaluneProcessor& p) : juce::AudioProcessorEditor (p), processeur (p)
{
    setSize (1040, 776);
}

void VexaluneEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
}
