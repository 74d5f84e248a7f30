/*
 * Measures one track's loudness, inter-sample peak and spectrum from mono or stereo float blocks.
 * preparer picks an analysis rate, resampling to a power-of-two multiple of 48 kHz when the ratio
 * reduces to small integers. It also designs the K-weighting filters and sizes the momentary (400
 * ms) and short (3 s) blocks and the spectrum frames, then resets all state; it must run before
 * ajouter. accumuler cuts input into runs that end exactly where a ring wraps, a grain fills, or a
 * block or frame falls due, so finCourse does that bookkeeping once per run. instantane reports
 * the latest block and a three-second peak; resultats reports the gated loudness and the overall
 * peak.
 */
#include "analyse/MesurePiste.h"

#include "dsp/Avx.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#if defined(__SSE2__) || defined(_M_X64)
#define VEXALUNE_SSE2 1
#include <emmintrin.h>
#endif

namespace vexalune
{
namespace
{
constexpr double moinsInfini = -std::numeric_limits<double>::infinity();

// Block lengths and steps are at least one sample whatever the rate, and never overflow.
int32_t auMoinsUn (double v)
{
    return (int32_t) std::clamp (std::floor (v), 1.0, 1073741824.0);
}

// The 48 kHz coefficients that BS.1770 tabulates.
void ponderationK48k (FiltreK& plateau, FiltreK& passeHaut)
{
    plateau.b0 = 1.53512485958697;
    plateau.b1 = -2.69169618940638;
    plateau.b2 = 1.19839281085285;
    plateau.a1 = -1.69065929318241;
    plateau.a2 = 0.73248077421585;
    passeHaut.b0 = 1.0;
    passeHaut.b1 = -2.0;
    passeHaut.b2 = 1.0;
    passeHaut.a1 = -1.99004745483398;
    passeHaut.a2 = 0.99007225036621;
}

// Catmull-Rom curve through p1 (t = 0) and p2 (t = 1).
double catmullRom (double p0, double p1, double p2, double p3, double t)
{
    // Between p1 and p2 the curve can rise above both samples. For points 0, 1, 1, 0 at t = 0.5:
    // 0.5 * (2 + 0.5 - 0.25 + 0) = 1.125.
    return 0.5
           * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
              + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
}
} // namespace

// Both K-weighting stages are designed for any rate with tan-warped biquad formulas, normalised by
// a0 so only a1 and a2 are stored. preparer uses this when the analysis rate is not 48 kHz.
void concevoirPonderationK (double fs, FiltreK& plateau, FiltreK& passeHaut)
{
    {
        const double K = std::tan (5284.078578647628 / fs);
        const double Vh = std::pow (10.0, 0.19999219269866736);
        const double Vb = std::pow (Vh, 0.4996667741545416);
        const double Q = 0.7071752369554196;
        const double a0 = 1.0 + K / Q + K * K;
        plateau.b0 = (Vh + Vb * K / Q + K * K) / a0;
        plateau.b1 = 2.0 * (K * K - Vh) / a0;
        plateau.b2 = (Vh - Vb * K / Q + K * K) / a0;
        plateau.a1 = 2.0 * (K * K - 1.0) / a0;
        plateau.a2 = (1.0 - K / Q + K * K) / a0;
    }
    {
        const double K = std::tan (119.8061151453059 / fs);
        const double Q = 0.5003270373238773;
        const double a0 = 1.0 + K / Q + K * K;
        // The high-pass numerator stays 1, -2, 1 unscaled, as in the 48 kHz table.
        passeHaut.b0 = 1.0;
        passeHaut.b1 = -2.0;
        passeHaut.b2 = 1.0;
        passeHaut.a1 = 2.0 * (K * K - 1.0) / a0;
        passeHaut.a2 = (1.0 - K / Q + K * K) / a0;
    }
}

// Power goes to loudness with BS.1770's -0.691 offset. Power is floored at 1e-20, so silence gives
// -200.691 rather than -infinity, while NaN passes through unchanged.
double sonie (double puissance)
{
    if (std::isnan (puissance))
        return puissance;
    return 10.0 * std::log10 (std::max (puissance, 1e-20)) - 0.691;
}

// A block that holds a non-finite sample has no loudness and is left out.
double sonieAvecPortes (const std::vector<double>& puissances, double seuilRelatif)
{
    // Two passes: an absolute gate at -70, then a relative gate seuilRelatif dB from the mean
    // power of the blocks the first pass kept.
    double somme = 0.0;
    size_t gardes = 0;
    for (const double p : puissances)
    {
        if (std::isfinite (p) && sonie (p) > -70.0)
        {
            somme += p;
            ++gardes;
        }
    }
    if (gardes == 0)
        return moinsInfini;

    // Example with blocks at -20 and -40: their mean power reads about -22.97, so with -10 the
    // gate is -32.97. The -40 block is dropped and the result is -20.
    const double seuil = sonie (somme / (double) gardes) + seuilRelatif;
    somme = 0.0;
    gardes = 0;
    for (const double p : puissances)
    {
        const double l = sonie (p);
        if (std::isfinite (p) && l > -70.0 && l > seuil)
        {
            somme += p;
            ++gardes;
        }
    }
    // A relative gate that keeps no block gives -infinity.
    return gardes == 0 ? moinsInfini : sonie (somme / (double) gardes);
}

void MesurePiste::preparer (double frequence, int canauxDemandes)
{
    // A zero, negative or non-finite rate falls back to 48 kHz; any count above one channel is
    // measured as two.
    frequenceEntree = std::isfinite (frequence) && frequence > 0.0 ? frequence : 48000.0;
    canaux = canauxDemandes > 1 ? 2 : 1;

    // This is the nearest power-of-two multiple of 48 kHz from 12 to 192 kHz. For 44.1 kHz,
    // log2(0.91875) is about -0.12 and rounds to 0, giving 48 kHz.
    const long k = std::clamp (std::lround (std::log2 (frequenceEntree / 48000.0)), -2L, 2L);
    const double candidate = std::ldexp (48000.0, (int) k);
    frequenceAnalyse = frequenceEntree;
    reechantillonne = false;

    // Far above every usable rate the ratio needs far more than 1024 phases: no need to look.
    const bool entiere = frequenceEntree < 1.0e9 && std::abs (frequenceEntree - std::round (frequenceEntree)) <= 1e-6;
    // Resampling happens only for a whole-number rate more than half a hertz from the candidate;
    // any other rate is analysed as it is.
    if (std::abs (frequenceEntree - candidate) > 0.5 && entiere)
    {
        const long long E = std::llround (frequenceEntree);
        const long long C = std::llround (candidate);
        if (E >= 1)
        {
            // The ratio is reduced to L/M. From 44100 to 48000 the gcd is 300, so L = 160 and M =
            // 147, both within 1024 and accepted.
            const long long g = std::gcd (E, C);
            const long long L = C / g;
            const long long M = E / g;
            if (L <= 1024 && M <= 1024)
            {
                for (auto& r : reechantillonneurs)
                    r.concevoir ((int) L, (int) M);
                frequenceAnalyse = candidate;
                reechantillonne = true;
                // This is room for the resampled output of an 8192-sample input block, with two
                // samples of slack for rounding.
                const auto place = (size_t) std::ceil (8192.0 * (double) L / (double) M) + 2;
                sortieGauche.reserve (place);
                sortieDroite.reserve (place);
            }
        }
    }

    // At 48 kHz the tabulated coefficients are used instead of the design formulas.
    if (std::abs (frequenceAnalyse - 48000.0) < 0.5)
        ponderationK48k (filtresPlateau[0], filtresPasseHaut[0]);
    else
        concevoirPonderationK (frequenceAnalyse, filtresPlateau[0], filtresPasseHaut[0]);
    // Both channels share one design; only their filter states differ.
    filtresPlateau[1] = filtresPlateau[0];
    filtresPasseHaut[1] = filtresPasseHaut[0];

    // At 48 kHz these give 19200-sample momentary blocks every 4800 samples, and 144000-sample
    // short blocks every 48960.
    longueurMomentane = auMoinsUn (frequenceAnalyse * 400.0 / 1000.0 + 0.5);
    pasMomentane = auMoinsUn ((double) longueurMomentane * 0.25 + 0.5);
    longueurCourte = auMoinsUn (frequenceAnalyse * 3000.0 / 1000.0 + 0.5);
    pasCourte = auMoinsUn ((double) longueurCourte * 0.34 + 0.5);
    // Each channel's weighted ring holds exactly one short block.
    for (auto& anneau : anneauxPonderes)
        anneau.assign ((size_t) longueurCourte, 0.0f);
    // grain divides every block length and step, so each block starts and ends on grain boundaries
    // and its power is a sum of whole grain sums. At 48 kHz, gcd(4800, 2880) = 960, giving 150
    // grain slots and 20 grains per momentary block.
    grain = std::gcd (std::gcd (longueurMomentane, pasMomentane), std::gcd (longueurCourte, pasCourte));
    for (auto& sommes : sommesGrains)
        sommes.assign ((size_t) (longueurCourte / grain), 0.0);

    preparerSpectre();

    // There is one peak slot per spectrum hop over about three seconds. At 48 kHz saut is 2048,
    // and ceil(144000 / 2048) = 71 slots.
    picsParSaut.assign ((size_t) auMoinsUn (std::ceil (3.0 * frequenceAnalyse / (double) saut)), 0.0);

    // At 48 kHz's 100 ms momentary step, 40000 blocks cover about 4000 s before the vector has to
    // grow.
    blocsMomentanes.reserve (40000);
    blocsCourts.reserve (4000);

    // preparer always ends with a reset, so a new format starts from clean rings, filters and
    // counters.
    reinitialiser();
}

void MesurePiste::reinitialiser()
{
    if (reechantillonne)
        for (auto& r : reechantillonneurs)
            r.reinitialiser();
    for (size_t c = 0; c < 2; ++c)
    {
        filtresPlateau[c].effacer();
        filtresPasseHaut[c].effacer();
        std::fill (anneauxPonderes[c].begin(), anneauxPonderes[c].end(), 0.0f);
        std::fill (std::begin (historiquePic[c]), std::end (historiquePic[c]), 0.0f);
    }
    positionPonderee = 0;
    for (auto& sommes : sommesGrains)
        std::fill (sommes.begin(), sommes.end(), 0.0);
    sommeGrainEnCours = {};
    positionGrain = 0;
    remplissageGrain = 0;
    blocsMomentanes.clear();
    blocsCourts.clear();
    picTotal = 0.0;
    std::fill (picsParSaut.begin(), picsParSaut.end(), 0.0);
    positionPic = 0;
    picSaut = 0.0;

    std::fill (anneauMilieu.begin(), anneauMilieu.end(), 0.0f);
    positionMilieu = 0;
    // The spectrum accumulators take the tailleFft / 2 bins that preparerSpectre has just set.
    spectreCumule.assign ((size_t) (tailleFft / 2), 0.0);
    spectreLisse.assign ((size_t) (tailleFft / 2), 0.0);
    trames = 0;

    // The first blocks fall due once a whole block length has been seen, and the first frame once
    // tailleFft samples are in.
    echantillons = 0;
    prochainMomentane = longueurMomentane;
    prochainCourt = longueurCourte;
    prochaineTrame = tailleFft;
}

void MesurePiste::ajouter (const float* gauche, const float* droite, int n)
{
    // Nothing is measured without a block length from preparation, a left channel, or at least one
    // sample.
    if (longueurCourte < 1 || gauche == nullptr || n < 1)
        return;

    if (! reechantillonne)
    {
        accumuler (gauche, droite, n);
        return;
    }

    // The right resampler runs only for true stereo; otherwise accumuler gets no right channel and
    // repeats the left.
    const bool deux = canaux == 2 && droite != nullptr;
    sortieGauche.clear();
    reechantillonneurs[0].traiter (gauche, n, sortieGauche);
    if (deux)
    {
        sortieDroite.clear();
        reechantillonneurs[1].traiter (droite, n, sortieDroite);
    }
    accumuler (sortieGauche.data(), deux ? sortieDroite.data() : nullptr, (int) sortieGauche.size());
}

void MesurePiste::accumuler (const float* gauche, const float* droite, int n)
{
    if (longueurCourte < 1 || tailleFft < 1)
        return;

    const bool droiteFournie = canaux == 2 && droite != nullptr;
#if VEXALUNE_SSE2
    // One channel runs as two equal ones: the second lane's results are the first's, and only the first's
    // rings and sums are read.
    accumulerStereo (gauche, droiteFournie ? droite : gauche, n);
    return;
#endif
    for (int i = 0; i < n;)
    {
        // Each run stops at the first boundary longueurCourse finds, so within it no ring wraps
        // and no grain, block or frame completes.
        const int course = std::min (n - i, longueurCourse());
        for (int k = 0; k < course; ++k, ++i)
        {
            const float entree[2] = { gauche[i], droiteFournie ? droite[i] : gauche[i] };

            for (int c = 0; c < canaux; ++c)
            {
                auto& plateau = filtresPlateau[(size_t) c];
                auto& passeHaut = filtresPasseHaut[(size_t) c];
                // The plateau output is rounded to float before the high-pass, exactly as
                // corpsStereo does, so both paths agree.
                const float etage1 = (float) plateau.traiter ((double) entree[c]);
                const double y = passeHaut.traiter ((double) etage1);
                // A non-finite input or a blown-up state must not poison the rest of the session.
                if (! std::isfinite (y))
                {
                    plateau.effacer();
                    passeHaut.effacer();
                }
                const auto pondere = (float) y;
                // positionPonderee + k stays inside the ring because the run never crosses its
                // end.
                anneauxPonderes[(size_t) c][(size_t) (positionPonderee + k)] = pondere;
                sommeGrainEnCours[(size_t) c] += (double) pondere * (double) pondere;
            }

            for (int c = 0; c < canaux; ++c)
            {
                auto& h = historiquePic[c];
                h[0] = h[1];
                h[1] = h[2];
                h[2] = h[3];
                h[3] = entree[c];
                // Interpolation needs four real samples, so the first three after a reset only
                // fill the history.
                if (echantillons + k >= 3)
                {
                    const double p0 = h[0], p1 = h[1], p2 = h[2], p3 = h[3];
                    // The peak estimate is the largest of |p1| and the curve's magnitude at three
                    // points between p1 and p2.
                    double m = std::abs (p1);
                    for (const double t : { 0.25, 0.5, 0.75 })
                    {
                        const double v = std::abs (catmullRom (p0, p1, p2, p3, t));
                        if (v > m)
                            m = v;
                    }
                    retenirPic (m);
                }
            }

            // For mono, entree[1] repeats the left sample, so the mid is the signal itself.
            anneauMilieu[(size_t) (positionMilieu + k)] = (entree[0] + entree[1]) * 0.5f;
        }
        finCourse (course);
    }
}

#if VEXALUNE_SSE2
#if VEXALUNE_AVX
CIBLE_AVX void MesurePiste::accumulerStereoAvx (const float* gauche, const float* droite, int n)
{
    corpsStereo (gauche, droite, n);
}
#endif

void MesurePiste::accumulerStereo (const float* gauche, const float* droite, int n)
{
#if VEXALUNE_AVX
    if (avxDisponible())
    {
        accumulerStereoAvx (gauche, droite, n);
        return;
    }
#endif
    corpsStereo (gauche, droite, n);
}

// Both channels side by side in SSE2 registers: every operation and its order as in the one-channel loop, so
// the results are the same bit for bit; the filter states and the peak history stay in registers.
TOUJOURS_EN_LIGNE void MesurePiste::corpsStereo (const float* gauche, const float* droite, int n)
{
    // _mm_set_pd puts its second argument in the low lane, so left is always the low lane and
    // right the high.
    auto paire = [] (double g, double d) { return _mm_set_pd (d, g); };
    auto bas = [] (__m128d v) { return _mm_cvtsd_f64 (v); };
    auto haut = [] (__m128d v) { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); };
    const __m128d signe = _mm_set1_pd (-0.0), infini = _mm_set1_pd (std::numeric_limits<double>::infinity());
    // Clearing the sign bit gives the absolute value without a branch.
    auto absolu = [signe] (__m128d v) { return _mm_andnot_pd (signe, v); };

