// A real-time run: an audio thread feeds the plug-in at the pace of the sample rate while this
// (message) thread keeps the message loop going, applies the timed events and prints what the host hears.
#include "FilAudio.h"
#include "Messages.h"
#include "Ressources.h"
#include "Session.h"
#include "Sortie.h"

#include <algorithm>
#include <cmath>

namespace hote
{
// Applies one timed event on the message thread. It renames the track, flips the transport flag in
// `tete`, or sets a parameter through regler. Window events are noted and skipped because this run
// opens no window. It returns false only when regler does, or when the kind is unlisted.
bool Session::appliquerEcheance (const Echeance& e)
{
    switch (e.genre)
    {
        case Echeance::Genre::piste:
        {
            juce::AudioProcessor::TrackProperties proprietes;
            proprietes.name = e.nom;
            instance->updateTrackProperties (proprietes);
            ecoute->noter ("piste " + entreGuillemets (e.nom));
            return true;
        }
        case Echeance::Genre::arret:
            tete.enLecture.store (false);
            ecoute->noter ("transport arret");
            return true;
        case Echeance::Genre::lecture:
            tete.enLecture.store (true);
            ecoute->noter ("transport lecture");
            return true;
        case Echeance::Genre::regler: return regler (e.nom, e.valeur, false);
        case Echeance::Genre::souris:
        case Echeance::Genre::clic:
        case Echeance::Genre::doubleClic:
        case Echeance::Genre::glisser:
        case Echeance::Genre::capture:
        case Echeance::Genre::taille: ecoute->noter ("note: evenement de fenetre sans fenetre, ignore"); return true;
    }
    return false;
}

bool Session::jouer (double secondes)
{
    if (! preparerDeNouveau (false))
        return false;

    // The list is copied and stable-sorted by time, so events with equal times keep their
    // command-line order.
    auto echeances = config.echeances;
    std::stable_sort (echeances.begin(), echeances.end(),
                      [] (const Echeance& a, const Echeance& b) { return a.instant < b.instant; });

    // The sample count is rounded to the nearest whole sample: 2.5 s at 48000 Hz gives 120000.
    const auto total = (juce::int64) std::llround (secondes * frequence);
    Traitement traitement (*instance, tete, source.audio, config.blocMax, true);
    if (! preparerAutomation (traitement))
        return false;
    TaillesBlocs tailles (config.blocMin, config.blocMax, config.graine);
    const double debut = maintenantMs();
    ecoute->definirOrigine (debut);
    ecoute->noter ("jouer: debut | " + juce::String (secondes) + " s | transport "
                   + (config.transport == Transport::lecture ? "lecture"
                      : config.transport == Transport::arret ? "arret"
                                                             : "aucun"));

    FilAudio fil (traitement, tailles, frequence, total, debut);
    const auto processeurAvant = lireTempsProcesseur();
    // The processor time is sampled before the thread starts, so the figure covers the whole run.
    fil.startThread (juce::Thread::Priority::high);

    bool reussi = true;
    size_t prochaine = 0;
    double plusLongTour = 0.0; // processor time of the plug-in's work on the message thread, at once
    // Each turn pumps messages for about 5 ms. It then applies every event whose time, in seconds
    // since `debut`, has come, and prints what the listener gathered. The loop ends once the audio
    // thread has played `total` and waited for its last sample to be due.
    while (! fil.fini.load())
    {
        const double debutTour = tempsProcesseurDuFilMs();
        tournerMessages (5);
        // This tracks processor time spent by the message thread within one turn, not wall time.
        plusLongTour = std::max (plusLongTour, tempsProcesseurDuFilMs() - debutTour);
        const double maintenant = (maintenantMs() - debut) / 1000.0;
        // The call comes before `&& reussi`, so an earlier failure never stops later events from
        // being applied.
        for (; prochaine < echeances.size() && echeances[prochaine].instant <= maintenant; ++prochaine)
            reussi = appliquerEcheance (echeances[prochaine]) && reussi;
        ecoute->afficher();
    }
    const auto processeurApres = lireTempsProcesseur();
    const double finJeu = maintenantMs();
    // Processing is stopped, then pending messages are let through, then the last notes are
    // printed, so output the plug-in posted at the end still shows.
    fil.stopThread (2000);
    traitement.arreter();
    laisserPasserMessages();
    ecoute->afficher();

    const double duree = (maintenantMs() - debut) / 1000.0;
    // Events timed after the end are reported but not applied.
    for (; prochaine < echeances.size(); ++prochaine)
        ecrire ("note: evenement a " + juce::String (echeances[prochaine].instant) + " s apres la fin, ignore");
    ecrire ("jouer: " + juce::String ((double) total / frequence, 3) + " s de signal en " + juce::String (duree, 3)
            + " s | " + juce::String (fil.blocs.load()) + " blocs | " + juce::String (fil.retards.load())
            + " en retard | latence " + juce::String (instance->getLatencySamples()));
    ecrire ("processeur: " + texteTempsProcesseur (processeurAvant, processeurApres, finJeu - debut));
    ecrire ("boucle de messages: plus long tour " + juce::String (plusLongTour, 1) + " ms de processeur");
    if (const auto memoire = memoireCreteMo(); memoire >= 0.0)
        ecrire ("memoire: crete " + juce::String (memoire, 1) + " Mo");
    ecrire ("niveau entree: " + traitement.entree.texte());
    ecrire ("niveau sortie: " + traitement.sortie.texte());
    afficherFenetres (traitement);
    // The listener's time origin goes back to the tool's start for later actions.
    ecoute->definirOrigine (debutOutil);
    return reussi;
}
} // namespace hote
