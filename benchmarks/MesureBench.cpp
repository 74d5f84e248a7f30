// Cost of the track analyser: 60 s of noise, stereo or mono, fed as the measuring thread does (4096-sample
// reads, a snapshot every 300 ms). "temps_reel" is how many times faster than real time it runs.
#include "analyse/MesurePiste.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
void analyseSoixanteSecondes (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const bool stereo = etat.range (1) == 2;
    const auto n = (size_t) (60.0 * fs);
    std::vector<float> gauche (n), droite (n);
    std::mt19937 gen (1);
    std::normal_distribution<float> normale (0.0f, 0.1f);
    for (size_t i = 0; i < n; ++i)
    {
        gauche[i] = normale (gen);
        droite[i] = normale (gen);
    }

    const auto parInstantane = (size_t) (0.3 * fs);
    for (auto _ : etat)
    {
        vexalune::MesurePiste mesure;
        mesure.preparer (fs, stereo ? 2 : 1);
        size_t prochain = parInstantane;
        for (size_t i = 0; i < n; i += 4096)
        {
            const int k = (int) std::min<size_t> (4096, n - i);
            mesure.ajouter (gauche.data() + i, stereo ? droite.data() + i : nullptr, k);
            if (i + (size_t) k >= prochain)
            {
                benchmark::DoNotOptimize (mesure.instantane());
                prochain += parInstantane;
            }
        }
        benchmark::DoNotOptimize (mesure.resultats());
    }
    etat.counters["temps_reel"] = benchmark::Counter (60.0 * (double) etat.iterations(), benchmark::Counter::kIsRate);
    // Share of one core (in %) that this work takes while audio arrives in real time.
    etat.counters["part_coeur_pct"] = benchmark::Counter (60.0 / 100.0 * (double) etat.iterations(),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (analyseSoixanteSecondes)
    ->ArgNames ({ "frequence", "canaux" })
    ->ArgsProduct ({ { 48000, 44100, 96000 }, { 2, 1 } })
    ->Unit (benchmark::kMillisecond);
