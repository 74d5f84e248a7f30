#pragma once

#include "analyse/BilanMesure.h"
#include "analyse/Reechantillonneur.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vexalune
{
// One biquad section in direct form I (a0 normalised to 1).
struct FiltreK
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double traiter (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void effacer() { x1 = x2 = y1 = y2 = 0.0; }
};

// BS.1770 K-weighting designed by the bilinear transform for rate fs: high shelf, then high-pass.
void concevoirPonderationK (double fs, FiltreK& plateau, FiltreK& passeHaut);

// Loudness (LUFS) of a mean power; NaN stays NaN.
double sonie (double puissance);

// Gated loudness of block powers: absolute gate -70 LUFS, then relative gate (both strict).
double sonieAvecPortes (const std::vector<double>& puissances, double seuilRelatif);

// Track analyser: loudness (momentary, short-term, gated integrated), peak and spectral balance of
// one- or two-channel audio. Used by one thread at a time; allocates only when prepared and when
// its block lists outgrow their reserve.
class MesurePiste
{
public:
    void preparer (double frequence, int canauxDemandes);
    void ajouter (const float* gauche, const float* droite, int n);
    void accumuler (const float* gauche, const float* droite, int n);
    double puissanceBloc (int n) const;
    BilanMesure instantane() const;
    BilanMesure resultats() const;
    void reinitialiser();

    // Spectral balance.
    void analyserTrame();
    void fft (std::vector<double>& re, std::vector<double>& im) const;
    double energieBande (const std::vector<double>& spectre, int n, double fs, double bas, double haut) const;
    void equilibreBandes (BilanMesure& bilan, const std::vector<double>& spectre, double diviseur) const;

    double frequenceEntree = 0.0;
    bool reechantillonne = false;
    std::array<Reechantillonneur, 2> reechantillonneurs;
    std::vector<float> sortieGauche, sortieDroite;
    std::vector<double> cosinus, sinus;
    double frequenceAnalyse = 0.0;
    int32_t canaux = 1;
    std::array<FiltreK, 2> filtresPlateau;
    std::array<FiltreK, 2> filtresPasseHaut;
    int32_t longueurMomentane = 0, pasMomentane = 0;
    int32_t longueurCourte = 0, pasCourte = 0;
    std::array<std::vector<float>, 2> anneauxPonderes;
    int32_t positionPonderee = 0;
    // Sums of squares of the K-weighted rings by grains of `grain` samples, so that a due 400 ms or 3 s
    // block adds up whole grains instead of every sample: a grain divides both lengths and both steps.
    int32_t grain = 1;
    std::array<std::vector<double>, 2> sommesGrains;
    std::array<double, 2> sommeGrainEnCours {};
    int32_t positionGrain = 0, remplissageGrain = 0;
    std::vector<double> blocsMomentanes;
    std::vector<double> blocsCourts;
    float historiquePic[2][4] {};
    double picTotal = 0.0;
    std::vector<double> picsParSaut;
    int32_t positionPic = 0;
    double picSaut = 0.0;
    int32_t tailleFft = 0;
    int32_t saut = 0;
    std::vector<float> fenetre;
    std::vector<float> anneauMilieu;
    int32_t positionMilieu = 0;
    std::vector<double> reel, imaginaire;
    std::vector<int32_t> ordreTrame; // bit-reversed place of each point of a frame's FFT
    std::vector<double> spectreCumule;
    std::vector<double> spectreLisse;
    double coefLissage = 0.0;
    int32_t trames = 0;
    int64_t echantillons = 0;

private:
    void preparerSpectre();
    // In-place FFT of n points (a power of two, at most tailleFft), result in natural order.
    void transformer (double* re, double* im, int n) const;
    // The butterfly stages of transformer, on input already in bit-reversed order.
    void papillonsEtages (double* re, double* im, int n) const;

    // Sample counts at which the next 400 ms block, 3 s block and spectrum frame fall due.
    int64_t prochainMomentane = 0, prochainCourt = 0, prochaineTrame = 0;

    double crete (double pic) const;
    // Power of the last n samples from the grain sums; n a multiple of grain, at a grain boundary.
    double puissanceGrains (int n) const;
    void accumulerStereo (const float* gauche, const float* droite, int n);
    void accumulerStereoAvx (const float* gauche, const float* droite, int n);
    void corpsStereo (const float* gauche, const float* droite, int n);
    void retenirPic (double m);
    // Samples from here to the next point where a ring wraps, a grain ends or a block or frame falls due: a
    // run that long needs the bookkeeping only once, at its end.
    int longueurCourse() const;
    // The bookkeeping after a run of r samples whose rings, grain sums and peaks are written.
    void finCourse (int r);
};
} // namespace vexalune
