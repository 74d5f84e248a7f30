// Ties the network member to the parameter tree.
#include "plugin/LiaisonReseau.h"

#include "plugin/VexaluneProcessor.h"
#include "reseau/Json.h"

#include <cmath>

namespace vexalune
{
juce::var parametresPourReseau (juce::AudioProcessorValueTreeState& arbre)
{
    juce::Array<juce::var> liste;
    for (auto* p : arbre.processor.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (r == nullptr)
            continue;
        const float valeur = r->getValue();
        auto texte = r->getCurrentValueAsText();
        const auto label = r->getLabel();
        if (label.isNotEmpty() && ! texte.endsWith (label))
            texte << " " << label;
        liste.add (
            morvell::reseau::objetJson ({ { "id", r->getParameterID() },
                                          { "nom", r->getName (40) },
                                          { "valeur", (double) valeur },
                                          { "brut", (double) r->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, valeur)) },
                                          { "texte", texte },
                                          { "pas", r->getNumSteps() } }));
    }
    return liste;
}

void reglerDepuisReseau (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur)
{
    auto* p = arbre.getParameter (id);
    if (p == nullptr || std::isnan (valeur))
        return;
    p->beginChangeGesture();
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, valeur));
    p->endChangeGesture();
}

void reglerBrutDepuisReseau (juce::AudioProcessorValueTreeState& arbre, const juce::String& id, float valeur)
{
    auto* p = arbre.getParameter (id);
    if (p == nullptr || std::isnan (valeur))
        return;
    const auto& plage = p->getNormalisableRange();
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (juce::jlimit (plage.start, plage.end, valeur)));
    p->endChangeGesture();
}
} // namespace vexalune

void VexaluneProcessor::relierReseau (morvell::reseau::Membre& m, juce::AudioProcessorValueTreeState& arbre)
{
    m.logiciel = juce::PluginHostType().getHostDescription();
    m.onParametres = [&arbre] { return vexalune::parametresPourReseau (arbre); };
    m.onRegler = [&arbre] (const juce::String& id, float v) { vexalune::reglerDepuisReseau (arbre, id, v); };
    m.onReglerBrut = [&arbre] (const juce::String& id, float v) { vexalune::reglerBrutDepuisReseau (arbre, id, v); };
    if (! m.isThreadRunning())
        m.startThread (juce::Thread::Priority::low);
}

void VexaluneProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (properties.name.isNotEmpty())
        membre.definirPiste (properties.name);
}
