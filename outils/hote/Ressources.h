#pragma once

#include <juce_core/juce_core.h>

// What a run costs the tool's process, for the checks that a plug-in stays within bounds.
namespace hote
{
// Processor time of the calling thread in milliseconds (wall-clock time where the system does not tell).
double tempsProcesseurDuFilMs();

// Processor time of the whole process, every thread, in milliseconds (wall-clock time where the system does
// not tell).
double tempsProcesseurProcessusMs();

// Processor time of another process of this machine (the virtual display), in milliseconds; negative when
// the system does not tell.
double tempsProcesseurDeMs (int processus);

// Processor time of the tool and of the virtual display it started (negative without one), at one moment.
struct TempsProcesseur
{
    double outilMs = 0.0;
    double affichageMs = -1.0;
};
TempsProcesseur lireTempsProcesseur();

// "1.234 s (outil 1.100 s, affichage 0.134 s) en 10.000 s": what was spent between two readings.
juce::String texteTempsProcesseur (const TempsProcesseur& debut, const TempsProcesseur& fin, double dureeMs);

// Highest resident memory of the process so far in MiB, or a negative value where the system does not tell.
double memoireCreteMo();
} // namespace hote