    struct Biquad
    {
        __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };
    auto charger = [&paire] (const std::array<FiltreK, 2>& f)
    {
        return Biquad { paire (f[0].b0, f[1].b0), paire (f[0].b1, f[1].b1), paire (f[0].b2, f[1].b2),
                        paire (f[0].a1, f[1].a1), paire (f[0].a2, f[1].a2), paire (f[0].x1, f[1].x1),
                        paire (f[0].x2, f[1].x2), paire (f[0].y1, f[1].y1), paire (f[0].y2, f[1].y2) };
    };
    auto rendre = [&bas, &haut] (const Biquad& q, std::array<FiltreK, 2>& f)
    {
        f[0].x1 = bas (q.x1);
        f[1].x1 = haut (q.x1);
        f[0].x2 = bas (q.x2);
        f[1].x2 = haut (q.x2);
        f[0].y1 = bas (q.y1);
        f[1].y1 = haut (q.y1);
        f[0].y2 = bas (q.y2);
        f[1].y2 = haut (q.y2);
    };
    auto filtrer = [] (Biquad& q, __m128d x)
    {
        __m128d y = _mm_mul_pd (q.b0, x);
        y = _mm_add_pd (y, _mm_mul_pd (q.b1, q.x1));
        y = _mm_add_pd (y, _mm_mul_pd (q.b2, q.x2));
        y = _mm_sub_pd (y, _mm_mul_pd (q.a1, q.y1));
        y = _mm_sub_pd (y, _mm_mul_pd (q.a2, q.y2));
        q.x2 = q.x1;
        q.x1 = x;
        q.y2 = q.y1;
        q.y1 = y;
        return y;
    };

