#include "Ressources.h"

#include "Messages.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <ctime>
#endif

namespace hote
{
double tempsProcesseurDuFilMs()
{
#if JUCE_LINUX
    timespec t {};
    if (::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
#endif
    return maintenantMs();
}

double memoireCreteMo()
{
    // "VmHWM:    123456 kB"
    const auto etat = juce::File ("/proc/self/status").loadFileAsString();
    const auto ligne = etat.fromFirstOccurrenceOf ("VmHWM:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    if (ligne.trim().isEmpty())
        return -1.0;
    return ligne.trim().getLargeIntValue() / 1024.0;
}
} // namespace hote
