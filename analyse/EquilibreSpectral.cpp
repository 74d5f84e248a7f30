// Spectral half of the track analyser: Hann-windowed frames of the mid signal and six band levels.
#include "analyse/BandesSpectre.h"
#include "analyse/MesurePiste.h"
#include "dsp/Avx.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vexalune
{
namespace
{
// One group of butterflies: the halves never overlap, so the loop runs on vectors.
TOUJOURS_EN_LIGNE void papillonsCorps (double* __restrict reA, double* __restrict imA, double* __restrict reB,
                                       double* __restrict imB, const double* __restrict wr, const double* __restrict wi,
                                       int K)
{
    for (int i = 0; i < K; ++i)
    {
        const double tr = wr[i] * reB[i] - wi[i] * imB[i];
        const double ti = wr[i] * imB[i] + wi[i] * reB[i];
        reB[i] = reA[i] - tr;
        imB[i] = imA[i] - ti;
        reA[i] += tr;
        imA[i] += ti;
    }
}

// A whole stage of groups of K butterflies, K known here: the first stages' tiny groups without a loop each.
template <int K>
TOUJOURS_EN_LIGNE void etagePetit (double* re, double* im, int n, const double* wr, const double* wi)
{
    for (int debut = 0; debut < n; debut += 2 * K)
        papillonsCorps (re + debut, im + debut, re + debut + K, im + debut + K, wr, wi, K);
}

// Every butterfly stage of n points in bit-reversed order; stage K keeps its twiddles from K - 1.
TOUJOURS_EN_LIGNE void etagesCorps (double* re, double* im, int n, const double* cosinus, const double* sinus)
{
    for (int K = 1; K < n; K *= 2)
    {
        const double* wr = cosinus + (K - 1);
        const double* wi = sinus + (K - 1);
        if (K == 1)
            etagePetit<1> (re, im, n, wr, wi);
        else if (K == 2)
            etagePetit<2> (re, im, n, wr, wi);
        else if (K == 4)
            etagePetit<4> (re, im, n, wr, wi);
        else
            for (int debut = 0; debut < n; debut += 2 * K)
                papillonsCorps (re + debut, im + debut, re + debut + K, im + debut + K, wr, wi, K);
    }
}

#if VEXALUNE_AVX
// The same operations in the AVX encoding (no fused multiply-add): the same results, four at a time.
CIBLE_AVX void etagesAvx (double* re, double* im, int n, const double* cosinus, const double* sinus)
{
    etagesCorps (re, im, n, cosinus, sinus);
}
#endif

// One spectrum frame: the ring of mid samples from its oldest, the window, the bit-reversed places and the
// working arrays, with the twiddles laid out as for etagesCorps.
struct Trame
{
    const float* anneau;
    const float* fenetre;
    const int32_t* ordre;
    int debut, n;
    double *re, *im, *puissances;
    const double *cosinus, *sinus;
};

// The n / 2 powers of a windowed frame into t.puissances; false when one of them is not finite.
TOUJOURS_EN_LIGNE bool puissancesTrameCorps (const Trame& t)
{
    // The real frame goes in as a complex one of half the size: even samples real, odd samples imaginary. n is
    // a power of two, so the ring's index wraps with a mask.
    const int n = t.n, m = n / 2, masque = n - 1;
    double* const re = t.re;
    double* const im = t.im;
    for (int i = 0; i < m; ++i)
    {
        const int k = t.ordre[i];
        re[k] = (double) t.anneau[(t.debut + 2 * i) & masque] * (double) t.fenetre[2 * i];
        im[k] = (double) t.anneau[(t.debut + 2 * i + 1) & masque] * (double) t.fenetre[2 * i + 1];
    }
    etagesCorps (re, im, m, t.cosinus, t.sinus);

    // Even and odd halves parted from Z[k] and conj Z[m - k], joined by e^(-2 pi i k / n).
    const double* const wr = t.cosinus + (m - 1);
    const double* const wi = t.sinus + (m - 1);
    double* __restrict const puissances = t.puissances;
    auto partager = [&] (int k, int l)
    {
        const double pr = 0.5 * (re[k] + re[l]), pi = 0.5 * (im[k] - im[l]);
        const double ir = 0.5 * (im[k] + im[l]), ii = 0.5 * (re[l] - re[k]);
        const double xr = pr + wr[k] * ir - wi[k] * ii;
        const double xi = pi + wr[k] * ii + wi[k] * ir;
        puissances[k] = xr * xr + xi * xi;
    };
    partager (0, 0);
    for (int k = 1; k < m; ++k)
        partager (k, m - k);

    // Float audio keeps every power below about 1e90, so the sum is finite exactly when every power is,
    // whatever the order of the additions: four running sums rather than one long chain.
    double totaux[4] = {};
    int k = 0;
    for (; k + 3 < m; k += 4)
        for (int r = 0; r < 4; ++r)
            totaux[r] += puissances[k + r];
    for (; k < m; ++k)
        totaux[0] += puissances[k];
    return std::isfinite ((totaux[0] + totaux[1]) + (totaux[2] + totaux[3]));
}

bool puissancesTrame (const Trame& t)
{
    return puissancesTrameCorps (t);
}

#if VEXALUNE_AVX
CIBLE_AVX bool puissancesTrameAvx (const Trame& t)
{
    return puissancesTrameCorps (t);
}
#endif

// The index after j in bit-reversed counting over n points (a power of two); j must not be the last, n - 1.
int suivantInverse (int j, int n)
{
    int h = n / 2;
    while (j >= h)
    {
        j -= h;
        h /= 2;
    }
    return j + h;
}
} // namespace

void MesurePiste::preparerSpectre()
{
    const long r = std::clamp (std::lround (std::log2 (frequenceAnalyse / 48000.0)), -2L, 3L);
    tailleFft = r >= 0 ? 4096 << r : 4096 >> -r;
    saut = tailleFft / 2;
    const auto n = (size_t) tailleFft;

    fenetre.resize (n);
    for (size_t i = 0; i < n; ++i)
        fenetre[i] =
            (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) (n - 1)));

    anneauMilieu.assign (n, 0.0f);
    reel.assign (n, 0.0);
    imaginaire.assign (n, 0.0);

    // Stage of half-size K keeps its K twiddles at K - 1 ... 2K - 2.
    cosinus.assign (n, 0.0);
    sinus.assign (n, 0.0);
    for (int K = 1; K < tailleFft; K *= 2)
        for (int i = 0; i < K; ++i)
        {
            cosinus[(size_t) (K - 1 + i)] = std::cos (-juce::MathConstants<double>::pi * (double) i / (double) K);
            sinus[(size_t) (K - 1 + i)] = std::sin (-juce::MathConstants<double>::pi * (double) i / (double) K);
        }

    // Where each point of a frame's half-size complex FFT goes in bit-reversed order, worked out once.
    const int m = tailleFft / 2;
    ordreTrame.resize ((size_t) m);
    for (int i = 0, j = 0; i < m; ++i)
    {
        ordreTrame[(size_t) i] = j;
        if (i + 1 < m)
            j = suivantInverse (j, m);
    }

    coefLissage = std::exp (-((double) saut / frequenceAnalyse) / 3.0);
}

