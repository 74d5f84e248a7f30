#include "Memoire.h"

namespace hote
{
juce::int64 memoireResidenteKo()
{
    juce::StringArray lignes;
    juce::File ("/proc/self/status").readLines (lignes);
    for (const auto& l : lignes)
        if (l.startsWith ("VmRSS:"))
            return l.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}
} // namespace hote
