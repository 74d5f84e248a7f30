#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// RMS of each channel over consecutive windows of a fixed length from a given sample on: the quietest and
// the loudest window, to see whether a level held while something moved.
namespace hote
{
class Fenetres
{
public:
    static constexpr int canauxMax = 8;

    // longueur 0 turns the readout off.
    void preparer (int longueur, juce::int64 debut);
    bool actives() const { return longueur > 0; }
    // Any one thread at a time; never allocates. position: the block's first sample since the start.
    void ajouter (const juce::AudioBuffer<float>& tampon, int canaux, juce::int64 position, int n);
    // "40 de 480 echantillons | canal 0 efficace min -15.06 max -15.04 dBFS | ..."
    juce::String texte() const;

private:
    int longueur = 0;
    juce::int64 debut = 0;
    int rempli = 0, completes = 0, canauxVus = 0;
    std::array<double, canauxMax> sommes {}, minimums {}, maximums {};
};
} // namespace hote
