#pragma once

#include "dsp/TransformeeFourier.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Zero-latency convolution by one real FIR of both channels at once (channel 0 as the real part, channel 1
// as the imaginary part of one complex signal), with non-uniform partitions: the first taps directly, then
// levels of growing partition sizes whose spectra multiply a frequency-domain history of the input.
//
// That history does not depend on the FIR, so FIRs change without a gap: an incoming FIR runs on the same
// past input as the one sounding and the output cross-fades from one to the other. FIRs live in kernels
// that a designer thread fills and the audio thread schedules; each kernel's state is an atomic, so neither
// side ever waits. A level's work for one block of input is spread over the next block, in steps fixed by
// the sample count alone: no audio block carries a burst, and the result never depends on the block sizes.
namespace vexalune
{
class ConvolutionPartitionnee
{
public:
    // Partition size P, first tap covered (a multiple D.P, D at least 2) and number of partitions. The
    // level's work for output block i (samples iP .. iP + P - 1) runs during block i - 1, once input block
    // i - 2 is complete; its partition p meets the spectrum of input block i - D - p.
    struct Niveau
    {
        int taille, debut, nombre;
    };

    static constexpr int tailleTete = 128; // taps convolved directly
    static constexpr int pasMinimal = 64;  // the smallest partition, and the grain of the work

    // Levels of a FIR of N taps (a power of two, at least 512): partitions growing fourfold up to N/8.
    static std::vector<Niveau> decoupage (int tailleFir);

    enum Etat : int
    {
        libre,
        enConception, // the designer writes it
        pret,         // designed, offered to the audio thread
        programme     // the audio thread's: sounding or waiting for its hand-over
    };

    // Not concurrently with anything else. Allocates every buffer; all kernels free, nothing scheduled.
    // Each cross-fade lasts longueurFondu samples (at least 1) and follows a one-pole curve of time
    // constant constanteFondu samples, scaled to reach 1 on its last sample (a straight line when 0).
    void preparer (int tailleFir, int nombreNoyaux, int longueurFondu, double constanteFondu = 0.0);

    int nombreNoyaux() const noexcept { return (int) noyaux.size(); }
    int tailleTravail() const noexcept { return 2 * pMax; }
    int longueurFondu() const noexcept { return fondu; }
    // Samples between a hand-over's scheduling and the earliest start of its cross-fade.
    int avanceMinimale() const noexcept { return 2 * pMax + pasMinimal; }
    Etat etat (int noyau) const noexcept;

    // Designer side. reserver takes a free kernel (-1 when none); remplir writes a reserved kernel from N
    // taps, with scratch buffers of tailleTravail floats; publier offers it; reprendre takes back a kernel
    // still on offer (false when the audio thread took it first).
    int reserver() noexcept;
    void remplir (int noyau, const float* taps, float* travailRe, float* travailIm) noexcept;
    void publier (int noyau) noexcept;
    bool reprendre (int noyau) noexcept;

    // Audio thread. prendre takes an offered kernel (false when it was taken back); abandonner frees a
    // kernel taken but not scheduled.
    bool prendre (int noyau) noexcept;
    void abandonner (int noyau) noexcept { liberer (noyau); }
    // The kernel sounds from now on, without a fade; every other scheduled kernel is freed. For a
    // convolution whose history was just cleared, or the first kernel after preparation.
    void installer (int noyau) noexcept;
    // A hand-over whose cross-fade starts at `instantFondu` (at least avanceMinimale() from now and at
    // least one fade after the previous one). False when the schedule is full.
    bool programmer (int noyau, int64_t instantFondu) noexcept;
    // The last scheduled kernel, when no work has started on it yet, gives way to another at the same
    // instant; it is freed. False when there is no such kernel.
    bool remplacerDernier (int noyau) noexcept;
    bool dernierRemplacable() const noexcept;
    bool programmePlein() const noexcept { return nombreEntrees == (int) entrees.size(); }
    int64_t instantDernier() const noexcept { return entrees[(std::size_t) (nombreEntrees - 1)].instant; }
    int noyauDernier() const noexcept { return entrees[(std::size_t) (nombreEntrees - 1)].noyau; }

    // Clears the input history and all work in progress; the last scheduled kernel sounds alone.
    void reinitialiser() noexcept;
    // Convolves the first one or two channels in place.
    void traiter (float* const* canaux, int nombreCanaux, int nombreEchantillons) noexcept;
    // Samples processed since preparation: the clock of the schedule.
    int64_t instant() const noexcept { return temps; }

private:
    struct Noyau
    {
        std::vector<float> tete; // first taps, last one first
        std::vector<float> spectresRe, spectresIm;
        std::vector<float> sortieRe, sortieIm; // the levels' output, read then cleared as time passes
        std::atomic<int> etat { libre };
    };

    // The work of one level for one output block, as a list of small tasks: the passes of the input
    // block's FFT, then for each kernel live during the output block its products with every partition
    // and the passes of its inverse FFT.
    struct Travail
    {
        bool actif = false;
        int64_t bloc = 0, debut = 0;
        int tache = 0, taches = 0;
        double fait = 0.0, total = 0.0;
        int nombreFiltres = 0;
        std::vector<int> filtres;
    };

    struct EtatNiveau
    {
        Niveau geometrie {};
        int decalage = 0; // of its spectra in a kernel, in bins
        int spectres = 0; // input spectra kept
        TransformeeFourier fft;
        std::vector<float> historiqueRe, historiqueIm; // spectra of the last input blocks
        std::vector<float> accumRe, accumIm;
        double poidsFft = 0.0, poidsProduit = 0.0;
        Travail travail;
    };

    struct Entree
    {
        int noyau = -1;
        int64_t instant = 0;
    };

    void liberer (int noyau) noexcept;
    void retirerAnciens (int64_t maintenant) noexcept;
    int64_t prochaineFrontiere (int64_t maintenant) const noexcept;
    void calculerSortie (int noyau, int64_t debut, int n, float* sortieRe, float* sortieIm) noexcept;
    void commencerTravail (EtatNiveau& niveau, int64_t fin) noexcept;
    void avancerTravail (EtatNiveau& niveau, int64_t fin) noexcept;
    void executerTache (EtatNiveau& niveau) noexcept;

    std::vector<Noyau> noyaux;
    std::vector<EtatNiveau> niveaux;
    int pMax = 0;
    int fondu = 1;
    std::vector<float> poidsFondu; // weight of the incoming kernel, sample by sample

    // Input as complex samples: a ring for the levels' FFTs, and a short mirrored one for the direct taps.
    std::vector<float> entreeRe, entreeIm;
    int masqueEntree = 0;
    std::vector<float> recentRe, recentIm;
    static constexpr int tailleRecent = 256;
    int masqueSortie = 0;

    std::vector<Entree> entrees;
    int nombreEntrees = 0;
    int64_t temps = 0;

    // Scratch for one sub-block: the output of up to two kernels.
    std::vector<float> yRe, yIm, zRe, zIm;
};
} // namespace vexalune