void MesurePiste::analyserTrame()
{
    const int n = tailleFft, m = n / 2;
    // The frame's powers go to the upper half of the real array.
    double* const re = reel.data();
    const Trame t { anneauMilieu.data(), fenetre.data(), ordreTrame.data(), positionMilieu, n, re,
                    imaginaire.data(),   re + m,         cosinus.data(),    sinus.data() };
#if VEXALUNE_AVX
    const bool finie = avxDisponible() ? puissancesTrameAvx (t) : puissancesTrame (t);
#else
    const bool finie = puissancesTrame (t);
#endif
    // A frame made of non-finite audio carries no spectrum.
    if (! finie)
        return;

    const double* puissances = re + m;
    for (int k = 0; k < m; ++k)
    {
        const double p = puissances[k];
        spectreCumule[(size_t) k] += p;
        spectreLisse[(size_t) k] = spectreLisse[(size_t) k] * coefLissage + p;
    }
    ++trames;
}

void MesurePiste::fft (std::vector<double>& re, std::vector<double>& im) const
{
    const int n = tailleFft;
    if (n < 2 || (int) re.size() < n || (int) im.size() < n)
        return;
    transformer (re.data(), im.data(), n);
}

void MesurePiste::transformer (double* re, double* im, int n) const
{
    for (int i = 0, j = 0; i < n - 1; ++i)
    {
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
        j = suivantInverse (j, n);
    }
    papillonsEtages (re, im, n);
}

void MesurePiste::papillonsEtages (double* re, double* im, int n) const
{
    // Butterflies of one stage are independent: walking each group in order keeps memory access
    // contiguous (and the twiddles with it) without changing a single result.
#if VEXALUNE_AVX
    if (avxDisponible())
    {
        etagesAvx (re, im, n, cosinus.data(), sinus.data());
        return;
    }
#endif
    etagesCorps (re, im, n, cosinus.data(), sinus.data());
}

double MesurePiste::energieBande (const std::vector<double>& spectre, int n, double fs, double bas, double haut) const
{
    if (n < 2 || ! (fs > 0.0))
        return 0.0;
    const double dernier = std::min ((double) (n / 2 - 1), (double) spectre.size() - 1.0);
    const double k1 = std::max (1.0, std::floor ((double) n * bas / fs + 0.5));
    const double k2 = std::min (dernier, std::floor ((double) n * haut / fs + 0.5));
    double somme = 0.0;
    for (double k = k1; k <= k2; k += 1.0)
        somme += spectre[(size_t) k];
    return somme;
}

void MesurePiste::equilibreBandes (BilanMesure& bilan, const std::vector<double>& spectre, double diviseur) const
{
    std::array<double, 6> energies {};
    double total = 0.0;
    for (size_t b = 0; b < energies.size(); ++b)
    {
        const auto& bande = tableBandesSpectre[b];
        energies[b] = energieBande (spectre, tailleFft, frequenceAnalyse, bande.bas, bande.haut) / diviseur;
        total += energies[b];
    }

    for (size_t b = 0; b < energies.size(); ++b)
        bilan.bandes[b] =
            total > 0.0 ? std::max (-40.0, 10.0 * std::log10 (std::max (energies[b] / total, 1e-20))) : -40.0;
    bilan.bandesValides = total > 0.0;
}
} // namespace vexalune
