// Linear phase: the FIR design, the processor's whole block in linear-phase mode as a share of real time
// with its worst block, the convolution alone with and without hand-overs, and JUCE's bare convolution of
// the same FIR as a baseline.
#include "dsp/ConcepteurFir.h"
#include "dsp/ConvolutionPartitionnee.h"
#include "dsp/IdsParametres.h"
#include "dsp/PhaseLineaire.h"
#include "plugin/VexaluneProcessor.h"
#include "tests/outils/Parametres.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace ids = vexalune::ids;

namespace
{
void remplirBruit (juce::AudioBuffer<float>& b)
{
    juce::Random alea (3);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, alea.nextFloat() - 0.5f);
}

vexalune::ReglagesEQ reglagesTypiques()
{
    vexalune::ReglagesEQ r;
    r.coupeBas = 60.0f;
    r.graveGain = 3.0f;
    r.cloches[1].gain = -4.0f;
    r.aiguGain = 2.0f;
    return r;
}

// Times every block with the thread's own CPU clock, so that the machine's other work does not count: the
// mean and the worst as shares of the block's duration, and the 99.9th percentile.
class Chronometre
{
public:
    explicit Chronometre (double periodeSecondes) : periode (periodeSecondes) { durees.reserve (1 << 22); }

    template <typename Fonction>
    void mesurer (Fonction&& f)
    {
        const double debut = maintenant();
        f();
        const double fin = maintenant();
        if (durees.size() < durees.capacity())
            durees.push_back (fin - debut);
    }

    void publier (benchmark::State& etat)
    {
        if (durees.empty())
            return;
        double somme = 0.0;
        for (double d : durees)
            somme += d;
        std::sort (durees.begin(), durees.end());
        etat.counters["partTempsReel"] = somme / (double) durees.size() / periode;
        etat.counters["pireBloc"] = durees.back() / periode;
        etat.counters["p999Bloc"] = durees[durees.size() * 999 / 1000] / periode;
    }

private:
    static double maintenant()
    {
#if defined(__linux__)
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
#else
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
    }

    double periode;
    std::vector<double> durees;
};

// Baseline: juce::dsp::Convolution alone, same FIR, same sample rate and block size.
void convolutionNue (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int bloc = (int) etat.range (1);
    const int n = vexalune::PhaseLineaire::longueurFir (fs);
    const auto taps = vexalune::PhaseLineaire::concevoirFir (reglagesTypiques(), fs, n);
    juce::AudioBuffer<float> fir (1, n);
    std::copy (taps.begin(), taps.end(), fir.getWritePointer (0));

    juce::dsp::Convolution convolution;
    convolution.loadImpulseResponse (std::move (fir), fs, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ fs, (juce::uint32) bloc, 2 });
    juce::AudioBuffer<float> tampon (2, bloc);
    remplirBruit (tampon);
    Chronometre chrono (bloc / fs);
    for (auto _ : etat)
    {
        chrono.mesurer (
            [&]
            {
                juce::dsp::AudioBlock<float> b (tampon);
                convolution.process (juce::dsp::ProcessContextReplacing<float> (b));
            });
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }
    chrono.publier (etat);
    etat.SetItemsProcessed (etat.iterations() * bloc);
}

// The processor's whole block in linear-phase mode with the same settings, nothing moving.
void processBlockPhaseLineaire (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int bloc = (int) etat.range (1);
    VexaluneProcessor p;
    const auto r = reglagesTypiques();
    essai::regler (p, ids::coupeBas, r.coupeBas);
    essai::regler (p, ids::graveGain, r.graveGain);
    essai::regler (p, ids::cloche2Gain, r.cloches[1].gain);
    essai::regler (p, ids::aiguGain, r.aiguGain);
    essai::regler (p, ids::phase, 1.0f);
    p.prepareToPlay (fs, bloc);

    juce::AudioBuffer<float> tampon (2, bloc);
    juce::MidiBuffer midi;
    remplirBruit (tampon);
    Chronometre chrono (bloc / fs);
    for (auto _ : etat)
    {
        chrono.mesurer ([&] { p.processBlock (tampon, midi); });
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }
    chrono.publier (etat);
    etat.SetItemsProcessed (etat.iterations() * bloc);
}

