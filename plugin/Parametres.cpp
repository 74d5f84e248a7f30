#include "plugin/Parametres.h"

#include "dsp/IdsParametres.h"

#include <cmath>

namespace vexalune
{
namespace
{
// Nearest integer, halves to even; a value that is not a number reads as 0.
long long entierProche (double v)
{
    if (! std::isfinite (v))
        return 0;
    return (long long) std::nearbyint (juce::jlimit (-1.0e15, 1.0e15, v));
}

juce::String decimales (float valeur, int n)
{
    return juce::String ((double) valeur, n);
}

using Attributs = juce::AudioParameterFloatAttributes;
using TexteFn = juce::String (*) (float, int);

std::unique_ptr<juce::AudioParameterFloat> flottant (const juce::String& id, const juce::String& nom,
                                                     juce::NormalisableRange<float> gamme, float defaut,
                                                     const juce::String& label, TexteFn texte)
{
    auto attributs = Attributs().withStringFromValueFunction (texte);
    if (label.isNotEmpty())
        attributs = attributs.withLabel (label);
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, nom, gamme, defaut, attributs);
}

juce::NormalisableRange<float> lineaire (float debut, float fin, float pas)
{
    return { debut, fin, pas };
}

juce::NormalisableRange<float> centree (float debut, float fin, float pas, float centre)
{
    return { debut, fin, pas, inclinaisonCentre (debut, fin, centre) };
}

std::unique_ptr<juce::AudioParameterChoice> choix (const juce::String& id, const juce::String& nom,
                                                   const juce::StringArray& textes)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, nom, textes, 0);
}

std::unique_ptr<juce::AudioParameterBool> interrupteur (const juce::String& id, const juce::String& nom)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, nom, false);
}
} // namespace

float inclinaisonCentre (float debut, float fin, float centre)
{
    return std::log (0.5f) / std::log ((centre - debut) / (fin - debut));
}

juce::NormalisableRange<float> centreDeGamme (float debut, float fin, float centre)
{
    return { debut, fin, 0.0f, inclinaisonCentre (debut, fin, centre) };
}

juce::String texteFrequence (float valeur, int)
{
    if (valeur < 1000.0f)
        return juce::String (entierProche (valeur)) + " Hz";
    const float k = valeur / 1000.0f;
    return decimales (k, k < 10.0f ? 2 : 1) + " kHz";
}

juce::String texteGain (float valeur, int)
{
    return (valeur > 0.04f ? "+" : "") + decimales (valeur, 1);
}

juce::String texteCoupeBas (float valeur, int n)
{
    return valeur <= 20.5f ? juce::String ("Off") : texteFrequence (valeur, n);
}

juce::String texteCoupeHaut (float valeur, int n)
{
    return valeur >= 19500.0f ? juce::String ("Off") : texteFrequence (valeur, n);
}

juce::String texteQ (float valeur, int)
{
    return decimales (valeur, 2);
}
juce::String texteSeuil (float valeur, int)
{
    return decimales (valeur, 1);
}
juce::String texteRatio (float valeur, int)
{
    return decimales (valeur, 1) + ":1";
}
juce::String texteEntier (float valeur, int)
{
    return juce::String (entierProche (valeur));
}

juce::String texteAttaque (float valeur, int n)
{
    return valeur < 9.95f ? decimales (valeur, 1) : texteEntier (valeur, n);
}

juce::String textePan (float valeur, int)
{
    const auto n = entierProche (valeur);
    if (n == 0)
        return "C";
    return n < 0 ? "L " + juce::String (-n) : "R " + juce::String (n);
}

const juce::StringArray& listePentes()
{
    static const juce::StringArray liste { "12 dB/oct", "24 dB/oct" };
    return liste;
}

const juce::StringArray& listeModes()
{
    static const juce::StringArray liste { "Zero Latency", "Linear Phase" };
    return liste;
}

const juce::StringArray& listeInstruments()
{
    static const juce::StringArray liste { "Auto",
                                           "Kick",
                                           "Snare / Clap",
                                           "Hi-Hat / Percs",
                                           "Drums",
                                           "Bass",
                                           "808 / Sub",
                                           "Lead Vocal",
                                           "Backing Vocals",
                                           "Lead / Guitar / Synth",
                                           "Keys / Pads / Chords",
                                           "FX",
                                           "Ne pas toucher" };
    return liste;
}

