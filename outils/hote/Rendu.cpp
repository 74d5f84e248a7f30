// Offline work: the signal written as it is, rendered through the plug-in, and two files compared.
#include "FichiersWav.h"
#include "Niveaux.h"
#include "Session.h"
#include "Sortie.h"
#include "TaillesBlocs.h"
#include "Traitement.h"

#include <climits>
#include <cmath>

namespace hote
{
namespace
{
juce::String nomTransport (Transport t)
{
    switch (t)
    {
        case Transport::lecture: return "lecture";
        case Transport::arret: return "arret";
        case Transport::aucun: return "aucun";
    }
    return {};
}

juce::String resume (const juce::AudioBuffer<float>& audio, double frequence)
{
    const int canaux = audio.getNumChannels();
    return juce::String (audio.getNumSamples()) + " echantillons | " + juce::String (canaux)
           + (canaux > 1 ? " canaux | " : " canal | ") + juce::String (frequence) + " Hz";
}
} // namespace

bool Session::generer (const juce::File& fichier)
{
    juce::String erreur;
    if (! ecrireWav (fichier, source.audio, source.frequence, erreur))
    {
        ecrireErreur (erreur);
        return false;
    }
    Niveaux niveaux;
    niveaux.reinitialiser();
    niveaux.ajouter (source.audio, source.audio.getNumChannels(), 0, source.audio.getNumSamples());
    ecrire ("genere: " + fichier.getFullPathName() + " | " + resume (source.audio, source.frequence));
    ecrire ("niveau: " + niveaux.texte());
    return true;
}

bool Session::rendre (const juce::File& fichier)
{
    if (! preparerDeNouveau (true))
        return false;

    const int longueur = source.audio.getNumSamples();
    juce::AudioBuffer<float> resultat (juce::jmax (1, instance->getTotalNumOutputChannels()), longueur);
    resultat.clear();

    Traitement traitement (*instance, tete, source.audio, config.blocMax, false);
    if (! preparerAutomation (traitement))
        return false;
    TaillesBlocs tailles (config.blocMin, config.blocMax, config.graine);
    int blocs = 0, plusPetit = INT_MAX, plusGrand = 0;
    while (traitement.echantillonsTraites() < longueur)
    {
        const int n = (int) juce::jmin ((juce::int64) tailles.suivante(), longueur - traitement.echantillonsTraites());
        traitement.traiter (n, &resultat);
        ++blocs;
        plusPetit = juce::jmin (plusPetit, n);
        plusGrand = juce::jmax (plusGrand, n);
    }
    traitement.arreter();
    // The next action prepares the plug-in again, in real time.
    prepare = false;

    juce::String erreur;
    if (! ecrireWav (fichier, resultat, frequence, erreur))
    {
        ecrireErreur (erreur);
        return false;
    }
    ecrire ("rendu: " + fichier.getFullPathName() + " | " + resume (resultat, frequence) + " | " + juce::String (blocs)
            + " blocs de " + juce::String (blocs > 0 ? plusPetit : 0) + " a " + juce::String (plusGrand)
            + " | transport " + nomTransport (config.transport) + " | latence "
            + juce::String (instance->getLatencySamples()));
    ecrire ("niveau entree: " + traitement.entree.texte());
    ecrire ("niveau sortie: " + traitement.sortie.texte());
    afficherFenetres (traitement);
    return true;
}

bool Session::comparer (const juce::File& a, const juce::File& b)
{
    juce::AudioBuffer<float> x, y;
    double fx = 0.0, fy = 0.0;
    juce::String erreur;
    if (! lireWav (a, x, fx, erreur) || ! lireWav (b, y, fy, erreur))
    {
        ecrireErreur (erreur);
        return false;
    }
    const int canaux = juce::jmin (x.getNumChannels(), y.getNumChannels());
    const int n = juce::jmin (x.getNumSamples(), y.getNumSamples());
    double ecart = 0.0;
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < n; ++i)
            ecart = juce::jmax (ecart, std::abs ((double) x.getSample (c, i) - (double) y.getSample (c, i)));

    const bool memeForme = x.getNumChannels() == y.getNumChannels() && x.getNumSamples() == y.getNumSamples()
                           && juce::approximatelyEqual (fx, fy);
    ecrire ("comparaison: " + a.getFileName() + " " + resume (x, fx) + " ; " + b.getFileName() + " " + resume (y, fy));
    ecrire ("meme forme: " + juce::String (memeForme ? "oui" : "non"));
    ecrire ("ecart max: " + texteDb (ecart) + " dBFS");
    return true;
}
} // namespace hote
