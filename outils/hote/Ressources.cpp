#include "Ressources.h"

#include "Messages.h"
#include "ServeurXvfb.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <ctime>
#include <unistd.h>
#endif

namespace hote
{
namespace
{
#if JUCE_LINUX
// The processor time of a clock in milliseconds, or the wall clock where it cannot be read.
double tempsHorlogeMs (clockid_t horloge)
{
    timespec t {};
    if (::clock_gettime (horloge, &t) == 0)
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    return maintenantMs();
}
#endif
} // namespace

double tempsProcesseurDuFilMs()
{
#if JUCE_LINUX
    return tempsHorlogeMs (CLOCK_THREAD_CPUTIME_ID);
#else
    return maintenantMs();
#endif
}

double tempsProcesseurProcessusMs()
{
#if JUCE_LINUX
    return tempsHorlogeMs (CLOCK_PROCESS_CPUTIME_ID);
#else
    return maintenantMs();
#endif
}

double tempsProcesseurDeMs (int processus)
{
#if JUCE_LINUX
    if (processus <= 0)
        return -1.0;
    // "pid (name) state ppid ... utime stime ...": utime and stime are the 12th and 13th fields after the name.
    const auto etat = juce::File ("/proc/" + juce::String (processus) + "/stat").loadFileAsString();
    const auto champs = juce::StringArray::fromTokens (etat.fromLastOccurrenceOf (")", false, false).trim(), false);
    const long tops = ::sysconf (_SC_CLK_TCK);
    if (champs.size() < 13 || tops <= 0)
        return -1.0;
    return (double) (champs[11].getLargeIntValue() + champs[12].getLargeIntValue()) * 1000.0 / (double) tops;
#else
    juce::ignoreUnused (processus);
    return -1.0;
#endif
}

TempsProcesseur lireTempsProcesseur()
{
    return { tempsProcesseurProcessusMs(), tempsProcesseurDeMs (processusAffichage()) };
}

juce::String texteTempsProcesseur (const TempsProcesseur& debut, const TempsProcesseur& fin, double dureeMs)
{
    auto secondes = [] (double ms) { return juce::String (ms / 1000.0, 3) + " s"; };
    const double outil = fin.outilMs - debut.outilMs;
    const bool affichageConnu = debut.affichageMs >= 0.0 && fin.affichageMs >= 0.0;
    const double affichage = affichageConnu ? fin.affichageMs - debut.affichageMs : 0.0;
    return secondes (outil + affichage) + " (outil " + secondes (outil) + ", affichage "
           + (affichageConnu ? secondes (affichage) : juce::String ("inconnu")) + ") en " + secondes (dureeMs);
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
