#pragma once

#include "dsp/EtagesEQ.h"
#include "dsp/PassesEtages.h"
#include "dsp/Reglages.h"
#include "dsp/ReponseEQ.h"

#include <array>
#include <cstdint>
#include <vector>

// Zero-latency EQ engine: nine state-variable-filter stages in double precision, the dynamic bells
// and the output volume. One thread at a time; traiter never allocates, locks or waits.
namespace vexalune
{
class Egaliseur
{
public:
    // dynamiqueSeule: only the dynamic bells act (the linear-phase FIR carries the static curve).
    explicit Egaliseur (bool dynamiqueSeuleMode);

    // Not concurrently with traiter. Sizes every buffer; the next block starts at its targets.
    void preparer (double frequenceEchantillonnage, int blocMaximum, int nombreCanaux);
    // Clears all filter memories; the next block takes its targets without smoothing.
    void reinitialiser();
    // Processes the first two channels in place; further channels pass through.
    void traiter (float* const* canaux, int nombreCanaux, int nombreEchantillons, const ReglagesEQ& reglages);
    // Live gain change of bell 0..2 in dB (0 when it is not dynamic).
    double gainDynamique (int indexCloche) const;

    struct EtageEQ
    {
        TypeEtage type = TypeEtage::cloche;
        CibleEtage courant, cible;
        CoefficientsSvf coefs;
        double a1 = 1.0, a2 = 0.0, a3 = 0.0;
        double s1[2] = { 0.0, 0.0 };
        double s2[2] = { 0.0, 0.0 };
        bool enLissage = false;
        bool actif = false;
    };

    struct DetecteurCloche
    {
        bool actif = false;
        double dynCourant = 0.0, dynCible = 0.0;
        double seuilCourant = -30.0, seuilCible = -30.0;
        double puissance = 0.0;
        double quantite = 0.0;
        double gainEffectif = 0.0;
        CoefficientsSvf coefsDebut, coefsFin;
        double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;
        double coefEnveloppe = 1.0;
        double log2FreqDetecteur = 0.0, log2QDetecteur = 0.0;
        double etat1[2] = { 0.0, 0.0 };
        double etat2[2] = { 0.0, 0.0 };
    };

    const bool dynamiqueSeule;
    double frequence = 48000.0;
    int32_t blocMax = 512;
    std::array<double, 17> lissage {};
    double attaqueDyn = 1.0, relacheDyn = 1.0;
    std::array<EtageEQ, nombreEtages> etages {};
    std::array<DetecteurCloche, 3> detecteurs {};
    int32_t positionTrame = 0;
    double volumeDb = 0.0, volumeCibleDb = 0.0, volumeLineaire = 1.0;
    bool volumeEnRampe = false;
    bool premierBloc = true;
    // Stage targets and volume of the last settings seen, worked out again only when those settings change.
    ReglagesEQ reglagesCibles;
    CiblesEtages ciblesConnues {};
    double volumeConnuDb = 0.0;
    bool ciblesValides = false;
    std::array<std::vector<double>, 2> travail;
    std::array<std::vector<double>, 2> entreeDetecteur;

private:
    // Where a stage's coefficients come from inside the current chunk.
    enum class Source
    {
        fixe,
        glisse,
        dynamique
    };

    struct Curseur
    {
        Source source = Source::fixe;
        CoefficientsSvf depart, fin; // current smoothing step
        int longueur = 0, position = 0;
        bool fini = false;
        bool lignesFixes = false; // the rows hold the fixed section over the whole segment
    };

    // Last transcendental terms of a stage, recomputed only when their input moves.
    struct Termes
    {
        double log2Freq, f, g0, log2Q, q, gainDb, a;
    };

    bool avancerLissage (EtageEQ& etage, int pas);
    void majEtage (int index, bool viderEtats = true);
    CoefficientsSvf coefficients (int index, const CibleEtage& cible);
    double tangente (int index, double log2Freq);
    double facteurQ (int index, double log2Q);
    void appliquerVolume (int nbCanaux, int m);
    void traiterTroncon (int nbCanaux, int m);
    void filtrerFixes (const int* indices, int nombre, int nbCanaux, int m);
    void remplirLignes (int index, int debut, int depuis, int n, int m);
    int remplirGlissement (int index, int ligne, int echantillon, int n, int m);
    void filtrerSegment (const int* indices, int nombre, int nbCanaux, int debut, int n);

    // Dynamic bells (ClochesDynamiques.cpp).
    void reglerCiblesDetecteurs (const ReglagesEQ& reglages);
    void redemarrerDetecteurs();
    void preparerDetecteur (int index, DetecteurCloche& detecteur);
    void reglerDetecteur (int index, DetecteurCloche& detecteur);
    CoefficientsSvf gainCloche (int index, DetecteurCloche& detecteur);
    bool majCloche (int index, DetecteurCloche& detecteur);
    // Writes the dynamic bells' coefficients for the n samples of a segment and runs their detectors over
    // them; fait[stage] tells how far each bell got (less than n when it stopped being dynamic).
    template <int nbCanaux>
    void remplirCloches (int debut, int n, int* fait);

    // Each stage's fixed coefficients in state-space form (same states s1, s2), set by majEtage.
    std::array<ReponseEQ::Section, nombreEtages> sections {};
    std::array<Termes, nombreEtages> termes {};
    std::array<double, 3> dureeEnveloppe {}; // the time constant behind each detector's coefEnveloppe
    std::array<Curseur, nombreEtages> curseurs {};
    std::array<LignesEtage, nombreEtages> lignes {};
};
} // namespace vexalune
