/*
 * These helpers build stereo test signals from a list of level and duration segments, as a sine or
 * as seeded noise, and feed them to MesurePiste. Each segment's length is seconds times the rate,
 * rounded to whole samples. A supplement of extra samples continues the last level past the
 * segments, so the signal can run beyond the last block end. Band-limiting is a direct convolution
 * with a normalised Blackman-windowed sinc.
 */
#pragma once
// Test signals for the analyser tests: tones, noise, a reference low-pass, chunked feeding.

#include "analyse/MesurePiste.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace essai
{
// The two channel buffers. Every builder here gives them the same length, and taille reads only g.
struct Stereo
{
    std::vector<float> g, d;
    size_t taille() const { return g.size(); }
};

// Converts dBFS to linear amplitude: -20 gives 0.1, 0 gives 1.
inline double amplitude (double dbfs)
{
    return std::pow (10.0, dbfs / 20.0);
}

// A level and a duration; a level of minus infinity is silence.
struct Segment
{
    double dbfs;
    double secondes;
};

// Continuous-phase sine whose peak amplitude follows the segments, identical on both channels.
inline Stereo sinusSegments (double fs, double frequence, const std::vector<Segment>& segments, size_t supplement)
{
    Stereo s;
    // n runs across all segments, so the sine's phase continues through level changes instead of
    // restarting at each segment.
    size_t n = 0;
    for (const auto& seg : segments)
    {
        const auto longueur = (size_t) std::llround (seg.secondes * fs);
        const double a = std::isinf (seg.dbfs) ? 0.0 : amplitude (seg.dbfs);
        for (size_t i = 0; i < longueur; ++i, ++n)
            s.g.push_back (
                (float) (a * std::sin (2.0 * juce::MathConstants<double>::pi * frequence * (double) n / fs)));
    }
    // The supplement keeps the last segment's amplitude. It is silent when there are no segments
    // or the last one is minus infinity.
    const double a = segments.empty() || std::isinf (segments.back().dbfs) ? 0.0 : amplitude (segments.back().dbfs);
    for (size_t i = 0; i < supplement; ++i, ++n)
        s.g.push_back ((float) (a * std::sin (2.0 * juce::MathConstants<double>::pi * frequence * (double) n / fs)));
    s.d = s.g;
    return s;
}

// Windowed-sinc (Blackman) low-pass, odd length, unity gain at 0 Hz.
inline std::vector<double> passeBas (double coupure, double fs, int prises)
{
    std::vector<double> h ((size_t) prises);
    const int m = prises - 1;
    double somme = 0.0;
    for (int i = 0; i < prises; ++i)
    {
        // t is centred on the middle tap. With an odd tap count the centre falls on t = 0, where
        // the sinc's limit 2 * coupure / fs replaces a division by zero.
        const double t = i - m / 2.0;
        const double ideal = t == 0.0 ? 2.0 * coupure / fs
                                      : std::sin (2.0 * juce::MathConstants<double>::pi * coupure / fs * t)
                                            / (juce::MathConstants<double>::pi * t);
        const double w = 0.42 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / m)
                         + 0.08 * std::cos (4.0 * juce::MathConstants<double>::pi * i / m);
        h[(size_t) i] = ideal * w;
        somme += h[(size_t) i];
    }
    // Dividing by the tap sum makes the taps add up to exactly 1, which gives unity gain at 0 Hz.
    for (auto& v : h)
        v /= somme;
    return h;
}

inline std::vector<float> filtrer (const std::vector<double>& x, const std::vector<double>& h)
{
    // Causal convolution that keeps the input length. The first taps-1 outputs see only part of
    // the history, and the output lags by (taps-1)/2 samples (127 for 255 taps).
    std::vector<double> acc (x.size(), 0.0);
    for (size_t k = 0; k < h.size() && k < x.size(); ++k)
        for (size_t n = k; n < x.size(); ++n)
            acc[n] += h[k] * x[n - k];
    return std::vector<float> (acc.begin(), acc.end());
}

// Independent white or pink (Kellet's filter) noise per channel, scaled to an RMS in dBFS per segment,
// optionally band-limited by a low-pass at `coupure` Hz.
inline Stereo bruit (double fs, bool rose, const std::vector<Segment>& segments, size_t supplement, double coupure,
                     unsigned graine)
{
    // The full length, supplement included, is summed first so each channel is generated as one
    // buffer.
    size_t total = supplement;
    for (const auto& seg : segments)
        total += (size_t) std::llround (seg.secondes * fs);

    Stereo s;
    std::mt19937 gen (graine);
    std::normal_distribution<double> normale (0.0, 1.0);
    const auto h = coupure > 0.0 ? passeBas (coupure, fs, 255) : std::vector<double> {};
    // Both channels draw in turn from one generator, so they differ from each other but repeat
    // exactly for the same seed.
    for (auto* canal : { &s.g, &s.d })
    {
        std::vector<double> x (total);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (auto& v : x)
        {
            const double w = normale (gen);
            if (! rose)
            {
                v = w;
                continue;
            }
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
            b6 = w * 0.115926;
        }
        double puissance = 0.0;
        for (const double v : x)
            puissance += v * v;
        // The RMS is taken over the whole buffer, and each segment's gain is its target amplitude
        // over that RMS. Levels are therefore set in ratio to the whole noise's level, not
        // measured per segment.
        const double rms = std::sqrt (puissance / (double) x.size());

        size_t n = 0;
        double gain = 0.0;
        for (const auto& seg : segments)
        {
            gain = std::isinf (seg.dbfs) ? 0.0 : amplitude (seg.dbfs) / rms;
            const auto longueur = (size_t) std::llround (seg.secondes * fs);
            for (size_t i = 0; i < longueur; ++i, ++n)
                x[n] *= gain;
        }
        // Samples past the segments keep the last segment's gain.
        for (; n < total; ++n)
            x[n] *= gain;

        if (h.empty())
            canal->assign (x.begin(), x.end());
        else
            *canal = filtrer (x, h);
    }
    return s;
}

// Feeds the analyser in chunks as the measuring thread does.
inline void ajouter (vexalune::MesurePiste& m, const Stereo& s, size_t debut, size_t fin, bool stereo = true,
                     int morceau = 4096)
{
    // Feeds chunks of morceau samples, with a shorter last one: 10000 samples go in as 4096, 4096
    // and 1808. A null second pointer sends mono.
    for (size_t i = debut; i < fin; i += (size_t) morceau)
    {
        const int n = (int) std::min ((size_t) morceau, fin - i);
        m.ajouter (s.g.data() + i, stereo ? s.d.data() + i : nullptr, n);
    }
}

inline void ajouter (vexalune::MesurePiste& m, const Stereo& s, bool stereo = true)
{
    ajouter (m, s, 0, s.taille(), stereo);
}
} // namespace essai
