#pragma once

#include "Configuration.h"
#include "Ecoute.h"
#include "Source.h"
#include "TeteLecture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One run of the tool: the loaded plug-in, the transport it sees, and the actions in order.
// Everything here runs on the message thread, except the audio thread of a real-time run.
namespace hote
{
class ConnexionX;
class FenetrePlugin;
class FilAudio;
class Traitement;

class Session
{
public:
    explicit Session (const Configuration& configuration);
    ~Session();

    // Runs every action in order; returns the process exit code.
    int executer();

private:
    bool charger();
    // Prepares the plug-in as a host does before audio flows, when it is not prepared yet.
    bool assurerPreparation();
    // Releases and prepares again, for a render (offline) or a real-time run.
    bool preparerDeNouveau (bool horsTempsReel);
    void reglerTransport();
    bool executerAction (const Action& action);

    // Identite.cpp
    bool afficherIdentite();
    // TableBus.cpp
    bool testerBus();
    // Reglage.cpp
    bool afficherParametres();
    bool afficherLatence();
    // Before a change that may move the latency: the plug-in may apply it later, on a thread of its own.
    void noterChangementPossibleDeLatence();
    bool regler (const juce::String& nom, const juce::String& valeur, bool normalise);
    juce::AudioProcessorParameter* trouverParametre (const juce::String& nom, juce::String& erreur) const;
    // Etat.cpp
    bool donnerPiste (const juce::String& nom);
    bool sauverEtat (const juce::File& fichier);
    bool chargerEtat (const juce::File& fichier);
    // The component's own state, as a host stores it in a project (IComponent::getState / setState).
    bool sauverComposant (const juce::File& fichier);
    bool chargerComposant (const juce::File& fichier);
    bool ecrireEtat (const juce::File& fichier, const juce::MemoryBlock& etat);
    bool appliquerEtat (const juce::File& fichier, const juce::MemoryBlock& etat);
    // Rendu.cpp
    bool generer (const juce::File& fichier);
    bool rendre (const juce::File& fichier);
    bool comparer (const juce::File& a, const juce::File& b);
    // Jeu.cpp
    bool jouer (double secondes);
    // Automation.cpp: the sweeps and the window readout of a run.
    bool preparerAutomation (Traitement& traitement);
    void afficherFenetres (const Traitement& traitement);
    // Applies a timed event that acts on the plug-in or the transport (not a window's).
    bool appliquerEcheance (const Echeance& e);
    // Fenetre.cpp
    bool ouvrirFenetre (double secondes);
    bool ouverture (int numero, double secondes, const std::vector<Echeance>& echeances, ConnexionX& x,
                    const FilAudio& fil);
    bool evenementFenetre (const Echeance& e, FenetrePlugin& f, ConnexionX& x);
    // Prints what came: the plug-in's events, the tool's own, and X errors.
    void afficherEvenements();

    const Configuration& config;
    double frequence;
    Source source;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<Ecoute> ecoute;
    TeteLecture tete;
    bool prepare = false;
    // The latency before the first change not yet followed by a display, and when that change came.
    int latenceAvantChangement = -1;
    double instantChangement = 0.0;
    const double debutOutil;
};
} // namespace hote
