// Cost of the compressor on 512-sample stereo blocks of noise at 48 kHz, compressing (about 10 dB of
// reduction), and switched off as the baseline. "temps_reel" is how many times faster than real time it runs.
#include "dsp/Compresseur.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
void compresseurBloc (benchmark::State& etat)
{
    constexpr int n = 512;
    constexpr double fs = 48000.0;
    const int blocs = 94; // about one second
    std::vector<float> source (2 * n * blocs);
    std::mt19937 gen (1);
    std::normal_distribution<float> normale (0.0f, 0.3f);
    for (auto& x : source)
        x = normale (gen);

    vexalune::Compresseur c;
    c.preparer (fs);
    vexalune::ReglagesComp r;
    r.actif = etat.range (0) != 0;
    r.seuil = -30.0f;
    r.ratio = 4.0f;

    std::vector<float> g (n), d (n);
    float* canaux[2] = { g.data(), d.data() };
    for (auto _ : etat)
        for (int b = 0; b < blocs; ++b)
        {
            std::copy_n (source.begin() + 2 * n * b, n, g.begin());
            std::copy_n (source.begin() + 2 * n * b + n, n, d.begin());
            c.traiter (canaux, 2, n, r, 0.0f);
            benchmark::DoNotOptimize (g.data());
        }

    const double echantillons = (double) etat.iterations() * blocs * n;
    etat.counters["echantillons/s"] = benchmark::Counter (echantillons, benchmark::Counter::kIsRate);
    etat.counters["temps_reel"] = benchmark::Counter (echantillons / fs, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (compresseurBloc)->Arg (1)->Arg (0)->ArgName ("actif")->Unit (benchmark::kMillisecond);
