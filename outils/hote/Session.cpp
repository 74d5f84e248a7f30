#include "Session.h"

#include "InterfaceVst3.h"
#include "Messages.h"
#include "PortReseau.h"
#include "Sortie.h"

namespace hote
{
Session::Session (const Configuration& c) : config (c), frequence (c.frequence), debutOutil (maintenantMs())
{
    formats.addFormat (new juce::VST3PluginFormat());
}

Session::~Session()
{
    if (instance != nullptr)
    {
        instance->releaseResources();
        ecoute.reset();
        instance.reset();
        laisserPasserMessages();
    }
}

int Session::executer()
{
    juce::String erreur;
    if (! appliquerPortReseau (config.portReseau, erreur))
    {
        ecrireErreur (erreur);
        return 2;
    }
    if (! creerSource (config.signal, config.frequence, config.duree, config.canaux, config.graine, source, erreur))
    {
        ecrireErreur (erreur);
        return 2;
    }
    // A file plays at its own rate: the plug-in is prepared at that rate.
    if (! juce::approximatelyEqual (source.frequence, frequence))
    {
        if (config.frequenceDonnee)
            ecrire ("note: " + source.description + " est a " + juce::String (source.frequence)
                    + " Hz, qui remplace --frequence");
        frequence = source.frequence;
    }

    for (const auto& action : config.actions)
    {
        if (action.veutPlugin() && instance == nullptr && ! charger())
            return 2;
        const bool reussi = executerAction (action);
        if (instance != nullptr)
        {
            laisserPasserMessages();
            ecoute->afficher();
        }
        if (! reussi)
            return 2;
    }
    return 0;
}

bool Session::executerAction (const Action& a)
{
    const auto fichier = [] (const juce::String& chemin)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (chemin); };

    switch (a.genre)
    {
        case Action::Genre::identite: return afficherIdentite();
        case Action::Genre::bus: return testerBus();
        case Action::Genre::parametres: return afficherParametres();
        case Action::Genre::latence: return afficherLatence();
        case Action::Genre::regler: return regler (a.premier, a.second, false);
        case Action::Genre::reglerNormalise: return regler (a.premier, a.second, true);
        case Action::Genre::piste: return donnerPiste (a.premier);
        case Action::Genre::sauver: return sauverEtat (fichier (a.premier));
        case Action::Genre::charger: return chargerEtat (fichier (a.premier));
        case Action::Genre::sauverComposant: return sauverComposant (fichier (a.premier));
        case Action::Genre::chargerComposant: return chargerComposant (fichier (a.premier));
        case Action::Genre::generer: return generer (fichier (a.premier));
        case Action::Genre::rendre: return rendre (fichier (a.premier));
        case Action::Genre::comparer: return comparer (fichier (a.premier), fichier (a.second));
        case Action::Genre::jouer: return jouer (a.secondes);
        case Action::Genre::fenetre: return ouvrirFenetre (a.secondes);
    }
    return false;
}

bool Session::charger()
{
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (config.bundle);
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> types;
    if (bundle.isDirectory())
        vst3.findAllTypesForFile (types, cheminPourJuce (bundle).getFullPathName());
    if (types.isEmpty())
    {
        ecrireErreur ("aucun plug-in VST3 dans " + bundle.getFullPathName());
        return false;
    }
    description = *types[0];

    juce::String erreur;
    instance = formats.createPluginInstance (description, frequence, config.blocMax, erreur);
    if (instance == nullptr)
    {
        ecrireErreur ("chargement refuse : " + erreur);
        return false;
    }
    ecoute = std::make_unique<Ecoute> (*instance);
    instance->setPlayHead (&tete);

    if (config.canaux == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        if (! instance->setBusesLayout (mono))
        {
            ecrireErreur ("disposition mono -> mono refusee");
            return false;
        }
    }
    laisserPasserMessages();
    return assurerPreparation();
}

void Session::reglerTransport()
{
    tete.frequence = frequence;
    tete.position.store (0);
    tete.presente.store (config.transport != Transport::aucun);
    tete.enLecture.store (config.transport == Transport::lecture);
}

bool Session::assurerPreparation()
{
    if (! prepare)
        return preparerDeNouveau (false);
    return true;
}

bool Session::preparerDeNouveau (bool horsTempsReel)
{
    instance->releaseResources();
    instance->setNonRealtime (horsTempsReel);
    reglerTransport();
    instance->prepareToPlay (frequence, config.blocMax);
    prepare = true;
    laisserPasserMessages();
    return true;
}
} // namespace hote
