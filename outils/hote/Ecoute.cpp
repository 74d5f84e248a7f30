/*
 * Collects the plug-in's listener callbacks, which may come from any thread, into a queue guarded
 * by a mutex. Each event is stamped with seconds since an origin. afficher, on the message thread,
 * takes the whole queue under the lock and prints each event, reading the parameter's name and
 * text only then. The listener stays registered from construction to destruction, so the object
 * must not outlive the instance it holds by reference.
 */
#include "Ecoute.h"

#include "Messages.h"
#include "Sortie.h"

namespace hote
{
Ecoute::Ecoute (juce::AudioPluginInstance& i) : instance (i), origine (maintenantMs())
{
    instance.addListener (this);
}

Ecoute::~Ecoute()
{
    instance.removeListener (this);
}

void Ecoute::garder (Evenement e)
{
    const std::lock_guard<std::mutex> l (verrou);
    // The stamp is taken at arrival under the lock, so an origin moved by definirOrigine applies
    // only to later events. For example, with an origin of 1000 ms, an event at 3500 ms prints as
    // 2.500 s.
    e.instant = (maintenantMs() - origine) / 1000.0;
    enAttente.push_back (std::move (e));
}

void Ecoute::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float valeur)
{
    garder ({ 0.0, Genre::parametre, index, valeur, {} });
}

void Ecoute::audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details)
{
    // Only latency changes are kept; other change details are dropped.
    if (details.latencyChanged)
        garder ({ 0.0, Genre::latence, 0, (float) p->getLatencySamples(), {} });
}

void Ecoute::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    garder ({ 0.0, Genre::gesteDebut, index, 0.0f, {} });
}

void Ecoute::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    garder ({ 0.0, Genre::gesteFin, index, 0.0f, {} });
}

void Ecoute::noter (const juce::String& texte)
{
    garder ({ 0.0, Genre::note, 0, 0.0f, texte });
}

void Ecoute::definirOrigine (double millisecondes)
{
    const std::lock_guard<std::mutex> l (verrou);
    origine = millisecondes;
}

void Ecoute::afficher()
{
    std::vector<Evenement> liste;
    {
        const std::lock_guard<std::mutex> l (verrou);
        // Swapping empties the queue in one step. Printing, which calls into the plug-in, then
        // runs without holding the lock the callbacks need.
        liste.swap (enAttente);
    }

    const auto& parametres = instance.getParameters();
    for (const auto& e : liste)
    {
        // An index outside the parameter list gives an empty name instead of a read past the
        // array.
        auto* p = juce::isPositiveAndBelow (e.index, parametres.size()) ? parametres[e.index] : nullptr;
        const auto parametre = "parametre " + juce::String (e.index) + " "
                               + entreGuillemets (p != nullptr ? p->getName (128) : juce::String());
        juce::String ligne;
        switch (e.genre)
        {
            case Genre::parametre:
                ligne = parametre + " = " + texteNormalise (e.valeur) + " "
                        + entreGuillemets (p != nullptr ? p->getText (e.valeur, 128) : juce::String());
                break;
            case Genre::gesteDebut: ligne = "geste debut " + parametre; break;
            case Genre::gesteFin: ligne = "geste fin " + parametre; break;
            // The latency travels in the float value field and is truncated back to whole samples
            // here.
            case Genre::latence: ligne = "latence " + juce::String ((int) e.valeur); break;
            case Genre::note: ligne = e.texte; break;
        }
        ecrire ("[" + juce::String (e.instant, 3) + " s] " + ligne);
    }
}
} // namespace hote
