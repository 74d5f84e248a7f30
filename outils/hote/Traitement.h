#pragma once

#include "Fenetres.h"
#include "Niveaux.h"
#include "TeteLecture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Feeds the source to the plug-in block by block, as a host's audio callback does.
namespace hote
{
class Traitement
{
public:
    // The source loops when `enBoucle`; blocks are at most `blocMax` samples.
    Traitement (juce::AudioPluginInstance& instance, TeteLecture& tete, const juce::AudioBuffer<float>& source,
                int blocMax, bool enBoucle);

    // Processes the next n samples; copies the output into `destination` at the same position when given.
    // Never allocates.
    void traiter (int n, juce::AudioBuffer<float>* destination);

    // Processes an empty block with the transport stopped, as a host does when it stops: the plug-in
    // takes the parameter changes still queued and stops treating itself as playing.
    void arreter();

    juce::int64 echantillonsTraites() const { return fait; }

    // A parameter set before every block, as a host plays automation: normalised values from bas to haut
    // and back along a sine of the sample count.
    struct Automation
    {
        juce::AudioProcessorParameter* parametre = nullptr;
        float bas = 0.0f, haut = 1.0f;
        double radiansParEchantillon = 0.0;
    };
    // Set before the first block.
    std::vector<Automation> automations;

    Niveaux entree, sortie;
    Fenetres fenetres;

private:
    juce::AudioPluginInstance& instance;
    TeteLecture& tete;
    const juce::AudioBuffer<float>& source;
    const bool enBoucle;
    const int canaux;
    juce::AudioBuffer<float> tampon;
    juce::MidiBuffer midi;
    juce::int64 fait = 0;
};
} // namespace hote