    // Filter states and peak history are loaded once and written back only at the end, or around a
    // channel reset.
    Biquad plateau = charger (filtresPlateau), passeHaut = charger (filtresPasseHaut);
    __m128d h0 = paire (historiquePic[0][0], historiquePic[1][0]);
    __m128d h1 = paire (historiquePic[0][1], historiquePic[1][1]);
    __m128d h2 = paire (historiquePic[0][2], historiquePic[1][2]);
    __m128d h3 = paire (historiquePic[0][3], historiquePic[1][3]);

    const __m128d deux = _mm_set1_pd (2.0), trois = _mm_set1_pd (3.0), quatre = _mm_set1_pd (4.0);
    const __m128d cinq = _mm_set1_pd (5.0), demi = _mm_set1_pd (0.5);
    const __m128d instants[3] = { _mm_set1_pd (0.25), _mm_set1_pd (0.5), _mm_set1_pd (0.75) };

    for (int i = 0; i < n;)
    {
        const int course = std::min (n - i, longueurCourse());
        float* const anneauG = anneauxPonderes[0].data() + positionPonderee;
        float* const anneauD = anneauxPonderes[1].data() + positionPonderee;
        float* const milieux = anneauMilieu.data() + positionMilieu;
        __m128d sommes = paire (sommeGrainEnCours[0], sommeGrainEnCours[1]);
        // The run's largest peak of each channel: the same maximum as taking every sample's in turn.
        __m128d picCourse = _mm_setzero_pd();
        for (int k = 0; k < course; ++k, ++i)
        {
            const float entreeG = gauche[i], entreeD = droite[i];
            const __m128d entree = paire ((double) entreeG, (double) entreeD);

            // The plateau output gets the same float rounding as in the portable path.
            const __m128d etage1 = _mm_cvtps_pd (_mm_cvtpd_ps (filtrer (plateau, entree)));
            const __m128d y = filtrer (passeHaut, etage1);
            // |y| < infinity fails for an infinite or NaN lane.
            if (_mm_movemask_pd (_mm_cmplt_pd (absolu (y), infini)) != 3)
            {
                // On a non-finite lane, the register states are written back so that only the
                // faulty channel is cleared. The other channel keeps its state, and both are then
                // reloaded.
                const double yG = bas (y), yD = haut (y);
                rendre (plateau, filtresPlateau);
                rendre (passeHaut, filtresPasseHaut);
                for (size_t c = 0; c < 2; ++c)
                    if (! std::isfinite (c == 0 ? yG : yD))
                    {
                        filtresPlateau[c].effacer();
                        filtresPasseHaut[c].effacer();
                    }
                plateau = charger (filtresPlateau);
                passeHaut = charger (filtresPasseHaut);
            }
            // One float conversion feeds both the ring and the energy sum, as in the portable
            // path.
            const __m128 simples = _mm_cvtpd_ps (y);
            _mm_store_ss (anneauG + k, simples);
            _mm_store_ss (anneauD + k, _mm_shuffle_ps (simples, simples, 1));
            const __m128d pondere = _mm_cvtps_pd (simples);
            sommes = _mm_add_pd (sommes, _mm_mul_pd (pondere, pondere));

            h0 = h1;
            h1 = h2;
            h2 = h3;
            h3 = entree;
            if (echantillons + k >= 3)
            {
                // Terms are added in catmullRom's order ((a + b) + c) + d, with c and d built left
                // to right, so each lane equals the scalar result.
                __m128d m = absolu (h1);
                const __m128d a = _mm_mul_pd (deux, h1);
                for (const __m128d t : instants)
                {
                    const __m128d b = _mm_mul_pd (_mm_sub_pd (h2, h0), t);
                    __m128d c = _mm_sub_pd (_mm_mul_pd (deux, h0), _mm_mul_pd (cinq, h1));
                    c = _mm_sub_pd (_mm_add_pd (c, _mm_mul_pd (quatre, h2)), h3);
                    c = _mm_mul_pd (_mm_mul_pd (c, t), t);
                    __m128d d = _mm_sub_pd (_mm_mul_pd (trois, h1), h0);
                    d = _mm_add_pd (_mm_sub_pd (d, _mm_mul_pd (trois, h2)), h3);
                    d = _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (d, t), t), t);
                    const __m128d v = absolu (_mm_mul_pd (demi, _mm_add_pd (_mm_add_pd (_mm_add_pd (a, b), c), d)));
                    // With v first, _mm_max_pd returns m when v is NaN, which matches the scalar v
                    // > m test leaving m unchanged.
                    m = _mm_max_pd (v, m);
                }
                picCourse = _mm_max_pd (m, picCourse);
            }

