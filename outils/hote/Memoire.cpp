#include "Memoire.h"

#include <malloc.h>

namespace hote
{
juce::int64 memoireResidenteKo()
{
    ::malloc_trim (0);
    juce::StringArray lignes;
    juce::File ("/proc/self/status").readLines (lignes);
    for (const auto& l : lignes)
        if (l.startsWith ("VmRSS:"))
            return l.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}
} // namespace hote
