// What a host keeps for the plug-in (its saved state) and what it tells it (the track name).
#include "Session.h"
#include "Sortie.h"

namespace hote
{
bool Session::donnerPiste (const juce::String& nom)
{
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = nom;
    instance->updateTrackProperties (proprietes);
    ecrire ("piste: " + entreGuillemets (nom));
    return true;
}

bool Session::sauverEtat (const juce::File& fichier)
{
    juce::MemoryBlock etat;
    instance->getStateInformation (etat);
    fichier.getParentDirectory().createDirectory();
    if (! fichier.replaceWithData (etat.getData(), etat.getSize()))
    {
        ecrireErreur ("impossible d'ecrire " + fichier.getFullPathName());
        return false;
    }
    ecrire ("etat sauve: " + fichier.getFullPathName() + " | " + juce::String ((juce::int64) etat.getSize())
            + " octets");
    return true;
}

bool Session::chargerEtat (const juce::File& fichier)
{
    juce::MemoryBlock etat;
    if (! fichier.existsAsFile() || ! fichier.loadFileAsData (etat)
        || etat.getSize() > (size_t) std::numeric_limits<int>::max())
    {
        ecrireErreur ("etat illisible : " + fichier.getFullPathName());
        return false;
    }
    noterChangementPossibleDeLatence();
    instance->setStateInformation (etat.getData(), (int) etat.getSize());
    ecrire ("etat charge: " + fichier.getFullPathName() + " | " + juce::String ((juce::int64) etat.getSize())
            + " octets");
    return true;
}
} // namespace hote
