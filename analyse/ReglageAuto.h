#pragma once

#include "analyse/AnalysesSignal.h"
#include "analyse/Classification.h"
#include "analyse/Resultat.h"
#include "dsp/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>

// The automatic setting's decision: from a few seconds of a track's unprocessed audio, new EQ and compressor
// values with a one-line French summary, or a French refusal. A plain function for the worker thread:
// reentrant, every engine it runs is its own, and it never touches the processor.
namespace morvell::autoreglage
{
// audio: one or more channels (the first two are used) at `frequence` Hz; piste: the host's track name;
// actuels: the EQ settings in force; instrument: the "instrument" choice 0..12 (0 Auto, 12 Ne pas toucher).
Resultat reglageAuto (const juce::AudioBuffer<float>& audio, double frequence, const juce::String& piste,
                      const vexalune::ReglagesEQ& actuels, int instrument);

// One compressor simulation (simulerComp's signature): the seam through which tests and benchmarks count them.
using SimulationComp = std::function<ReductionSimulee (const juce::AudioBuffer<float>&, juce::AudioBuffer<float>&,
                                                       double, const vexalune::ReglagesComp&)>;

// reglageAuto running its compressor simulations through `simuler`.
Resultat reglageAutoAvec (const juce::AudioBuffer<float>& audio, double frequence, const juce::String& piste,
                          const vexalune::ReglagesEQ& actuels, int instrument, const SimulationComp& simuler);

// The compressor threshold in -40..0 dB whose peak reduction meets `cible`: the two ends, else 14 bisection
// steps rounded to 0.1 dB. Calls reductionPourSeuil at most 16 times.
float chercherSeuil (double cible, const std::function<double (float)>& reductionPourSeuil);

struct ClocheProposee
{
    double frequence = 1000.0;
    float q = 1.0f;
    float gain = 0.0f;
    bool dynamique = false;
    float seuil = -30.0f;
};

// Everything the analysis decided, in the units it is written in.
struct Decision
{
    TypeInstrument type = TypeInstrument::Autre;
    bool nomConfirme = false;
    float coupeBas = 0.0f; // Hz; 20.5 or less: no low cut
    std::array<ClocheProposee, 2> cloches { { { 300.0, 1.2f }, { 3500.0, 1.0f } } };
    float gain10k = 0.0f;
    bool compRegle = false;
    float seuilComp = 0.0f, ratio = 1.0f, attaque = 10.0f, relache = 100.0f, gainComp = 0.0f;
    double creteComp = 0.0; // peak reduction reached at the chosen threshold, dB
};

// The EQ settings the decision leads to: actuels with volume 0 dB and the owned bands replaced.
vexalune::ReglagesEQ nouveauxReglages (const vexalune::ReglagesEQ& actuels, const Decision& decision);

// The (parameter ID, value) pairs in their order of writing, and the summary line.
Resultat rediger (const Decision& decision);

// The mix output rather than one track (lower-cased and trimmed per code point).
bool estPisteSortie (const juce::String& nom);

// The type an "instrument" choice 1..11 stands for (Autre for any other value).
TypeInstrument correspondanceInstrument (int instrument);

// Summary texts: decimal comma, a zero decimal dropped, U+2212 for minus.
const char* nomType (TypeInstrument type);
juce::String texteNombre (double x);
juce::String texteGainSigne (double x);
juce::String texteFrequenceCourt (double x);
} // namespace morvell::autoreglage
