#pragma once

#include "dsp/Compresseur.h"
#include "dsp/ConcepteurFir.h"
#include "dsp/ConvolutionPartitionnee.h"
#include "dsp/Egaliseur.h"
#include "dsp/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Linear-phase EQ engine: the static curve as a long symmetric FIR run by convolution, the dynamic bells
// as state-variable filters before it and the output volume after it.
//
// The thread "Vexalune phase lineaire" designs new FIRs into kernels of the convolution; the audio thread
// only tries its locks and takes finished kernels. A new FIR takes over on the same input history as the
// one sounding, with a cross-fade from where the block that carried its settings comes out (half the FIR
// later), so a change lands where it was made; the dynamic bells switch between dynamic and static at that
// same block, in step with the FIR that includes or leaves out the bell. Offline, every change of the
// static curve is designed and installed before its block is processed.
namespace vexalune
{
class PhaseLineaire : public juce::Thread
{
public:
    PhaseLineaire();
    ~PhaseLineaire() override;

    // Host thread, no block running: designs and installs the first FIR so it is live from the first block,
    // then (re)starts the thread.
    void preparer (double frequenceEchantillonnage, int blocMaximum, int nombreCanaux, const ReglagesEQ& reglages);
    // Audio thread, every block: sets the volume target and offers the settings to the designer without waiting.
    void poster (const ReglagesEQ& reglages);
    // Audio thread, linear-phase mode only: processes the first nombreCanaux channels in place.
    void traiter (juce::AudioBuffer<float>& tampon, int nombreCanaux, int nombreEchantillons);
    // Audio thread: clears the convolution's and the dynamic bells' memories; the newest FIR sounds at once.
    void reinitialiser();
    // Audio thread, before poster: offline, static changes are designed in the block that carries them.
    void choisirHorsTempsReel (bool horsTempsReelDemande) noexcept { horsTempsReel = horsTempsReelDemande; }
    // The volume that the last traiter applied, sample by sample, for the compressor's threshold.
    const VolumeApplique& volumeApplique() const noexcept { return volumeBloc; }

    void run() override;

    static int longueurFir (double frequenceEchantillonnage);
    static std::vector<float> concevoirFir (const ReglagesEQ& reglages, double frequenceEchantillonnage, int taille);
    static float echelleFftInverse();
    static bool memeCourbeStatique (const ReglagesEQ& a, const ReglagesEQ& b);

    // Cross-fade between two FIRs: a one-pole curve like the engines' own glides, so that a bell moving
    // between the dynamic-only engine and the FIR keeps about its gain on the way.
    static constexpr double dureeFondu = 0.015, constanteFondu = 0.008;
    // Least spacing of two hand-overs: a change within it replaces the hand-over still waiting (unless it
    // moves a bell between static and dynamic).
    static constexpr double ecartMinimal = 0.030;
    // FIRs in memory at once: the one sounding, the one fading out, those waiting for their hand-over (at
    // most (half the FIR + ecartMinimal + dureeFondu) / ecartMinimal, 8 at 44.1 kHz), the one being designed
    // and one on offer.
    static constexpr int nombreNoyaux = 10;

    ConvolutionPartitionnee convolution;
    Egaliseur egaliseurDynamique { true };
    ReglagesEQ reglagesCourants;
    double frequence = 48000.0;
    // Read on the message thread for the latency.
    std::atomic<int32_t> tailleFir { 16384 };
    int32_t canaux = 2;
    int32_t blocMax = 512;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lissageVolume;

    juce::SpinLock verrouAttente;
    ReglagesEQ reglagesEnAttente;
    bool enAttente = false;

private:
    // What a kernel was designed from.
    struct Origine
    {
        ReglagesEQ reglages;
        uint64_t generation = 0;
    };

    // Designs into a free kernel; the caller holds verrouConception. -1 when no kernel is free.
    int concevoirNoyau (const ReglagesEQ& reglages, uint64_t generation);
    // Audio thread: the kernel sounds from the hand-over that matches this block.
    void adopter (int noyau);
    void prendreNoyauPret();
    void concevoirMaintenant();
    void appliquerVolume (juce::AudioBuffer<float>& tampon, int nombreCanaux, int n);

    // The design thread's, or the audio thread's when offline: taken with a wait only there.
    std::mutex verrouConception;
    ConcepteurFir concepteur;
    std::vector<float> taps, travailRe, travailIm;
    std::array<Origine, nombreNoyaux> origines {};

    uint64_t generationEnAttente = 0; // guarded by verrouAttente

    // Audio thread only.
    bool horsTempsReel = false;
    bool immediat = true;
    uint64_t generations = 0, derniereGeneration = 0;
    ReglagesEQ reglagesProgrammes;
    int64_t instantProgramme = 0;
    ReglagesEQ pourDynamiques;
    VolumeApplique volumeBloc;
    double volumeDebutDb = 0.0, volumeFinDb = 0.0, pasVolumeDb = 0.0;
    int rampeRestante = 0;
};
} // namespace vexalune
