#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
// The process's resident memory (VmRSS) in KiB, once the allocator has given its free pages back to the
// system, so that the figure follows what is still allocated rather than the allocator's reserves;
// -1 when unknown.
juce::int64 memoireResidenteKo();
} // namespace hote
