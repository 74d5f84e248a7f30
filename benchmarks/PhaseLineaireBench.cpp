// Linear-phase mode against JUCE's bare convolution of the same FIR length, and the FIR design time.
#include "dsp/IdsParametres.h"
#include "dsp/PhaseLineaire.h"
#include "plugin/VexaluneProcessor.h"
#include "tests/outils/Parametres.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : etat)
    {
        juce::dsp::AudioBlock<float> b (tampon);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (b));
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }
    etat.SetItemsProcessed (etat.iterations() * bloc);
}

// The processor's whole block in linear-phase mode with the same settings.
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
    for (auto _ : etat)
    {
        p.processBlock (tampon, midi);
        benchmark::DoNotOptimize (tampon.getReadPointer (0));
    }
    etat.SetItemsProcessed (etat.iterations() * bloc);
}

void conceptionFir (benchmark::State& etat)
{
    const double fs = (double) etat.range (0);
    const int n = vexalune::PhaseLineaire::longueurFir (fs);
    const auto r = reglagesTypiques();
    for (auto _ : etat)
        benchmark::DoNotOptimize (vexalune::PhaseLineaire::concevoirFir (r, fs, n));
}
} // namespace

BENCHMARK (convolutionNue)->ArgsProduct ({ { 48000, 96000 }, { 64, 512 } });
BENCHMARK (processBlockPhaseLineaire)->ArgsProduct ({ { 48000, 96000 }, { 64, 512 } });
BENCHMARK (conceptionFir)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond);
