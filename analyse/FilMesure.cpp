#include "analyse/FilMesure.h"

#include "reseau/Messages.h"

void VexaluneProcessor::FilMesure::run()
{
    juce::ScopedNoDenormals sansDenormaux;
    auto* membre = &processeur->membre;
    Boucle boucle (
        *processeur, [] { return juce::Time::getMillisecondCounterHiRes(); },
        [membre] (const juce::var& message) { membre->envoyer (message); });

    while (! threadShouldExit())
    {
        const int attente = boucle.pas();
        if (attente > 0)
            wait (attente);
    }
}

juce::var VexaluneProcessor::FilMesure::messageMesures (const vexalune::BilanMesure& bilan,
                                                        vexalune::StatistiquesReduction reduction,
                                                        const std::array<float, 3>& cloches)
{
    morvell::reseau::Mesures m;
    m.lufs = bilan.lufs;
    m.crete = bilan.creteDb;
    m.bandes = bilan.bandes;
    m.secondes = bilan.secondes;
    m.reduction = (double) reduction.moyenne;
    m.reductionCrete = (double) reduction.crete;
    for (size_t b = 0; b < cloches.size(); ++b)
        m.clochesAppliquees[b] = (double) cloches[b];
    return morvell::reseau::messageMesures (m);
}

VexaluneProcessor::FilMesure::Boucle::Boucle (VexaluneProcessor& p, std::function<double()> h,
                                              std::function<void (const juce::var&)> e)
    : processeur (p), horloge (std::move (h)), envoi (std::move (e)), gauche ((size_t) tailleLecture, 0.0f),
      droite ((size_t) tailleLecture, 0.0f)
{
}

int VexaluneProcessor::FilMesure::Boucle::pas()
{
    preparerSiBesoin();
    if (prepare)
    {
        lire();
        publier();
    }
    else
    {
        // Nothing to measure with yet: drop the audio rather than spin on a full ring.
        viderAnneau();
    }
    return processeur.anneauMesure.fifo.getNumReady() > 0 ? 0 : attenteVide;
}

void VexaluneProcessor::FilMesure::Boucle::preparerSiBesoin()
{
    // The counter first, then the format: prepareToPlay writes them in the other order.
    const int compteur = processeur.compteurPreparation.load();
    if (compteur == dernierCompteur)
        return;
    dernierCompteur = compteur;

    const double frequence = processeur.frequenceMesure.load();
    const int canaux = processeur.canauxMesure.load();
    if (frequence > 0.0)
    {
        mesure.preparer (frequence, canaux);
        prepare = true;
    }
    viderAnneau();
}

void VexaluneProcessor::FilMesure::Boucle::viderAnneau()
{
    auto& fifo = processeur.anneauMesure.fifo;
    for (int n = fifo.getNumReady(); n > 0; n = fifo.getNumReady())
        fifo.finishedRead (n);
}

void VexaluneProcessor::FilMesure::Boucle::lire()
{
    auto& anneau = processeur.anneauMesure;
    int total = 0;
    while (total < maximumParPassage)
    {
        const int disponibles = anneau.fifo.getNumReady();
        if (disponibles < 1)
            break;
        const int n = juce::jmin (disponibles, tailleLecture);

        int debut1, taille1, debut2, taille2;
        anneau.fifo.prepareToRead (n, debut1, taille1, debut2, taille2);
        std::copy_n (anneau.gauche.begin() + debut1, taille1, gauche.begin());
        std::copy_n (anneau.droite.begin() + debut1, taille1, droite.begin());
        std::copy_n (anneau.gauche.begin() + debut2, taille2, gauche.begin() + taille1);
        std::copy_n (anneau.droite.begin() + debut2, taille2, droite.begin() + taille1);
        // The read index moves only once the samples are out.
        anneau.fifo.finishedRead (taille1 + taille2);

        mesure.ajouter (gauche.data(), droite.data(), taille1 + taille2);
        total += taille1 + taille2;
        derniereLecture = horloge();
    }
}

void VexaluneProcessor::FilMesure::Boucle::publier()
{
    const double maintenant = horloge();
    if (! (maintenant - dernierePublication > intervallePublication))
        return;
    dernierePublication = maintenant;

    const auto bilan = mesure.instantane();
    const auto reduction = processeur.compresseur.releverStatistiques();
    {
        const juce::SpinLock::ScopedLockType verrou (processeur.verrouBilan);
        processeur.bilan = bilan;
    }

    if (bilan.valide && maintenant - derniereLecture < fenetreAudio && processeur.membre.relie.load())
    {
        std::array<float, 3> cloches {};
        for (size_t b = 0; b < cloches.size(); ++b)
            cloches[b] = processeur.gainsDynamiques[b].load();
        envoi (messageMesures (bilan, reduction, cloches));
    }
}
