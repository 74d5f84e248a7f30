// Saved state: the parameter tree as single-line XML in JUCE's binary XML block.
#include "plugin/VexaluneProcessor.h"

void VexaluneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto etat = apvts.copyState();
    if (auto xml = etat.createXml())
        copyXmlToBinary (*xml, destData);
}

void VexaluneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}
