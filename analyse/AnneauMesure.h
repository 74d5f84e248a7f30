#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vexalune
{
// Audio thread to measuring thread: processed output, one writer, one reader.
struct AnneauMesure
{
    static constexpr int capacite = 131072;
    juce::AbstractFifo fifo { capacite };
    std::vector<float> gauche, droite;
};
} // namespace vexalune
