#pragma once

#include "plugin/Reglages.h"

// Zero-latency EQ engine: nine state-variable-filter stages and the output volume.
namespace vexalune
{
class Egaliseur
{
public:
    explicit Egaliseur (bool dynamiqueSeuleMode);

    // Not concurrently with traiter.
    void preparer (double frequenceEchantillonnage, int blocMaximum, int nombreCanaux);
    // Audio thread: clears the filter memories; the next block starts at its targets.
    void reinitialiser();
    // Audio thread: processes the block in place. Never allocates.
    void traiter (float* const* canaux, int nombreCanaux, int nombreEchantillons, const ReglagesEQ& reglages);
    // Live gain change of one bell in dB (0 when it is not dynamic).
    double gainDynamique (int cloche) const;

    const bool dynamiqueSeule;
};
} // namespace vexalune
