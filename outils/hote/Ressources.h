#pragma once

// What a run costs the tool's process, for the checks that a plug-in stays within bounds.
namespace hote
{
// Processor time of the calling thread in milliseconds (wall-clock time where the system does not tell).
double tempsProcesseurDuFilMs();

// Highest resident memory of the process so far in MiB, or a negative value where the system does not tell.
double memoireCreteMo();
} // namespace hote
