// What a host keeps for the plug-in (its saved state) and what it tells it (the track name).
#include "Session.h"
#include "Sortie.h"

namespace hote
{
namespace
{
// JUCE's VST3 hosting keeps the component's own state as base64 in this child of its state element.
const char* const elementHote = "VST3PluginState";
// This is the child element that holds the component's state as base64 text.
const char* const elementComposant = "IComponent";

// Succeeds only for an existing file whose size fits in an int, since appliquerEtat passes the
// size to setStateInformation as an int. Otherwise it prints the path and fails.
bool lireFichier (const juce::File& fichier, juce::MemoryBlock& etat)
{
    if (fichier.existsAsFile() && fichier.loadFileAsData (etat)
        && etat.getSize() <= (size_t) std::numeric_limits<int>::max())
        return true;
    ecrireErreur ("etat illisible : " + fichier.getFullPathName());
    return false;
}
} // namespace

// The plug-in is given the track name only; the other track properties keep their defaults.
bool Session::donnerPiste (const juce::String& nom)
{
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = nom;
    instance->updateTrackProperties (proprietes);
    ecrire ("piste: " + entreGuillemets (nom));
    return true;
}

bool Session::ecrireEtat (const juce::File& fichier, const juce::MemoryBlock& etat)
{
    // Creates a missing parent folder first; if the write still fails, the path is printed and
    // false returned.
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

bool Session::appliquerEtat (const juce::File& fichier, const juce::MemoryBlock& etat)
{
    noterChangementPossibleDeLatence();
    instance->setStateInformation (etat.getData(), (int) etat.getSize());
    // The size printed is the file's. For a component file, this differs from the wrapped state
    // actually passed to the plug-in.
    ecrire ("etat charge: " + fichier.getFullPathName() + " | " + juce::String (fichier.getSize()) + " octets");
    return true;
}

bool Session::sauverEtat (const juce::File& fichier)
{
    juce::MemoryBlock etat;
    instance->getStateInformation (etat);
    return ecrireEtat (fichier, etat);
}

bool Session::chargerEtat (const juce::File& fichier)
{
    juce::MemoryBlock etat;
    return lireFichier (fichier, etat) && appliquerEtat (fichier, etat);
}

// Extracts the component's part from the full host state. The binary is read as JUCE's XML blob,
// the IComponent child is found, and its base64 text is decoded. Failure at any of these steps is
// reported as the component giving no state.
bool Session::sauverComposant (const juce::File& fichier)
{
    juce::MemoryBlock etat, composant;
    instance->getStateInformation (etat);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (etat.getData(), (int) etat.getSize());
    const auto* e = xml != nullptr ? xml->getChildByName (elementComposant) : nullptr;
    if (e == nullptr || ! composant.fromBase64Encoding (e->getAllSubText()))
    {
        ecrireErreur ("le composant n'a pas donne d'etat");
        return false;
    }
    return ecrireEtat (fichier, composant);
}

bool Session::chargerComposant (const juce::File& fichier)
{
    juce::MemoryBlock composant, etat;
    if (! lireFichier (fichier, composant))
        return false;
    // Rebuilds the wrapper the host state expects: a VST3PluginState root holding only the
    // component state, so any other part of a full state is absent from what the plug-in receives.
    juce::XmlElement xml (elementHote);
    xml.createNewChildElement (elementComposant)->addTextElement (composant.toBase64Encoding());
    // Produces the same binary form that getXmlFromBinary reads in sauverComposant.
    juce::AudioProcessor::copyXmlToBinary (xml, etat);
    return appliquerEtat (fichier, etat);
}
} // namespace hote
