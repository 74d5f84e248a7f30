// The convolution's own FFT (complex, forward then inverse) against JUCE's real-only forward transform.
#include "dsp/TransformeeFourier.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
void transformeeAllerRetour (benchmark::State& etat)
{
    const int n = (int) etat.range (0);
    vexalune::TransformeeFourier t;
    t.preparer (n);
    std::vector<float> re ((size_t) n, 0.1f), im ((size_t) n, 0.2f);
    const float echelle = 1.0f / (float) n;
    for (auto _ : etat)
    {
        t.avant (re.data(), im.data());
        t.arriere (re.data(), im.data());
        // Scaling by 1/n after each round trip keeps the buffers near their starting values across
        // the many iterations, and its cost is part of the timed work.
        for (auto& v : re)
            v *= echelle;
        for (auto& v : im)
            v *= echelle;
        benchmark::DoNotOptimize (re.data());
    }
}

void transformeeJuceReelle (benchmark::State& etat)
{
    const int n = (int) etat.range (0);
    // JUCE's FFT takes the order, log2 of n, which is exact here because every size run is a power
    // of two.
    juce::dsp::FFT fft ((int) std::lround (std::log2 ((double) n)));
    // The real-only forward transform works in place and needs 2n floats to hold its complex
    // output.
    std::vector<float> donnees ((size_t) (2 * n), 0.1f);
    for (auto _ : etat)
    {
        fft.performRealOnlyForwardTransform (donnees.data());
        benchmark::DoNotOptimize (donnees.data());
    }
}
} // namespace

// Multiplier 4 from 128 runs n = 128, 512, 2048, 8192 and 32768.
BENCHMARK (transformeeAllerRetour)->RangeMultiplier (4)->Range (128, 32768)->Unit (benchmark::kMicrosecond);
BENCHMARK (transformeeJuceReelle)->RangeMultiplier (4)->Range (128, 32768)->Unit (benchmark::kMicrosecond);
