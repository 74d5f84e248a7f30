#pragma once

#include "plugin/Reglages.h"

#include <atomic>

// Feed-forward channel compressor that follows the EQ.
namespace vexalune
{
struct StatistiquesReduction
{
    float moyenne = 0.0f;
    float crete = 0.0f;
};

class Compresseur
{
public:
    void preparer (double frequenceEchantillonnage);
    // Audio thread: processes in place; volumeDb refers the threshold to the level before the volume.
    void traiter (float* const* canaux, int nombreCanaux, int nombreEchantillons, const ReglagesComp& reglages,
                  float volumeDb);
    // Gain reduction in dB at the end of the last block, for the editor's meter.
    float lireReduction() const;
    // Measuring thread: reads and resets the statistics.
    StatistiquesReduction releverStatistiques();
};
} // namespace vexalune
