#pragma once

#include <juce_core/juce_core.h>

// Block sizes: fixed, or drawn at random for every block (seeded, so a run can be repeated).
namespace hote
{
class TaillesBlocs
{
public:
    TaillesBlocs (int minimum, int maximum, juce::int64 graine) : min (minimum), max (maximum), hasard (graine) {}

    int suivante() { return min == max ? min : min + hasard.nextInt (max - min + 1); }

private:
    const int min, max;
    juce::Random hasard;
};
} // namespace hote