            milieux[k] = (entreeG + entreeD) * 0.5f;
        }
        // Run results go back to the members before finCourse, which may close a grain and read
        // them.
        sommeGrainEnCours[0] = bas (sommes);
        sommeGrainEnCours[1] = haut (sommes);
        retenirPic (bas (picCourse));
        retenirPic (haut (picCourse));
        finCourse (course);
    }

    rendre (plateau, filtresPlateau);
    rendre (passeHaut, filtresPasseHaut);
    const __m128d historique[4] = { h0, h1, h2, h3 };
    for (size_t k = 0; k < 4; ++k)
    {
        // Every history entry came from a float input, so storing it back as float loses nothing.
        historiquePic[0][k] = (float) bas (historique[k]);
        historiquePic[1][k] = (float) haut (historique[k]);
    }
}
#endif

void MesurePiste::retenirPic (double m)
{
    if (m > picTotal)
        picTotal = m;
    if (m > picSaut)
        picSaut = m;
}

int MesurePiste::longueurCourse() const
{
    // Example at 48 kHz just after a reset: the candidates are 144000, 960, 4096, 19200, 144000
    // and 4096, so the run is 960 samples. The clamp keeps it at least 1.
    const int64_t r = std::min ({ (int64_t) (longueurCourte - positionPonderee), (int64_t) (grain - remplissageGrain),
                                  (int64_t) (tailleFft - positionMilieu), prochainMomentane - echantillons,
                                  prochainCourt - echantillons, prochaineTrame - echantillons });
    return (int) std::clamp<int64_t> (r, 1, std::numeric_limits<int>::max());
}

