// What the host sees of the plug-in's identity: JUCE's description, the factory's own strings, the buses.
#include "InterfaceVst3.h"
#include "Session.h"
#include "Sortie.h"

namespace hote
{
namespace
{
juce::String ouiNon (bool b)
{
    return b ? "oui" : "non";
}
} // namespace

// Runs preparation first, then prints JUCE's description, then the factory as read straight from
// the module, then buses and processor properties. It returns false only when preparation fails.
// An unreadable factory prints one sdk line with the reason and the rest still follows.
bool Session::afficherIdentite()
{
    if (! assurerPreparation())
        return false;

    ecrire ("nom: " + description.name);
    ecrire ("fabricant: " + description.manufacturerName);
    ecrire ("version: " + description.version);
    ecrire ("categorie: " + description.category);
    ecrire ("format: " + description.pluginFormatName);
    ecrire ("instrument: " + ouiNon (description.isInstrument));

    UsineVst3 usine;
    juce::String erreur;
    // config.bundle is resolved against the working directory, so a relative path works.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (config.bundle);
    if (lireUsine (bundle, usine, erreur))
    {
        // The SDK string comes from the last class whose category is "Audio Module Class". Without
        // one, it comes from the first class, and it stays empty when there are no classes.
        const auto* module = usine.classes.empty() ? nullptr : &usine.classes.front();
        for (const auto& c : usine.classes)
            if (c.categorie == "Audio Module Class")
                module = &c;
        ecrire ("sdk: " + (module != nullptr ? module->sdk : juce::String()));
        ecrire ("usine fabricant: " + usine.fabricant);
        ecrire ("usine site: " + usine.site);
        ecrire ("usine courriel: " + usine.courriel);
        ecrire ("usine unicode: " + ouiNon (usine.unicode));
        ecrire ("classes: " + juce::String ((int) usine.classes.size()));
        for (size_t i = 0; i < usine.classes.size(); ++i)
        {
            const auto& c = usine.classes[i];
            ecrire ("classe " + juce::String ((int) i) + ": " + c.categorie + " | " + c.nom + " | " + c.sousCategories
                    + " | " + c.fabricant + " | " + c.version + " | " + c.sdk + " | " + c.identifiant);
        }
    }
    else
    {
        ecrire ("sdk: inaccessible (" + erreur + ")");
    }

    ecrire ("entrees: " + juce::String (description.numInputChannels));
    ecrire ("sorties: " + juce::String (description.numOutputChannels));
    // Input buses are printed before output buses, each counted from 0.
    for (const bool entree : { true, false })
    {
        for (int i = 0; i < instance->getBusCount (entree); ++i)
        {
            const auto* bus = instance->getBus (entree, i);
            // The printed layout and channel count are the bus's default layout, not whatever is
            // set at the moment.
            const auto defaut = bus->getDefaultLayout();
            ecrire (juce::String (entree ? "bus entree " : "bus sortie ") + juce::String (i) + ": "
                    + entreGuillemets (bus->getName()) + " | " + defaut.getDescription() + " | "
                    + juce::String (defaut.size()) + " canaux | " + (bus->isEnabledByDefault() ? "actif" : "inactif")
                    + " par defaut");
        }
    }
    ecrire ("midi: entree " + ouiNon (instance->acceptsMidi()) + ", sortie " + ouiNon (instance->producesMidi()));
    ecrire ("programmes: " + juce::String (instance->getNumPrograms()));
    ecrire ("queue: " + juce::String (instance->getTailLengthSeconds()) + " s");
    ecrire ("latence: " + juce::String (instance->getLatencySamples()));
    return true;
}
} // namespace hote
