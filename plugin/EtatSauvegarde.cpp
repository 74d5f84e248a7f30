#include "plugin/EtatSauvegarde.h"
#include "plugin/LecteurEtat.h"
#include "plugin/VexaluneProcessor.h"

#include <cmath>

namespace vexalune
{
namespace
{
const juce::Identifier idPropriete ("id");
const juce::Identifier valeurPropriete ("value");

// A parameter's default in its own units, snapped to its step.
float defautBrut (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getDefaultValue()));
}

// A loaded value the tree can hand to the parameter: the text stays unless JUCE's number reader would
// overflow on its exponent; a value that is not a finite number becomes the default, one out of range
// the nearest end (the parameter's own float conversion must not see it).
void bornerValeur (juce::ValueTree enfant, const juce::RangedAudioParameter& p)
{
    const auto texte = enfant.getProperty (valeurPropriete).toString();
    const auto borne = exposantsBornes (texte);
    if (borne != texte)
        enfant.setProperty (valeurPropriete, borne, nullptr);

    const double v = enfant.getProperty (valeurPropriete);
    const auto& gamme = p.getNormalisableRange();
    if (! std::isfinite (v))
        enfant.setProperty (valeurPropriete, defautBrut (p), nullptr);
    else if (v < gamme.start || v > gamme.end)
        enfant.setProperty (valeurPropriete, v < gamme.start ? gamme.start : gamme.end, nullptr);
}
} // namespace

void sauverEtat (juce::AudioProcessorValueTreeState& arbre, juce::MemoryBlock& bloc)
{
    auto etat = arbre.copyState();

    // The tree only takes values that changed since it was last written: after a load whose text was out of
    // range, off the step or absent, it can still hold that text. The block always carries the live values.
    for (auto enfant : etat)
        if (auto* brut = arbre.getRawParameterValue (enfant.getProperty (idPropriete).toString()))
        {
            const float valeur = brut->load();
            if (! enfant.hasProperty (valeurPropriete) || (float) enfant.getProperty (valeurPropriete) != valeur)
                enfant.setProperty (valeurPropriete, valeur, nullptr);
        }

    if (auto xml = etat.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, bloc);
}

bool chargerEtat (juce::AudioProcessorValueTreeState& arbre, const void* donnees, int taille)
{
    if (donnees == nullptr || taille <= 0)
        return false;

    auto lu = lireBlocEtat (donnees, (size_t) taille);
    if (! lu.isValid() || ! lu.getType().toString().equalsIgnoreCase (arbre.state.getType().toString()))
        return false;

    for (auto* parametre : arbre.processor.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parametre);
        if (p == nullptr)
            continue;

        bool present = false;
        for (auto enfant : lu)
        {
            if (enfant.getProperty (idPropriete).toString() != p->paramID)
                continue;
            present = true;
            if (enfant.hasProperty (valeurPropriete))
                bornerValeur (enfant, *p);
        }

        if (! present)
        {
            juce::ValueTree ajout ("PARAM");
            ajout.setProperty (idPropriete, p->paramID, nullptr);
            ajout.setProperty (valeurPropriete, defautBrut (*p), nullptr);
            lu.appendChild (ajout, nullptr);
        }
    }

    arbre.replaceState (lu);
    return true;
}
} // namespace vexalune

void VexaluneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    vexalune::sauverEtat (apvts, destData);
}

void VexaluneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    vexalune::chargerEtat (apvts, data, sizeInBytes);
}
