// Cost of the zero-latency EQ inside processBlock, as a ratio to a plain scalar chain of nine
// state-variable filters in double precision (the witness), measured in the same run.
#include "dsp/EtagesEQ.h"
#include "plugin/VexaluneProcessor.h"
#include "tests/outils/ReglagesActifs.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double frequence = 48000.0;

std::vector<float> bruit (size_t n, unsigned graine)
{
    std::mt19937 alea (graine);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = u (alea);
    return v;
}

// The witness: the textbook SVF equations, one channel after the other, every stage of every sample.
struct Temoin
{
    struct Etage
    {
        double a1, a2, a3, m0, m1, m2;
        double s1[2] {}, s2[2] {};
    };
    std::array<Etage, 9> etages {};

    Temoin()
    {
        vexalune::CiblesEtages cibles;
        vexalune::ciblesEtages (essai::toutActif(), frequence, cibles);
        for (size_t i = 0; i < 9; ++i)
        {
            const auto c = vexalune::coefficientsSvf (vexalune::typesEtages[i], cibles[i], frequence);
            auto& e = etages[i];
            e.a1 = 1.0 / (1.0 + c.g * (c.g + c.k));
            e.a2 = c.g * e.a1;
            e.a3 = c.g * e.a2;
            e.m0 = c.m0;
            e.m1 = c.m1;
            e.m2 = c.m2;
        }
    }

    void traiter (float* const* canaux, int n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                double x = canaux[c][i];
                for (auto& e : etages)
                {
                    const double v3 = x - e.s2[c];
                    const double v1 = e.a1 * e.s1[c] + e.a2 * v3;
                    const double v2 = e.s2[c] + e.a2 * e.s1[c] + e.a3 * v3;
                    e.s1[c] = 2.0 * v1 - e.s1[c];
                    e.s2[c] = 2.0 * v2 - e.s2[c];
                    x = e.m0 * x + e.m1 * v1 + e.m2 * v2;
                }
                canaux[c][i] = (float) x;
            }
    }
};

// One block of the witness on fresh noise.
struct BancTemoin
{
    explicit BancTemoin (int taille)
        : n (taille), g (bruit ((size_t) n, 1u)), d (bruit ((size_t) n, 2u)), tg (g), td (d)
    {
    }

    void bloc()
    {
        std::copy (g.begin(), g.end(), tg.begin());
        std::copy (d.begin(), d.end(), td.begin());
        float* canaux[2] = { tg.data(), td.data() };
        temoin.traiter (canaux, n);
        benchmark::DoNotOptimize (tg.data());
        benchmark::ClobberMemory();
    }

    int n;
    std::vector<float> g, d, tg, td;
    Temoin temoin;
};

// What the processor is given: every band fixed, every band gliding with dynamic bells, or a common
// mixing setting (three bells and a high shelf, the pan at L 30).
enum class Cas
{
    fixe,
    glissant,
    clochesPan
};

// One processBlock at 48 kHz stereo on fresh noise. When gliding, the three bells are dynamic and every
// band's settings move at every block (a slow automation sweep of about ±10 %), so that every stage and the
// volume glide all the time.
struct BancProcessBlock
{
    BancProcessBlock (int taille, Cas cas)
        : n (taille), glissant (cas == Cas::glissant), g (bruit ((size_t) n, 1u)), d (bruit ((size_t) n, 2u)),
          tampon (2, n)
    {
        auto reglages = essai::toutActif();
        for (auto& c : reglages.cloches)
            c.dynamique = glissant;
        if (cas == Cas::clochesPan)
        {
            reglages = vexalune::ReglagesEQ {};
            reglages.cloches[0].gain = -4.0f;
            reglages.cloches[1].gain = 5.0f;
            reglages.cloches[2].gain = -2.0f;
            reglages.aiguGain = 2.0f;
        }
        essai::ecrireReglagesEQ (p.valeursBrutes, reglages);
        if (cas == Cas::clochesPan)
            p.apvts.getRawParameterValue (vexalune::ids::pan)->store (-30.0f);
        p.prepareToPlay (frequence, n);

        namespace ids = vexalune::ids;
        const char* mobiles[] = { ids::volume,      ids::coupeBas,    ids::coupeHaut, ids::graveGain,
                                  ids::cloche1Freq, ids::cloche2Gain, ids::cloche3Q,  ids::aiguGain };
        for (size_t i = 0; i < bruts.size(); ++i)
        {
            bruts[i] = p.apvts.getRawParameterValue (mobiles[i]);
            bases[i] = bruts[i]->load();
        }
    }

    void bloc()
    {
        if (glissant)
        {
            const float phase = (float) (++compte % 64) / 64.0f;
            for (size_t i = 0; i < bruts.size(); ++i)
                bruts[i]->store (bases[i] * (0.9f + 0.2f * phase) + (bases[i] == 0.0f ? phase : 0.0f));
        }
        tampon.copyFrom (0, 0, g.data(), n);
        tampon.copyFrom (1, 0, d.data(), n);
        p.processBlock (tampon, midi);
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    int n;
    bool glissant;
    VexaluneProcessor p;
    std::vector<float> g, d;
    juce::AudioBuffer<float> tampon;
    juce::MidiBuffer midi;
    std::array<std::atomic<float>*, 8> bruts {};
    std::array<float, 8> bases {};
    int compte = 0;
};

void BM_Temoin (benchmark::State& etat)
{
    BancTemoin banc ((int) etat.range (0));
    for (auto _ : etat)
        banc.bloc();
    etat.SetItemsProcessed (etat.iterations() * banc.n);
}

void BM_ProcessBlockFixe (benchmark::State& etat)
{
    BancProcessBlock banc ((int) etat.range (0), Cas::fixe);
    for (auto _ : etat)
        banc.bloc();
    etat.SetItemsProcessed (etat.iterations() * banc.n);
}

void BM_ProcessBlockGlissant (benchmark::State& etat)
{
    BancProcessBlock banc ((int) etat.range (0), Cas::glissant);
    for (auto _ : etat)
        banc.bloc();
    etat.SetItemsProcessed (etat.iterations() * banc.n);
}

// The witness and processBlock timed in alternation, block after block: on a shared machine both see the
// same disturbances, so the ratio (counter "rapport") holds better than two separate runs.
void mesurerRapport (benchmark::State& etat, Cas cas)
{
    using horloge = std::chrono::steady_clock;
    BancTemoin temoin ((int) etat.range (0));
    BancProcessBlock banc ((int) etat.range (0), cas);
    horloge::duration tempsTemoin {}, tempsBloc {};
    for (auto _ : etat)
    {
        const auto t0 = horloge::now();
        temoin.bloc();
        const auto t1 = horloge::now();
        banc.bloc();
        tempsTemoin += t1 - t0;
        tempsBloc += horloge::now() - t1;
    }
    etat.counters["rapport"] =
        tempsTemoin.count() > 0 ? (double) tempsBloc.count() / (double) tempsTemoin.count() : 0.0;
}

void BM_RapportFixe (benchmark::State& etat)
{
    mesurerRapport (etat, Cas::fixe);
}

void BM_RapportGlissant (benchmark::State& etat)
{
    mesurerRapport (etat, Cas::glissant);
}

void BM_RapportClochesPan (benchmark::State& etat)
{
    mesurerRapport (etat, Cas::clochesPan);
}

BENCHMARK (BM_Temoin)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockFixe)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlockGlissant)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RapportFixe)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RapportGlissant)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RapportClochesPan)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

} // namespace
