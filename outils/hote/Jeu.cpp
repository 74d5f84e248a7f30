// A real-time run: an audio thread feeds the plug-in at the pace of the sample rate while this
// (message) thread keeps the message loop going, applies the timed events and prints what the host hears.
#include "Messages.h"
#include "Ressources.h"
#include "Session.h"
#include "Sortie.h"
#include "TaillesBlocs.h"
#include "Traitement.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace hote
{
namespace
{
class FilAudio : public juce::Thread
{
public:
    FilAudio (Traitement& t, TaillesBlocs& b, double f, juce::int64 n, double debutMs)
        : juce::Thread ("vexalune_hote audio"), traitement (t), tailles (b), frequence (f), total (n), debut (debutMs)
    {
    }

    // Each block is processed when its first sample is due, as an audio callback would be;
    // the run ends when its last sample has played.
    void run() override
    {
        while (! threadShouldExit() && traitement.echantillonsTraites() < total)
        {
            const auto fait = traitement.echantillonsTraites();
            const int n = (int) juce::jmin ((juce::int64) tailles.suivante(), total - fait);
            const double echeance = instant (fait);
            attendre (echeance);
            if (maintenantMs() - echeance > 1000.0 * n / frequence)
                retards.fetch_add (1);
            traitement.traiter (n, nullptr);
            blocs.fetch_add (1);
        }
        attendre (instant (total));
        fini.store (true);
    }

    std::atomic<bool> fini { false };
    std::atomic<int> blocs { 0 }, retards { 0 };

private:
    double instant (juce::int64 echantillon) const { return debut + 1000.0 * (double) echantillon / frequence; }

    void attendre (double echeance)
    {
        for (double reste = echeance - maintenantMs(); reste > 0.0 && ! threadShouldExit();
             reste = echeance - maintenantMs())
            wait (juce::jmax (1, (int) reste));
    }

    Traitement& traitement;
    TaillesBlocs& tailles;
    const double frequence;
    const juce::int64 total;
    const double debut;
};
} // namespace

bool Session::jouer (double secondes)
{
    if (! preparerDeNouveau (false))
        return false;

    auto echeances = config.echeances;
    std::stable_sort (echeances.begin(), echeances.end(),
                      [] (const Echeance& a, const Echeance& b) { return a.instant < b.instant; });

    const auto total = (juce::int64) std::llround (secondes * frequence);
    Traitement traitement (*instance, tete, source.audio, config.blocMax, true);
    TaillesBlocs tailles (config.blocMin, config.blocMax, config.graine);
    const double debut = maintenantMs();
    ecoute->definirOrigine (debut);
    ecoute->noter ("jouer: debut | " + juce::String (secondes) + " s | transport "
                   + (config.transport == Transport::lecture ? "lecture"
                      : config.transport == Transport::arret ? "arret"
                                                             : "aucun"));

    FilAudio fil (traitement, tailles, frequence, total, debut);
    fil.startThread (juce::Thread::Priority::high);

    bool reussi = true;
    size_t prochaine = 0;
    double plusLongTour = 0.0; // processor time of the plug-in's work on the message thread, at once
    while (! fil.fini.load())
    {
        const double debutTour = tempsProcesseurDuFilMs();
        tournerMessages (5);
        plusLongTour = std::max (plusLongTour, tempsProcesseurDuFilMs() - debutTour);
        const double maintenant = (maintenantMs() - debut) / 1000.0;
        for (; prochaine < echeances.size() && echeances[prochaine].instant <= maintenant; ++prochaine)
        {
            const auto& e = echeances[prochaine];
            switch (e.genre)
            {
                case Echeance::Genre::piste:
                {
                    juce::AudioProcessor::TrackProperties proprietes;
                    proprietes.name = e.nom;
                    instance->updateTrackProperties (proprietes);
                    ecoute->noter ("piste " + entreGuillemets (e.nom));
                    break;
                }
                case Echeance::Genre::arret:
                    tete.enLecture.store (false);
                    ecoute->noter ("transport arret");
                    break;
                case Echeance::Genre::lecture:
                    tete.enLecture.store (true);
                    ecoute->noter ("transport lecture");
                    break;
                case Echeance::Genre::regler: reussi = regler (e.nom, e.valeur, false) && reussi; break;
            }
        }
        ecoute->afficher();
    }
    fil.stopThread (2000);
    traitement.arreter();
    laisserPasserMessages();
    ecoute->afficher();

    const double duree = (maintenantMs() - debut) / 1000.0;
    for (; prochaine < echeances.size(); ++prochaine)
        ecrire ("note: evenement a " + juce::String (echeances[prochaine].instant) + " s apres la fin, ignore");
    ecrire ("jouer: " + juce::String ((double) total / frequence, 3) + " s de signal en " + juce::String (duree, 3)
            + " s | " + juce::String (fil.blocs.load()) + " blocs | " + juce::String (fil.retards.load())
            + " en retard | latence " + juce::String (instance->getLatencySamples()));
    ecrire ("boucle de messages: plus long tour " + juce::String (plusLongTour, 1) + " ms de processeur");
    if (const auto memoire = memoireCreteMo(); memoire >= 0.0)
        ecrire ("memoire: crete " + juce::String (memoire, 1) + " Mo");
    ecrire ("niveau entree: " + traitement.entree.texte());
    ecrire ("niveau sortie: " + traitement.sortie.texte());
    ecoute->definirOrigine (debutOutil);
    return reussi;
}
} // namespace hote
