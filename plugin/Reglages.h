#pragma once

#include "dsp/Reglages.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

// The binding of the settings records to the parameter tree's raw values.
namespace vexalune
{
// IDs of the 31 raw values behind the records, in the order of VexaluneProcessor::valeursBrutes.
constexpr int nombreValeursBrutes = 31;
extern const std::array<const char*, nombreValeursBrutes> tableIdsParametres;

using ValeursBrutes = std::vector<std::atomic<float>*>;

// Both readers load each raw value once, take no lock and allocate nothing.
ReglagesEQ reglagesEQDepuis (const ValeursBrutes& brutes);
ReglagesComp reglagesCompDepuis (const ValeursBrutes& brutes);
} // namespace vexalune
