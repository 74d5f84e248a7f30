// libFuzzer's entry: the target chosen by VEXALUNE_FUZZ_CIBLE (fuzz/CMakeLists.txt).
#include "fuzz/Cibles.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // This thread is JUCE's message thread: the parameter trees start timers.
    juce::MessageManager::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* donnees, size_t taille)
{
    return vexalune::fuzz::VEXALUNE_FUZZ_CIBLE (donnees, taille);
}
