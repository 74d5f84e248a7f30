// Parameters as the host sees them: listing, lookup by name or number, setting by text or value.
#include "Messages.h"
#include "Session.h"
#include "Sortie.h"

namespace hote
{
namespace
{
// A text that a float parameter reads as its leading number.
bool estNombre (const juce::String& texte)
{
    auto t = texte.trim();
    if (t.startsWithChar ('-') || t.startsWithChar ('+'))
        t = t.substring (1);
    if (t.startsWithChar ('.'))
        t = t.substring (1);
    return t.isNotEmpty() && juce::CharacterFunctions::isDigit (t[0]);
}

juce::String textePas (int pas)
{
    return pas >= 0x7fffffff ? juce::String ("continu") : juce::String (pas);
}
} // namespace

juce::AudioProcessorParameter* Session::trouverParametre (const juce::String& nom, juce::String& erreur) const
{
    const auto& parametres = instance->getParameters();
    if (nom.containsOnly ("0123456789"))
    {
        const int i = nom.getIntValue();
        if (juce::isPositiveAndBelow (i, parametres.size()))
            return parametres[i];
    }
    for (auto* p : parametres)
        if (p->getName (128) == nom)
            return p;
    for (auto* p : parametres)
        if (p->getName (128).equalsIgnoreCase (nom))
            return p;
    erreur = "parametre inconnu : " + entreGuillemets (nom);
    return nullptr;
}

bool Session::afficherParametres()
{
    const auto& parametres = instance->getParameters();
    const auto* contournement = instance->getBypassParameter();
    ecrire ("parametres: " + juce::String (parametres.size()) + " (contournement de l'hote "
            + (contournement != nullptr ? "compris" : "absent") + ")");
    for (int i = 0; i < parametres.size(); ++i)
    {
        const auto* p = parametres[i];
        const float defaut = p->getDefaultValue();
        const float valeur = p->getValue();
        ecrire ("parametre " + juce::String (i) + " | " + entreGuillemets (p->getName (128)) + " | "
                + entreGuillemets (p->getLabel()) + " | defaut " + texteNormalise (defaut) + " "
                + entreGuillemets (p->getText (defaut, 128)) + " | courant " + texteNormalise (valeur) + " "
                + entreGuillemets (p->getText (valeur, 128)) + " | pas " + textePas (p->getNumSteps())
                + (p == contournement ? " | contournement" : ""));
    }
    return true;
}

void Session::noterChangementPossibleDeLatence()
{
    if (latenceAvantChangement < 0)
    {
        latenceAvantChangement = instance->getLatencySamples();
        instantChangement = maintenantMs();
    }
}

bool Session::afficherLatence()
{
    if (! assurerPreparation())
        return false;
    // A plug-in may announce a change from a timer of its own rather than a posted message.
    laisserPasserMessages();
    tournerMessages (dureeAnnonceMs);
    laisserPasserMessages();
    // After a change, a while for the plug-in to report a new latency: a change that leaves it as it was
    // costs that wait.
    constexpr double attenteMaxMs = 1500.0;
    if (latenceAvantChangement >= 0)
        while (instance->getLatencySamples() == latenceAvantChangement
               && maintenantMs() < instantChangement + attenteMaxMs)
            tournerMessages (5);
    latenceAvantChangement = -1;
    ecrire ("latence: " + juce::String (instance->getLatencySamples()));
    return true;
}

bool Session::regler (const juce::String& nom, const juce::String& valeur, bool normalise)
{
    juce::String erreur;
    auto* p = trouverParametre (nom, erreur);
    if (p == nullptr)
    {
        ecrireErreur (erreur);
        return false;
    }

    const float v = normalise ? juce::jlimit (0.0f, 1.0f, valeur.getFloatValue()) : p->getValueForText (valeur);
    // A word (a choice, "On") must come back as itself: an unknown one would silently give the first choice.
    if (! normalise && ! estNombre (valeur) && ! p->getText (v, 128).equalsIgnoreCase (valeur.trim()))
    {
        ecrireErreur ("texte refuse par " + entreGuillemets (p->getName (128)) + " : " + entreGuillemets (valeur)
                      + " (lu " + entreGuillemets (p->getText (v, 128)) + ")");
        return false;
    }

    noterChangementPossibleDeLatence();
    p->beginChangeGesture();
    p->setValueNotifyingHost (v);
    p->endChangeGesture();
    ecrire ("regle: parametre " + juce::String (p->getParameterIndex()) + " " + entreGuillemets (p->getName (128))
            + " = " + texteNormalise (p->getValue()) + " " + entreGuillemets (p->getCurrentValueAsText()));
    return true;
}
} // namespace hote