// Every position advances by a run that longueurCourse bounded, so each equality test below meets
// its boundary exactly rather than stepping past it.
void MesurePiste::finCourse (int r)
{
    positionPonderee += r;
    if (positionPonderee == longueurCourte)
        positionPonderee = 0;
    remplissageGrain += r;
    // A full grain's channel sums go into the grain ring, and the running sums restart at zero.
    if (remplissageGrain == grain)
    {
        for (int c = 0; c < 2; ++c)
        {
            sommesGrains[(size_t) c][(size_t) positionGrain] = sommeGrainEnCours[(size_t) c];
            sommeGrainEnCours[(size_t) c] = 0.0;
        }
        if (++positionGrain == (int32_t) sommesGrains[0].size())
            positionGrain = 0;
        remplissageGrain = 0;
    }

    positionMilieu += r;
    if (positionMilieu == tailleFft)
        positionMilieu = 0;

    // A block is due once its length has been seen, then at every step.
    echantillons += r;
    const int64_t compte = echantillons;
    // After its first due point, a block is due every step; its power comes from grain sums that
    // end with the grain just closed.
    if (compte == prochainMomentane)
    {
        blocsMomentanes.push_back (puissanceGrains (longueurMomentane));
        prochainMomentane += pasMomentane;
    }
    if (compte == prochainCourt)
    {
        blocsCourts.push_back (puissanceGrains (longueurCourte));
        prochainCourt += pasCourte;
    }
    // Once the first tailleFft samples are in, a frame is analysed every saut samples. At the same
    // moment, the hop's peak is filed into the three-second history and the hop peak restarts.
    if (compte == prochaineTrame)
    {
        prochaineTrame += saut;
        analyserTrame();
        picsParSaut[(size_t) positionPic] = picSaut;
        if (++positionPic == (int32_t) picsParSaut.size())
            positionPic = 0;
        picSaut = 0.0;
    }
}

