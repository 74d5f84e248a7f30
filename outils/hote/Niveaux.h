#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Peak and RMS of each channel over everything that went through.
namespace hote
{
class Niveaux
{
public:
    static constexpr int canauxMax = 8;

    void reinitialiser();
    // Any one thread at a time; never allocates.
    void ajouter (const juce::AudioBuffer<float>& tampon, int canaux, int debut, int n);

    double crete (int canal) const;
    double efficace (int canal) const;
    // "canal 0 crete -12.00 dBFS efficace -15.05 dBFS | canal 1 ..."
    juce::String texte() const;

private:
    std::array<double, canauxMax> cretes {}, sommes {};
    juce::int64 echantillons = 0;
    int canauxVus = 0;
};
} // namespace hote