// The convolution alone; with hand-overs, a new FIR takes over every 30 ms (the closest the engine lets
// them come), as under continuous automation: the cost of running two FIRs through each cross-fade and of
// the jobs that cover both.
void convolutionPassages (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int bloc = (int) etat.range (1);
    const bool passages = etat.range (2) != 0;
    const int n = vexalune::PhaseLineaire::longueurFir (fs);
    vexalune::ConvolutionPartitionnee conv;
    conv.preparer (n, vexalune::PhaseLineaire::nombreNoyaux, (int) (vexalune::PhaseLineaire::dureeFondu * fs),
                   vexalune::PhaseLineaire::constanteFondu * fs);
    std::vector<float> travailRe ((size_t) conv.tailleTravail()), travailIm ((size_t) conv.tailleTravail());
    const auto taps = vexalune::PhaseLineaire::concevoirFir (reglagesTypiques(), fs, n);
    auto charger = [&]
    {
        const int k = conv.reserver();
        if (k < 0)
            return k;
        conv.remplir (k, taps.data(), travailRe.data(), travailIm.data());
        conv.publier (k);
        conv.prendre (k);
        return k;
    };
    conv.installer (charger());
    const auto ecart = (int64_t) (vexalune::PhaseLineaire::ecartMinimal * fs);
    int64_t prochain = conv.avanceMinimale();

    juce::AudioBuffer<float> tampon (2, bloc);
    remplirBruit (tampon);
    Chronometre chrono (bloc / fs);
    for (auto _ : etat)
    {
        if (passages && conv.instant() + conv.avanceMinimale() + bloc > prochain)
        {
            etat.PauseTiming();
            const int k = charger();
            if (k >= 0 && ! conv.programmer (k, prochain))
                conv.abandonner (k);
            prochain += ecart;
            etat.ResumeTiming();
        }
        chrono.mesurer ([&] { conv.traiter (tampon.getArrayOfWritePointers(), 2, bloc); });
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }
    chrono.publier (etat);
    etat.SetItemsProcessed (etat.iterations() * bloc);
}

// One design as the design thread runs it: the FIR from the settings, then its kernel's spectra.
void conceptionFir (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int n = vexalune::PhaseLineaire::longueurFir (fs);
    vexalune::ConcepteurFir concepteur;
    concepteur.preparer (fs, n);
    vexalune::ConvolutionPartitionnee conv;
    conv.preparer (n, 1, 1);
    std::vector<float> taps ((size_t) n), travailRe ((size_t) conv.tailleTravail()),
        travailIm ((size_t) conv.tailleTravail());
    const int k = conv.reserver();
    auto r = reglagesTypiques();
    for (auto _ : etat)
    {
        r.cloches[0].gain = r.cloches[0].gain > 0.0f ? -1.0f : 1.0f;
        concepteur.concevoir (r, taps.data());
        conv.remplir (k, taps.data(), travailRe.data(), travailIm.data());
        benchmark::DoNotOptimize (taps.data());
    }
}
} // namespace

BENCHMARK (conceptionFir)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);
BENCHMARK (processBlockPhaseLineaire)
    ->Args ({ 48000, 512 })
    ->Args ({ 48000, 64 })
    ->Args ({ 192000, 64 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (convolutionPassages)
    ->ArgsProduct ({ { 48000 }, { 512, 64 }, { 0, 1 } })
    ->Args ({ 192000, 64, 0 })
    ->Args ({ 192000, 64, 1 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (convolutionNue)
    ->Args ({ 48000, 512 })
    ->Args ({ 48000, 64 })
    ->Args ({ 192000, 64 })
    ->Unit (benchmark::kMicrosecond);
