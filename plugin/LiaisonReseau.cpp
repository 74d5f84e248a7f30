// Ties the network member to the parameter tree.
#include "plugin/VexaluneProcessor.h"

void VexaluneProcessor::relierReseau (morvell::reseau::Membre& m, juce::AudioProcessorValueTreeState&)
{
    m.logiciel = juce::PluginHostType().getHostDescription();
    if (! m.isThreadRunning())
        m.startThread (juce::Thread::Priority::low);
}

void VexaluneProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (properties.name.isNotEmpty())
        membre.definirPiste (properties.name);
}
