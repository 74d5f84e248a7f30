// Cost of the editor's per-tick work at its real size: one spectrum update (a 4096-point transform and
// 1008 columns), a repaint of the screen (spectrum, two curves with a dynamic bell, handles) and a repaint
// of the whole window, each in the software renderer. "part_du_tick" is the share of a 33 ms timer tick.
#include "dsp/IdsParametres.h"
#include "editor/Ecran.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"
#include "tests/editor/OutilsEditeur.h"
#include "tests/outils/Parametres.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
void nourrir (VexaluneProcessor& p, int n)
{
    static double phase = 0.0;
    const auto compte = p.compteSpectre.load();
    for (int i = 0; i < n; ++i, phase += 0.031)
        p.fifoSpectre[(size_t) ((compte + i) & 8191)].store (
            (float) (0.3 * std::sin (phase) + 0.1 * std::sin (7.3 * phase)));
    p.compteSpectre.store (compte + n);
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

// One editor tick as the open window runs it, with 1600 new samples (a tick's worth at 48 kHz) of silence
// or of noise, then the paint of exactly what the tick asked to repaint, as the window's peer does it (one
// software-rendered image clipped to the areas). "pixels" is the area repainted per tick.
void tickEtRepeint (benchmark::State& etat)
{
    const bool bruit = etat.range (0) != 0;
    // The desktop's theme is asked once a second; on a Linux desktop without an XSETTINGS daemon JUCE runs a
    // gsettings process for it, which is not the drawing measured here.
    const auto lecture = vexalune::lectureSombre;
    vexalune::lectureSombre = [] { return true; };
    VexaluneProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editeur (p.createEditor());
    auto& e = dynamic_cast<VexaluneEditor&> (*editeur);
    auto& espion = essai::EspionRepeints::installer (e);
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Random alea (7);

    auto nourrirBruit = [&]
    {
        const auto compte = p.compteSpectre.load();
        for (int i = 0; i < 1600; ++i)
            p.fifoSpectre[(size_t) ((compte + i) & 8191)].store (bruit ? 0.2f * (alea.nextFloat() - 0.5f) : 0.0f);
        p.compteSpectre.store (compte + 1600);
    };
    auto repeindre = [&]
    {
        if (espion.zones.isEmpty())
            return;
        juce::LowLevelGraphicsSoftwareRenderer contexte (image, {}, espion.zones);
        juce::Graphics g (contexte);
        e.paintEntireComponent (g, false);
        espion.zones.clear();
    };

    for (int t = 0; t < 60; ++t)
    {
        nourrirBruit();
        e.timerCallback();
        repeindre();
    }
    double pixels = 0.0;
    for (auto _ : etat)
    {
        nourrirBruit();
        e.timerCallback();
        for (const auto& r : espion.zones)
            pixels += (double) r.getWidth() * r.getHeight();
        repeindre();
    }
    partDuTick (etat);
    etat.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    editeur.reset();
    vexalune::lectureSombre = lecture;
}

BENCHMARK (majSpectre)->Unit (benchmark::kMicrosecond);
BENCHMARK (tickEtRepeint)->Arg (0)->Arg (1)->ArgName ("bruit")->Unit (benchmark::kMicrosecond);
BENCHMARK (peintureEcran)->Unit (benchmark::kMillisecond);
BENCHMARK (peintureEditeur)->Unit (benchmark::kMillisecond);
