/*
 * Runs the measuring thread. Each pass of Boucle first re-prepares the analyser when the
 * preparation counter has changed. It then drains the meter ring into MesurePiste in chunks of at
 * most tailleLecture samples. At most every intervallePublication ms it hands a snapshot to the
 * owner and, while audio arrived within fenetreAudio ms and a leader is linked, sends the measures
 * message. run only supplies the high-resolution millisecond clock and sleeps for the time each
 * pass returns. Until a preparation succeeds, the ring is emptied without measuring, so the
 * producer never finds it full.
 */
#include "analyse/FilMesure.h"

#include "reseau/Messages.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vexalune
{
FilMesure::FilMesure (Liens l, std::function<void (const juce::var&)> e)
    : juce::Thread ("Vexalune mesure"), liens (std::move (l)), envoi (std::move (e))
{
}

void FilMesure::run()
{
    // Denormals are flushed for the whole life of this thread's filtering and FFT work.
    juce::ScopedNoDenormals sansDenormaux;
    // The loop lives on run's stack, so its analyser and buffers belong to this thread and end
    // with it.
    Boucle boucle (
        liens, [] { return juce::Time::getMillisecondCounterHiRes(); }, envoi);

    while (! threadShouldExit())
    {
        // A zero result means samples are still queued, so the next pass starts at once without
        // sleeping.
        const int attente = boucle.pas();
        if (attente > 0)
            wait (attente);
    }
}

juce::var FilMesure::messageMesures (const BilanMesure& bilan, StatistiquesReduction reduction,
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

FilMesure::Boucle::Boucle (Liens l, std::function<double()> h, std::function<void (const juce::var&)> e)
    : liens (std::move (l)), horloge (std::move (h)), envoi (std::move (e)), gauche ((size_t) tailleLecture, 0.0f),
      droite ((size_t) tailleLecture, 0.0f)
{
}

int FilMesure::Boucle::pas()
{
    // Preparation comes before reading, so no sample is measured with settings from before a
    // format change.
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
    // Checked after reading: lire stops at maximumParPassage, so samples can remain and the loop
    // then goes round again at once.
    return liens.anneau.fifo.getNumReady() > 0 ? 0 : attenteVide;
}

void FilMesure::Boucle::preparerSiBesoin()
{
    // The counter first, then the format: prepareToPlay writes them in the other order.
    const int compteur = liens.compteurPreparation.load();
    // dernierCompteur starts at -1, so any other counter value triggers the first preparation; an
    // unchanged counter means nothing to redo.
    if (compteur == dernierCompteur)
        return;
    dernierCompteur = compteur;

    const double frequence = liens.frequence.load();
    const int canaux = liens.canaux.load();
    // A rate of zero or below keeps the previous preparation (or none), but the ring is still
    // emptied.
    if (frequence > 0.0)
    {
        mesure.preparer (frequence, canaux);
        prepare = true;
    }
    // Samples queued before the change were captured in the old format, so they are dropped rather
    // than measured with the new settings.
    viderAnneau();
}

void FilMesure::Boucle::viderAnneau()
{
    auto& fifo = liens.anneau.fifo;
    // The ready count is read again after each release, since the producer may add samples
    // meanwhile; the loop stops only when it finds none.
    for (int n = fifo.getNumReady(); n > 0; n = fifo.getNumReady())
        fifo.finishedRead (n);
}

void FilMesure::Boucle::lire()
{
    auto& anneau = liens.anneau;
    int total = 0;
    // The cap of 192000 samples per pass lets publier run even when the producer keeps the ring
    // busy.
    while (total < maximumParPassage)
    {
        const int disponibles = anneau.fifo.getNumReady();
        if (disponibles < 1)
            break;
        const int n = juce::jmin (disponibles, tailleLecture);

        int debut1, taille1, debut2, taille2;
        // A read can straddle the ring's end, so it comes as two spans, copied one after the other
        // into the local buffers.
        anneau.fifo.prepareToRead (n, debut1, taille1, debut2, taille2);
        std::copy_n (anneau.gauche.begin() + debut1, taille1, gauche.begin());
        std::copy_n (anneau.droite.begin() + debut1, taille1, droite.begin());
        std::copy_n (anneau.gauche.begin() + debut2, taille2, gauche.begin() + taille1);
        std::copy_n (anneau.droite.begin() + debut2, taille2, droite.begin() + taille1);
        // The read index moves only once the samples are out.
        anneau.fifo.finishedRead (taille1 + taille2);

        mesure.ajouter (gauche.data(), droite.data(), taille1 + taille2);
        total += taille1 + taille2;
        // publier sends to the leader only within fenetreAudio of this time.
        derniereLecture = horloge();
    }
}

void FilMesure::Boucle::publier()
{
    const double maintenant = horloge();
    // The negated test also skips publication when the difference is NaN.
    if (! (maintenant - dernierePublication > intervallePublication))
        return;
    dernierePublication = maintenant;

    const auto bilan = mesure.instantane();
    // The reduction is collected on every publication, even one that sends nothing. Each message's
    // reduction therefore covers only the time since the previous publication.
    const auto reduction = liens.releverReduction();
    liens.publier (bilan);

    if (bilan.valide && maintenant - derniereLecture < fenetreAudio && liens.relie.load())
    {
        std::array<float, 3> cloches {};
        for (size_t b = 0; b < cloches.size(); ++b)
            cloches[b] = liens.gainsCloches[b].load();
        envoi (messageMesures (bilan, reduction, cloches));
    }
}
} // namespace vexalune
