/*
 * Starts the host tool on the bundle through a shell that sends both output streams to a temporary
 * file, then kills it and deletes that file on destruction; attendre polls a condition while
 * running the message loop.
 */
#include "HoteEnFond.h"

#include <juce_events/juce_events.h>

namespace essai
{
HoteEnFond::HoteEnFond (const juce::StringArray& arguments)
{
    sortie = juce::File::createTempFile (".txt");
    juce::StringArray ligne { HOTE_VEXALUNE, BUNDLE_VEXALUNE };
    ligne.addArray (arguments);
    juce::String commande;
    for (const auto& a : ligne)
        commande << " '" << a.replace ("'", "'\\''") << "'";
    // exec makes the tool replace the shell, so kill() reaches the tool itself.
    processus.start (
        juce::StringArray { "/bin/sh", "-c", "exec" + commande + " > '" + sortie.getFullPathName() + "' 2>&1" }, 0);
}

HoteEnFond::~HoteEnFond()
{
    processus.kill();
    sortie.deleteFile();
}

bool attendre (std::function<bool()> condition, double ms)
{
    const auto limite = juce::Time::getMillisecondCounterHiRes() + ms;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > limite)
            return false;
        // Turns of 10 ms let socket callbacks run on this thread while waiting.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace essai
