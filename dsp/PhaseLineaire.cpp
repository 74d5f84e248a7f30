#include "dsp/PhaseLineaire.h"

#include <cmath>

namespace vexalune
{
namespace
{
// Linear output gain of a volume in dB; a volume that is not a number means 0 dB.
float gainDeVolume (float volumeDb)
{
    if (std::isnan (volumeDb))
        return 1.0f;
    return std::pow (10.0f, 0.05f * juce::jlimit (-48.0f, 12.0f, volumeDb));
}

double enDb (float gain)
{
    return 20.0 * std::log10 ((double) gain);
}

bool memesCloches (const ReglagesEQ& a, const ReglagesEQ& b)
{
    for (size_t k = 0; k < a.cloches.size(); ++k)
        if (a.cloches[k].dynamique != b.cloches[k].dynamique)
            return false;
    return true;
}
} // namespace

PhaseLineaire::PhaseLineaire() : juce::Thread ("Vexalune phase lineaire")
{
    lissageVolume.setCurrentAndTargetValue (1.0f);
}

PhaseLineaire::~PhaseLineaire()
{
    stopThread (2000);
}

int PhaseLineaire::longueurFir (double fs)
{
    if (fs > 100000.0)
        return 65536;
    if (fs > 50000.0)
        return 32768;
    return 16384;
}

float PhaseLineaire::echelleFftInverse()
{
    static const float echelle = []
    {
        juce::dsp::FFT fft (4);
        std::vector<float> donnees (32, 0.0f);
        for (int i = 0; i <= 8; ++i)
            donnees[(size_t) (2 * i)] = 1.0f;
        fft.performRealOnlyInverseTransform (donnees.data());
        return donnees[0] != 0.0f ? 1.0f / donnees[0] : 1.0f;
    }();
    return echelle;
}

bool PhaseLineaire::memeCourbeStatique (const ReglagesEQ& a, const ReglagesEQ& b)
{
    if (! (a.coupeBas == b.coupeBas && a.penteBas == b.penteBas && a.coupeHaut == b.coupeHaut
           && a.penteHaut == b.penteHaut && a.graveFreq == b.graveFreq && a.graveGain == b.graveGain
           && a.aiguFreq == b.aiguFreq && a.aiguGain == b.aiguGain))
        return false;

    for (size_t k = 0; k < a.cloches.size(); ++k)
    {
        const auto& ca = a.cloches[k];
        const auto& cb = b.cloches[k];
        if (ca.dynamique != cb.dynamique)
            return false;
        if (! ca.dynamique && ! (ca.freq == cb.freq && ca.gain == cb.gain && ca.q == cb.q))
            return false;
    }
    return true;
}

std::vector<float> PhaseLineaire::concevoirFir (const ReglagesEQ& reglages, double fs, int n)
{
    ConcepteurFir concepteur;
    concepteur.preparer (fs, n);
    std::vector<float> resultat ((size_t) n);
    concepteur.concevoir (reglages, resultat.data());
    return resultat;
}

void PhaseLineaire::preparer (double fsDemandee, int bloc, int nbCanaux, const ReglagesEQ& reglages)
{
    stopThread (2000);

    // A rate that is not a positive number is taken as the 48 kHz the engine starts with,
    // as the response model does.
    const double fs = std::isfinite (fsDemandee) && fsDemandee > 0.0 ? fsDemandee : 48000.0;

    frequence = fs;
    tailleFir.store (longueurFir (fs));
    canaux = juce::jlimit (1, 2, nbCanaux);
    blocMax = juce::jmax (32, bloc);
    const int n = tailleFir.load();

    convolution.preparer (n, nombreNoyaux, juce::jmax (1, (int) std::lround (dureeFondu * fs)), constanteFondu * fs);
    egaliseurDynamique.preparer (fs, blocMax, canaux);
    reglagesCourants = reglages;

    generations = derniereGeneration = 0;
    {
        const std::lock_guard<std::mutex> verrou (verrouConception);
        concepteur.preparer (fs, n);
        taps.assign ((size_t) n, 0.0f);
        travailRe.assign ((size_t) convolution.tailleTravail(), 0.0f);
        travailIm.assign ((size_t) convolution.tailleTravail(), 0.0f);
        // Installed before the first block, the first FIR is in step with the latency the host is told.
        const int k = concevoirNoyau (reglages, 0);
        convolution.publier (k);
        convolution.prendre (k);
        convolution.installer (k);
    }
    reglagesProgrammes = reglages;
    instantProgramme = 0;
    immediat = true;

    {
        const juce::SpinLock::ScopedLockType verrou (verrouAttente);
        reglagesEnAttente = reglages;
        enAttente = false;
        generationEnAttente = 0;
    }

    lissageVolume.reset ((int) std::floor (0.02 * fs));
    lissageVolume.setCurrentAndTargetValue (gainDeVolume (reglages.volume));
    volumeDebutDb = volumeFinDb = enDb (lissageVolume.getTargetValue());
    pasVolumeDb = 0.0;
    rampeRestante = 0;
    volumeBloc = { volumeFinDb, 0.0, volumeFinDb, 0 };

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

void PhaseLineaire::poster (const ReglagesEQ& reglages)
{
    reglagesCourants = reglages;

    const float gain = gainDeVolume (reglages.volume);
    if (! juce::approximatelyEqual (gain, lissageVolume.getTargetValue()))
    {
        // The ramp is geometric, so linear in dB: its dB course is followed for the compressor.
        volumeDebutDb = enDb (lissageVolume.getCurrentValue());
        lissageVolume.setTargetValue (gain);
        volumeFinDb = enDb (gain);
        rampeRestante = lissageVolume.isSmoothing() ? (int) std::floor (0.02 * frequence) : 0;
        pasVolumeDb = rampeRestante > 0 ? (volumeFinDb - volumeDebutDb) / (double) rampeRestante : 0.0;
        if (rampeRestante == 0)
            volumeDebutDb = volumeFinDb;
    }

    if (horsTempsReel)
        return; // designed by traiter, in the block that carries the change

    const juce::SpinLock::ScopedTryLockType verrou (verrouAttente);
    if (! verrou.isLocked())
        return;
    if (! memeCourbeStatique (reglages, reglagesEnAttente))
    {
        reglagesEnAttente = reglages;
        enAttente = true;
        generationEnAttente = ++generations;
    }
}

int PhaseLineaire::concevoirNoyau (const ReglagesEQ& reglages, uint64_t generation)
{
    const int k = convolution.reserver();
    if (k < 0)
        return -1;
    concepteur.concevoir (reglages, taps.data());
    convolution.remplir (k, taps.data(), travailRe.data(), travailIm.data());
    origines[(size_t) k] = { reglages, generation };
    return k;
}

// The hand-over starts half the FIR after this block's start, where this block's input comes out: a change
// lands where it was made, and the dynamic bells, which switch in this block's input, meet the FIR made for
// them. A change too close to the previous one takes that one's place instead.
void PhaseLineaire::adopter (int k)
{
    const auto& origine = origines[(size_t) k];
    if (immediat)
    {
        convolution.installer (k);
    }
    else
    {
        const int64_t maintenant = convolution.instant();
        const int fondu = convolution.longueurFondu();
        const int64_t ecart = (int64_t) std::lround (ecartMinimal * frequence);
        bool fait = false;
        if (convolution.dernierRemplacable()
            && (convolution.programmePlein()
                || (maintenant - instantProgramme < ecart && memesCloches (origine.reglages, reglagesProgrammes))))
            fait = convolution.remplacerDernier (k);
        if (! fait)
        {
            const int64_t sortieDuBloc = maintenant + tailleFir.load() / 2;
            fait = convolution.programmer (k, std::max (sortieDuBloc, convolution.instantDernier() + fondu));
            if (fait)
                instantProgramme = maintenant;
        }
        if (! fait)
        {
            convolution.abandonner (k); // nowhere to put it: the next change tries again
            return;
        }
    }
    reglagesProgrammes = origine.reglages;
    derniereGeneration = origine.generation;
}

// Takes the newest finished kernel, if it is newer than the last one scheduled; older ones are freed.
void PhaseLineaire::prendreNoyauPret()
{
    int meilleur = -1;
    for (int k = 0; k < nombreNoyaux; ++k)
    {
        if (convolution.etat (k) != ConvolutionPartitionnee::pret || ! convolution.prendre (k))
            continue;
        if (origines[(size_t) k].generation > derniereGeneration
            && (meilleur < 0 || origines[(size_t) k].generation > origines[(size_t) meilleur].generation))
        {
            if (meilleur >= 0)
                convolution.abandonner (meilleur);
            meilleur = k;
        }
        else
        {
            convolution.abandonner (k);
        }
    }
    if (meilleur >= 0)
        adopter (meilleur);
}

// Offline: the block's static curve is designed here, waiting for the design thread if it is busy.
void PhaseLineaire::concevoirMaintenant()
{
    const std::lock_guard<std::mutex> verrou (verrouConception);
    for (int k = 0; k < nombreNoyaux; ++k)
        if (convolution.etat (k) == ConvolutionPartitionnee::pret)
            convolution.reprendre (k);
    {
        const juce::SpinLock::ScopedLockType attente (verrouAttente);
        reglagesEnAttente = reglagesCourants;
        enAttente = false;
    }
    const int k = concevoirNoyau (reglagesCourants, ++generations);
    if (k < 0)
        return;
    convolution.publier (k);
    convolution.prendre (k);
    adopter (k);
}

void PhaseLineaire::traiter (juce::AudioBuffer<float>& tampon, int nbCanaux, int n)
{
    if (horsTempsReel)
    {
        if (! memeCourbeStatique (reglagesCourants, reglagesProgrammes))
            concevoirMaintenant();
    }
    else
    {
        prendreNoyauPret();
    }
    immediat = false;

    // The dynamic bells are those of the newest FIR scheduled: a bell changes sides in both at once.
    pourDynamiques = reglagesCourants;
    for (size_t b = 0; b < pourDynamiques.cloches.size(); ++b)
        pourDynamiques.cloches[b].dynamique = reglagesProgrammes.cloches[b].dynamique;

    float* pointeurs[2] = { tampon.getWritePointer (0), nbCanaux > 1 ? tampon.getWritePointer (1) : nullptr };
    egaliseurDynamique.traiter (pointeurs, nbCanaux, n, pourDynamiques);
    convolution.traiter (pointeurs, nbCanaux, n);
    appliquerVolume (tampon, nbCanaux, n);
}

void PhaseLineaire::appliquerVolume (juce::AudioBuffer<float>& tampon, int nbCanaux, int n)
{
    volumeBloc = { volumeDebutDb, pasVolumeDb, volumeFinDb, rampeRestante };
    if (rampeRestante > n)
    {
        volumeDebutDb += pasVolumeDb * (double) n;
        rampeRestante -= n;
    }
    else
    {
        volumeDebutDb = volumeFinDb;
        rampeRestante = 0;
    }

    if (! lissageVolume.isSmoothing() && std::abs (lissageVolume.getTargetValue() - 1.0f) <= 1.0e-7f)
        return;
    float* pointeurs[2] = { tampon.getWritePointer (0), nbCanaux > 1 ? tampon.getWritePointer (1) : nullptr };
    for (int i = 0; i < n; ++i)
    {
        const float g = lissageVolume.getNextValue();
        for (int c = 0; c < nbCanaux; ++c)
            pointeurs[c][i] *= g;
    }
}

void PhaseLineaire::reinitialiser()
{
    convolution.reinitialiser();
    egaliseurDynamique.reinitialiser();
    immediat = true;
}

void PhaseLineaire::run()
{
    while (! threadShouldExit())
    {
        wait (20);
        if (threadShouldExit())
            return;

        ReglagesEQ aConcevoir;
        uint64_t generation = 0;
        {
            const juce::SpinLock::ScopedLockType verrou (verrouAttente);
            if (! enAttente)
                continue;
            aConcevoir = reglagesEnAttente;
            generation = generationEnAttente;
            enAttente = false;
        }

        const std::lock_guard<std::mutex> verrou (verrouConception);
        const int k = concevoirNoyau (aConcevoir, generation);
        if (k < 0)
        {
            // Every kernel is in use: ask again at the next pass, unless newer settings came meanwhile.
            const juce::SpinLock::ScopedLockType attente (verrouAttente);
            enAttente = true;
            continue;
        }
        convolution.publier (k);
        // An older FIR still on offer is dropped: the newest wins.
        for (int j = 0; j < nombreNoyaux; ++j)
            if (j != k && convolution.etat (j) == ConvolutionPartitionnee::pret
                && origines[(size_t) j].generation < generation)
                convolution.reprendre (j);
    }
}
} // namespace vexalune