// This is the mean square of the last n weighted samples of each channel, summed over channels,
// with n capped at the ring length. When the block runs back past index 0, it is read from debut
// to the ring's end and then from 0.
double MesurePiste::puissanceBloc (int n) const
{
    if (n < 1 || longueurCourte < 1)
        return 0.0;
    n = std::min (n, longueurCourte);

    double total = 0.0;
    for (int c = 0; c < canaux; ++c)
    {
        const auto& anneau = anneauxPonderes[(size_t) c];
        int debut = positionPonderee - n;
        if (debut < 0)
            debut += longueurCourte;
        const int premier = std::min (n, longueurCourte - debut);
        double somme = 0.0;
        for (int i = 0; i < premier; ++i)
        {
            const double v = anneau[(size_t) (debut + i)];
            somme += v * v;
        }
        for (int i = 0; i < n - premier; ++i)
        {
            const double v = anneau[(size_t) i];
            somme += v * v;
        }
        total += somme / (double) n;
    }
    return total;
}

double MesurePiste::puissanceGrains (int n) const
{
    const auto nombre = (int32_t) sommesGrains[0].size();
    // n / grain is exact for both block lengths, since grain divides them.
    const int32_t k = n / grain;
    // Example: with positionGrain 5, k 20 and 150 slots, debut is 135, so slots 135 to 149 are
    // read, then 0 to 4.
    int32_t debut = positionGrain - k;
    if (debut < 0)
        debut += nombre;
    double total = 0.0;
    for (int c = 0; c < canaux; ++c)
    {
        const auto& sommes = sommesGrains[(size_t) c];
        double somme = 0.0;
        for (int32_t i = 0, j = debut; i < k; ++i)
        {
            somme += sommes[(size_t) j];
            if (++j == nombre)
                j = 0;
        }
        // Channel powers add rather than average, as BS.1770 sums the weighted channel mean
        // squares.
        total += somme / (double) n;
    }
    return total;
}

