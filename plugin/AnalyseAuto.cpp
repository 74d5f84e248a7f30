// The automatic setting's analysis as the processor runs it. Worker thread: reads only atomics and, under
// the member's lock, the track name.
#include "plugin/VexaluneProcessor.h"

#include "analyse/ReglageAuto.h"
#include "dsp/IdsParametres.h"

#include <cmath>
#include <mutex>

morvell::autoreglage::Resultat VexaluneProcessor::analyseAuto (const juce::AudioBuffer<float>& audio, double frequence)
{
    // The choice index, halves away from zero; a value that is not a number reads as "Auto".
    const float choix = apvts.getRawParameterValue (vexalune::ids::instrument)->load();
    const int instrument = std::isfinite (choix) ? (int) std::round (juce::jlimit (-1.0f, 13.0f, choix)) : 0;

    juce::String piste;
    {
        std::lock_guard<std::mutex> verrou (membre.verrou);
        piste = membre.piste;
    }
    return morvell::autoreglage::reglageAuto (audio, frequence, piste, lireReglagesEQ(), instrument);
}
