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
#include <memory>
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

// The thread's own CPU time, so that the machine's other work counts as little as it can.
double maintenant()
{
#if defined(__linux__)
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
#else
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// Times every block: the mean and the worst as shares of the block's duration, and the 99.9th percentile.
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
    double periode;
    std::vector<double> durees;
};

// On a busy machine single blocks are stretched at random by other work. The worst block the work itself
// makes: the same two seconds played five times from a fresh start, each block keeping its shortest time,
// so that a block counts as long only when it is long every time.
template <typename Scene>
void publierPireBlocRepete (benchmark::State& etat, double fs, int bloc, bool passages)
{
    const int blocs = (int) (2.0 * fs / bloc);
    std::vector<double> minimum ((size_t) blocs, 1.0e30);
    for (int passe = 0; passe < 5; ++passe)
    {
        auto scene = std::make_unique<Scene> (fs, bloc, passages);
        for (int i = 0; i < blocs; ++i)
        {
            scene->avant();
            const double debut = maintenant();
            scene->traiter();
            minimum[(size_t) i] = std::min (minimum[(size_t) i], maintenant() - debut);
        }
    }
    etat.counters["pireBlocRepete"] = *std::max_element (minimum.begin(), minimum.end()) * fs / bloc;
}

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
struct SceneProcesseur
{
    SceneProcesseur (double fs, int bloc, bool) : tampon (2, bloc)
    {
        const auto r = reglagesTypiques();
        essai::regler (p, ids::coupeBas, r.coupeBas);
        essai::regler (p, ids::graveGain, r.graveGain);
        essai::regler (p, ids::cloche2Gain, r.cloches[1].gain);
        essai::regler (p, ids::aiguGain, r.aiguGain);
        essai::regler (p, ids::phase, 1.0f);
        p.prepareToPlay (fs, bloc);
        remplirBruit (tampon);
    }

    void avant() {}
    void traiter()
    {
        p.processBlock (tampon, midi);
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }

    VexaluneProcessor p;
    juce::AudioBuffer<float> tampon;
    juce::MidiBuffer midi;
};

void processBlockPhaseLineaire (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int bloc = (int) etat.range (1);
    {
        SceneProcesseur scene (fs, bloc, false);
        Chronometre chrono (bloc / fs);
        for (auto _ : etat)
            chrono.mesurer ([&] { scene.traiter(); });
        chrono.publier (etat);
    }
    publierPireBlocRepete<SceneProcesseur> (etat, fs, bloc, false);
    etat.SetItemsProcessed (etat.iterations() * bloc);
}

// The convolution alone; with hand-overs, a new FIR takes over every 30 ms (the closest the engine lets
// them come), as under continuous automation: the cost of running two FIRs through each cross-fade and of
// the jobs that cover both. Loading a kernel is the designer's work and is not timed.
struct SceneConvolution
{
    SceneConvolution (double fs, int taille, bool avecPassages)
        : bloc (taille), passages (avecPassages), tampon (2, taille)
    {
        const int n = vexalune::PhaseLineaire::longueurFir (fs);
        conv.preparer (n, vexalune::PhaseLineaire::nombreNoyaux, (int) (vexalune::PhaseLineaire::dureeFondu * fs),
                       vexalune::PhaseLineaire::constanteFondu * fs);
        travailRe.resize ((size_t) conv.tailleTravail());
        travailIm.resize ((size_t) conv.tailleTravail());
        taps = vexalune::PhaseLineaire::concevoirFir (reglagesTypiques(), fs, n);
        conv.installer (charger());
        ecart = (int64_t) (vexalune::PhaseLineaire::ecartMinimal * fs);
        prochain = conv.avanceMinimale();
        remplirBruit (tampon);
    }

    int charger()
    {
        const int k = conv.reserver();
        if (k < 0)
            return k;
        conv.remplir (k, taps.data(), travailRe.data(), travailIm.data());
        conv.publier (k);
        conv.prendre (k);
        return k;
    }

    bool aProgrammer() const { return passages && conv.instant() + conv.avanceMinimale() + bloc > prochain; }

    void avant()
    {
        if (! aProgrammer())
            return;
        const int k = charger();
        if (k >= 0 && ! conv.programmer (k, prochain))
            conv.abandonner (k);
        prochain += ecart;
    }

    void traiter()
    {
        conv.traiter (tampon.getArrayOfWritePointers(), 2, bloc);
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }

    int bloc;
    bool passages;
    vexalune::ConvolutionPartitionnee conv;
    std::vector<float> travailRe, travailIm, taps;
    int64_t ecart = 0, prochain = 0;
    juce::AudioBuffer<float> tampon;
};

void convolutionPassages (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int bloc = (int) etat.range (1);
    const bool passages = etat.range (2) != 0;
    {
        SceneConvolution scene (fs, bloc, passages);
        Chronometre chrono (bloc / fs);
        for (auto _ : etat)
        {
            if (scene.aProgrammer())
            {
                etat.PauseTiming();
                scene.avant();
                etat.ResumeTiming();
            }
            chrono.mesurer ([&] { scene.traiter(); });
        }
        chrono.publier (etat);
    }
    publierPireBlocRepete<SceneConvolution> (etat, fs, bloc, passages);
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
