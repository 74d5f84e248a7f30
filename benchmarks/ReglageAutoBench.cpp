// Cost of one automatic setting, what the user waits for after pressing Auto: reglageAuto on a 6 s stereo
// capture of a voice-like track (noise with a 300 Hz band that bursts), which takes every path: neutral render
// and measurement, spectrum, both band-dynamics passes, the render through the new EQ and the threshold search.
// "simulations" is the number of compressor runs per analysis.
#include "analyse/ReglageAuto.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
juce::AudioBuffer<float> captureVoix (double fs)
{
    const int n = (int) std::lround (6.0 * fs);
    const int rafale = (int) std::lround (0.021 * fs) * 20;
    juce::AudioBuffer<float> b (2, n);
    std::mt19937 gen (3);
    std::normal_distribution<float> bruit (0.0f, 0.01f);
    for (int i = 0; i < n; ++i)
    {
        const double a = (i % rafale) < rafale * 3 / 10 ? 0.3 : 0.02;
        const auto ton = (float) (a * std::sin (juce::MathConstants<double>::twoPi * 300.0 * i / fs));
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, ton + bruit (gen));
    }
    return b;
}

void reglageAutoSixSecondes (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const auto capture = captureVoix (fs);
    int simulations = 0;
    const morvell::autoreglage::SimulationComp compter = [&simulations] (const juce::AudioBuffer<float>& source,
                                                                         juce::AudioBuffer<float>& scratch, double f,
                                                                         const vexalune::ReglagesComp& rc)
    {
        ++simulations;
        return morvell::autoreglage::simulerComp (source, scratch, f, rc);
    };
    for (auto _ : etat)
    {
        simulations = 0;
        auto r = morvell::autoreglage::reglageAutoAvec (capture, fs, "Lead Vox", {}, 0, compter);
        benchmark::DoNotOptimize (r);
        if (r.erreur.isNotEmpty())
            etat.SkipWithError ("refused");
    }
    etat.counters["simulations"] = simulations;
}
} // namespace

BENCHMARK (reglageAutoSixSecondes)->Arg (48000)->Arg (96000)->Unit (benchmark::kMillisecond);