juce::AudioProcessorValueTreeState::ParameterLayout creerParametres()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    const juce::String dB ("dB");

    l.add (flottant (ids::volume, "Volume", centree (-48.0f, 12.0f, 0.1f, -6.0f), 0.0f, dB, texteGain));
    l.add (flottant (ids::coupeBas, "Low Cut", centreDeGamme (20.0f, 1000.0f, 140.0f), 20.0f, {}, texteCoupeBas));
    l.add (choix (ids::penteBas, "Low Cut Slope", listePentes()));
    l.add (flottant (ids::coupeHaut, "High Cut", centreDeGamme (1000.0f, 20000.0f, 4500.0f), 20000.0f, {},
                     texteCoupeHaut));
    l.add (choix (ids::penteHaut, "High Cut Slope", listePentes()));
    l.add (
        flottant (ids::graveFreq, "Low Shelf Freq", centreDeGamme (30.0f, 500.0f, 120.0f), 100.0f, {}, texteFrequence));
    l.add (flottant (ids::graveGain, "Low Shelf Gain", lineaire (-15.0f, 15.0f, 0.1f), 0.0f, dB, texteGain));

    const float freqCloches[] = { 250.0f, 1000.0f, 4000.0f };
    for (int n = 1; n <= 3; ++n)
    {
        const auto nom = "Bell " + juce::String (n);
        l.add (flottant (ids::clocheFreq[n - 1], nom + " Freq", centreDeGamme (30.0f, 18000.0f, 735.0f),
                         freqCloches[n - 1], {}, texteFrequence));
        l.add (flottant (ids::clocheGain[n - 1], nom + " Gain", lineaire (-15.0f, 15.0f, 0.1f), 0.0f, dB, texteGain));
        l.add (flottant (ids::clocheQ[n - 1], nom + " Q", centreDeGamme (0.3f, 8.0f, 1.55f), 1.0f, {}, texteQ));
    }

    l.add (flottant (ids::aiguFreq, "High Shelf Freq", centreDeGamme (1500.0f, 18000.0f, 5200.0f), 8000.0f, {},
                     texteFrequence));
    l.add (flottant (ids::aiguGain, "High Shelf Gain", lineaire (-15.0f, 15.0f, 0.1f), 0.0f, dB, texteGain));
    l.add (choix (ids::phase, "Phase", listeModes()));
    l.add (interrupteur (ids::compActif, "Comp"));
    l.add (flottant (ids::compSeuil, "Threshold", lineaire (-40.0f, 0.0f, 0.1f), -18.0f, dB, texteSeuil));
    l.add (flottant (ids::compRatio, "Ratio", centreDeGamme (1.0f, 20.0f, 4.0f), 4.0f, {}, texteRatio));
    l.add (flottant (ids::compAttaque, "Attack", centreDeGamme (0.1f, 100.0f, 10.0f), 10.0f, "ms", texteAttaque));
    l.add (flottant (ids::compRelache, "Release", centree (10.0f, 1000.0f, 1.0f, 120.0f), 120.0f, "ms", texteEntier));
    l.add (flottant (ids::compGain, "Make-Up", lineaire (0.0f, 24.0f, 0.1f), 0.0f, dB, texteGain));
    l.add (flottant (ids::compMix, "Mix", lineaire (0.0f, 100.0f, 1.0f), 100.0f, "%", texteEntier));

    for (int n = 1; n <= 3; ++n)
    {
        const auto nom = "Bell " + juce::String (n);
        l.add (interrupteur (ids::clocheDyn[n - 1], nom + " Dynamic"));
        l.add (flottant (ids::clocheSeuil[n - 1], nom + " Threshold", lineaire (-60.0f, 0.0f, 0.1f), -30.0f, dB,
                         texteSeuil));
    }

    l.add (flottant (ids::pan, "Pan", lineaire (-100.0f, 100.0f, 1.0f), 0.0f, {}, textePan));
    l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::instrument, 1 }, "Instrument",
                                                         listeInstruments(), 0));
    return l;
}
} // namespace vexalune
