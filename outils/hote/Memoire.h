#pragma once

#include <juce_core/juce_core.h>

namespace hote
{
// The process's resident memory (VmRSS) in KiB; -1 when unknown.
juce::int64 memoireResidenteKo();
} // namespace hote
