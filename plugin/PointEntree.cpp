#include "plugin/VexaluneProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VexaluneProcessor();
}
