#pragma once
// Generated captures for the automatic-setting tests, as the juce::AudioBuffer the analysis receives: tones,
// noise, level steps and kick-like loops, built on the analyser tests' signals where they exist.

#include "analyse/Signaux.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <vector>

namespace essai
{
// The first `canaux` (1 or 2) channels of a stereo signal.
inline juce::AudioBuffer<float> tampon (const Stereo& s, int canaux)
{
    juce::AudioBuffer<float> b (canaux, (int) s.taille());
    b.copyFrom (0, 0, s.g.data(), (int) s.taille());
    if (canaux > 1)
        b.copyFrom (1, 0, s.d.data(), (int) s.taille());
    return b;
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
    return generer (canaux, longueur,
                    [=] (int i) { return a * std::sin (2.0 * juce::MathConstants<double>::pi * f * i / fs); });
}

// A continuous sine whose peak level steps through (dBFS, samples) pairs; -inf for silence.
inline juce::AudioBuffer<float> sinusParPaliers (double fs, double f,
                                                 const std::vector<std::pair<double, int>>& paliers, int canaux = 2)
{
    std::vector<Segment> segments;
    for (const auto& [db, n] : paliers)
        segments.push_back ({ db, n / fs });
    return tampon (sinusSegments (fs, f, segments, 0), canaux);
}

// White Gaussian noise of the given RMS in dBFS, independent per channel.
inline juce::AudioBuffer<float> bruitBlanc (double dbfs, int longueur, int canaux = 2, unsigned graine = 7)
{
    return tampon (bruit (48000.0, false, { { dbfs, 0.0 } }, (size_t) longueur, 0.0, graine), canaux);
}

// a + b, sample by sample, over the shorter length and channel count.
inline juce::AudioBuffer<float> somme (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> r (a);
    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        r.addFrom (c, 0, b, c, 0, std::min (a.getNumSamples(), b.getNumSamples()));
    return r;
}

// Kick-like loop: at every beat a sine gliding from 150 Hz down to 50 Hz under a 90 ms decay, with a short
// click on top; silence between hits. Peak about `crete` dBFS.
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
                        const double phase = 2.0 * juce::MathConstants<double>::pi
                                             * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
                        const double corps = std::exp (-t / 0.09) * std::sin (phase);
                        const double clic = t < 0.002 ? 0.3 * (1.0 - t / 0.002) : 0.0;
                        return a * (corps + clic) / 1.3;
                    });
}
} // namespace essai
