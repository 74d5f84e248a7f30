// Cost of the editor's per-tick work at its real size: one spectrum update (a 4096-point transform and
// 1008 columns), a repaint of the screen (spectrum, two curves with a dynamic bell, handles) and a repaint
// of the whole window, each in the software renderer. "part_du_tick" is the share of a 33 ms timer tick.
#include "dsp/IdsParametres.h"
#include "editor/Ecran.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"
#include "tests/outils/Parametres.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
void nourrir (VexaluneProcessor& p, int n)
{
    static double phase = 0.0;
    int idx = p.indexSpectre.load();
    for (int i = 0; i < n; ++i, phase += 0.031)
    {
        p.fifoSpectre[(size_t) idx].store ((float) (0.3 * std::sin (phase) + 0.1 * std::sin (7.3 * phase)));
        idx = (idx + 1) & 8191;
    }
    p.indexSpectre.store (idx);
}

void partDuTick (benchmark::State& etat)
{
    etat.counters["part_du_tick"] = benchmark::Counter ((double) etat.iterations() * 0.033,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void majSpectre (benchmark::State& etat)
{
    VexaluneProcessor p;
    VexaluneEditor::Ecran ecran (p);
    ecran.setSize (1008, 352);
    for (auto _ : etat)
    {
        nourrir (p, 1600);
        ecran.majSpectre();
        benchmark::DoNotOptimize (ecran.spectreAffiche.data());
    }
    partDuTick (etat);
}

void peintureEcran (benchmark::State& etat)
{
    VexaluneProcessor p;
    essai::regler (p, vexalune::ids::cloche1Gain, -6.0f);
    essai::regler (p, vexalune::ids::cloche1Dyn, 1.0f);
    essai::regler (p, vexalune::ids::aiguGain, 4.0f);
    p.gainsDynamiques[0].store (-2.0f);
    VexaluneEditor::Ecran ecran (p);
    ecran.setSize (1008, 352);
    nourrir (p, 4096);
    ecran.majSpectre();
    juce::Image image (juce::Image::ARGB, 1008, 352, true);
    for (auto _ : etat)
    {
        juce::Graphics g (image);
        ecran.paintEntireComponent (g, false);
    }
    partDuTick (etat);
}

void peintureEditeur (benchmark::State& etat)
{
    VexaluneProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editeur (p.createEditor());
    juce::Image image (juce::Image::ARGB, 1040, 776, true);
    for (auto _ : etat)
    {
        juce::Graphics g (image);
        editeur->paintEntireComponent (g, false);
    }
    partDuTick (etat);
}
} // namespace

BENCHMARK (majSpectre)->Unit (benchmark::kMicrosecond);
BENCHMARK (peintureEcran)->Unit (benchmark::kMillisecond);
BENCHMARK (peintureEditeur)->Unit (benchmark::kMillisecond);
