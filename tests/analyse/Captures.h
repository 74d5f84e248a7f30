#pragma once
// Generated captures for the automatic-setting tests: tones, noise, bursts and kick-like loops as
// juce::AudioBuffer, the form the analysis receives.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace captures
{
constexpr double pi = 3.141592653589793238462643383279502884;

inline double amplitude (double dbfs)
{
    return std::pow (10.0, dbfs / 20.0);
}

// A buffer of `canaux` identical channels whose sample i is f(i).
inline juce::AudioBuffer<float> generer (int canaux, int longueur, const std::function<double (int)>& f)
{
    juce::AudioBuffer<float> b (canaux, longueur);
    for (int i = 0; i < longueur; ++i)
    {
        const auto v = (float) f (i);
        for (int c = 0; c < canaux; ++c)
            b.setSample (c, i, v);
    }
    return b;
}

inline juce::AudioBuffer<float> sinus (double fs, double f, double dbfs, int longueur, int canaux = 2)
{
    const double a = amplitude (dbfs);
    return generer (canaux, longueur, [=] (int i) { return a * std::sin (2.0 * pi * f * i / fs); });
}

// A sine whose level steps through (dBFS, samples) segments; -inf for silence.
inline juce::AudioBuffer<float> sinusParPaliers (double fs, double f,
                                                 const std::vector<std::pair<double, int>>& paliers, int canaux = 2)
{
    std::vector<double> niveaux;
    for (const auto& [db, n] : paliers)
        niveaux.insert (niveaux.end(), (size_t) n, std::isinf (db) ? 0.0 : amplitude (db));
    return generer (canaux, (int) niveaux.size(),
                    [&] (int i) { return niveaux[(size_t) i] * std::sin (2.0 * pi * f * i / fs); });
}

// White Gaussian noise of the given RMS in dBFS, independent per channel.
inline juce::AudioBuffer<float> bruitBlanc (double dbfs, int longueur, int canaux = 2, unsigned graine = 7)
{
    juce::AudioBuffer<float> b (canaux, longueur);
    std::mt19937 gen (graine);
    std::normal_distribution<double> normale (0.0, amplitude (dbfs));
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < longueur; ++i)
            b.setSample (c, i, (float) normale (gen));
    return b;
}

// a + b, sample by sample, over the shorter length and channel count.
inline juce::AudioBuffer<float> somme (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> r (a);
    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        r.addFrom (c, 0, b, c, 0, std::min (a.getNumSamples(), b.getNumSamples()));
    return r;
}

// Kick-like loop: at every beat a sine gliding from 150 Hz down to 50 Hz under a 90 ms decay, with a
// short click on top; silence between hits. Peak about `crete` dBFS.
inline juce::AudioBuffer<float> boucleKick (double fs, double secondes, double bpm = 120.0, double crete = -3.0,
                                            int canaux = 2)
{
    const int longueur = (int) std::lround (secondes * fs);
    const int periode = (int) std::lround (60.0 / bpm * fs);
    const double a = amplitude (crete);
    return generer (canaux, longueur,
                    [=] (int i)
                    {
                        const double t = (double) (i % periode) / fs;
                        const double phase = 2.0 * pi * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
                        const double corps = std::exp (-t / 0.09) * std::sin (phase);
                        const double clic = t < 0.002 ? 0.3 * (1.0 - t / 0.002) : 0.0;
                        return a * (corps + clic) / 1.3;
                    });
}
} // namespace captures
