// Saved state: the parameter tree as single-line XML in JUCE's binary XML block ("VC2!", length, text, 0).
#include "plugin/VexaluneProcessor.h"

#include <cmath>

namespace
{
const juce::Identifier idPropriete ("id");
const juce::Identifier valeurPropriete ("value");

// A parameter's default in its own units, snapped to its step.
float defautBrut (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getDefaultValue()));
}
} // namespace

void VexaluneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto etat = apvts.copyState();

    // The tree only takes values that changed since it was last written: after a load whose text was out of
    // range, off the step or absent, it can still hold that text. The block always carries the live values.
    for (auto enfant : etat)
        if (auto* brut = apvts.getRawParameterValue (enfant.getProperty (idPropriete).toString()))
        {
            const float valeur = brut->load();
            if (! enfant.hasProperty (valeurPropriete) || (float) enfant.getProperty (valeurPropriete) != valeur)
                enfant.setProperty (valeurPropriete, valeur, nullptr);
        }

    if (auto xml = etat.createXml())
        copyXmlToBinary (*xml, destData);
}

void VexaluneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto arbre = juce::ValueTree::fromXml (*xml);
    if (! arbre.isValid())
        return;

    for (auto* parametre : getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parametre);
        if (p == nullptr)
            continue;
        const float defaut = defautBrut (*p);

        bool present = false;
        for (auto enfant : arbre)
        {
            if (enfant.getProperty (idPropriete).toString() != p->paramID)
                continue;
            present = true;
            // JUCE's range limit lets NaN through to the parameter: a value that is not a finite number
            // takes the default instead.
            if (enfant.hasProperty (valeurPropriete) && ! std::isfinite ((double) enfant.getProperty (valeurPropriete)))
                enfant.setProperty (valeurPropriete, defaut, nullptr);
        }

        if (! present)
        {
            juce::ValueTree ajout ("PARAM");
            ajout.setProperty (idPropriete, p->paramID, nullptr);
            ajout.setProperty (valeurPropriete, defaut, nullptr);
            arbre.appendChild (ajout, nullptr);
        }
    }

    apvts.replaceState (arbre);
}
