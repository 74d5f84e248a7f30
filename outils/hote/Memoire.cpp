#include "Memoire.h"

#if JUCE_LINUX
#include <malloc.h>
#endif

namespace hote
{
juce::int64 memoireResidenteKo()
{
#if JUCE_LINUX
    ::malloc_trim (0);
#endif
    juce::StringArray lignes;
    juce::File ("/proc/self/status").readLines (lignes);
    for (const auto& l : lignes)
        if (l.startsWith ("VmRSS:"))
            return l.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}
} // namespace hote
