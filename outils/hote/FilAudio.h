#pragma once

#include "TaillesBlocs.h"
#include "Traitement.h"

#include <juce_core/juce_core.h>

#include <atomic>

// The audio thread of a real-time run: each block is processed when its first sample is due, as an
// audio callback would be, while the message thread goes on with its own work.
namespace hote
{
class FilAudio : public juce::Thread
{
public:
    // Plays `total` samples, then waits for the last one to be due; a negative total plays until stopped.
    FilAudio (Traitement& traitement, TaillesBlocs& tailles, double frequence, juce::int64 total, double debutMs);
    ~FilAudio() override;

    void run() override;

    std::atomic<bool> fini { false };
    std::atomic<int> blocs { 0 }, retards { 0 };

private:
    double instant (juce::int64 echantillon) const;
    void attendre (double echeance);

    Traitement& traitement;
    TaillesBlocs& tailles;
    const double frequence;
    const juce::int64 total;
    const double debut;
};
} // namespace hote