double MesurePiste::crete (double pic) const
{
    // This is 20 log10 of the linear peak, floored at 1e-20, so silence reads -400 dB.
    return 20.0 * std::log10 (std::max (pic, 1e-20));
}

BilanMesure MesurePiste::instantane() const
{
    BilanMesure bilan;
    bilan.secondes = frequenceAnalyse > 0.0 ? (double) echantillons / frequenceAnalyse : 0.0;
    // instantane reports the latest short block once one exists, before that the latest momentary
    // block, and -infinity before either.
    if (! blocsCourts.empty())
        bilan.lufs = sonie (blocsCourts.back());
    else if (! blocsMomentanes.empty())
        bilan.lufs = sonie (blocsMomentanes.back());
    else
        bilan.lufs = moinsInfini;

    // The hop still in progress counts too, along with every filed hop peak.
    double pic = picSaut;
    for (const double p : picsParSaut)
        if (p > pic)
            pic = p;
    bilan.creteDb = crete (pic);

    // Bands come from the exponentially smoothed spectrum, so recent frames weigh most.
    if (trames > 0)
        equilibreBandes (bilan, spectreLisse, 1.0);
    // A snapshot is valid once a momentary block exists and the loudness is finite. Silence still
    // counts, since sonie floors the power to a finite value.
    bilan.valide = ! blocsMomentanes.empty() && std::isfinite (bilan.lufs);
    return bilan;
}

BilanMesure MesurePiste::resultats() const
{
    BilanMesure bilan;
    bilan.secondes = frequenceAnalyse > 0.0 ? (double) echantillons / frequenceAnalyse : 0.0;
    // Integrated loudness uses every momentary block, with a relative gate 10 dB below the
    // absolute-gated mean.
    bilan.lufs = sonieAvecPortes (blocsMomentanes, -10.0);
    bilan.creteDb = crete (picTotal);
    if (trames > 0)
        equilibreBandes (bilan, spectreCumule, (double) trames);
    bilan.valide = ! blocsMomentanes.empty() && std::isfinite (bilan.lufs);
    return bilan;
}
} // namespace vexalune
