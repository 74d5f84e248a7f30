// The dynamic bells of Egaliseur: a band-pass detector on the engine's input per bell, an envelope of
// its squared output, and every 16 samples an amount that scales the bell's gain.
#include "dsp/Egaliseur.h"

#include "dsp/Assainir.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vexalune
{
namespace
{
constexpr double plancher = 1.0e-30;

// Moves v towards its target by c and lands on it once within the tolerance.
inline void glisser (double& v, double cible, double c, double tolerance) noexcept
{
    if (v == cible)
        return;
    v += (cible - v) * c;
    if (std::abs (cible - v) <= tolerance)
        v = cible;
}
} // namespace

void Egaliseur::reglerCiblesDetecteurs (const ReglagesEQ& reglages)
{
    for (size_t b = 0; b < 3; ++b)
    {
        auto& d = detecteurs[b];
        const auto& cloche = reglages.cloches[b];
        d.dynCible = cloche.dynamique ? 1.0 : 0.0;
        const double seuil = (double) cloche.seuil;
        d.seuilCible = std::isnan (seuil) ? -30.0 : std::clamp (seuil, -60.0, 0.0);
    }
}

// First block after a reset: every dynamic bell starts at 0 dB with an empty detector.
void Egaliseur::redemarrerDetecteurs()
{
    for (size_t b = 0; b < 3; ++b)
    {
        auto& d = detecteurs[b];
        auto& e = etages[(size_t) etage::cloche ((int) b)];
        d.dynCourant = d.dynCible;
        d.actif = false;
        if (d.dynCible > 0.0)
        {
            preparerDetecteur (etage::cloche ((int) b), d);
            e.coefs = d.coefsFin = d.coefsDebut = gainCloche (etage::cloche ((int) b), d);
        }
    }
}

void Egaliseur::preparerDetecteur (int index, DetecteurCloche& d)
{
    auto& e = etages[(size_t) index];
    d.actif = true;
    d.coefsDebut = d.coefsFin = e.coefs;
    d.gainEffectif = dynamiqueSeule ? 0.0 : e.courant.gainDb;
    d.seuilCourant = d.seuilCible;
    d.quantite = d.puissance = 0.0;
    d.etat1[0] = d.etat1[1] = d.etat2[0] = d.etat2[1] = 0.0;
    reglerDetecteur (index, d);
    e.actif = true;
}

// The detector follows its bell's smoothed frequency and Q.
void Egaliseur::reglerDetecteur (int index, DetecteurCloche& d)
{
    const auto& courant = etages[(size_t) index].courant;
    const double f = std::exp2 (courant.log2Freq);
    const double g = tangente (index, courant.log2Freq); // tan(π·f / fs)
    d.k = 1.0 / facteurQ (index, courant.log2Q);
    d.a1 = 1.0 / ((d.k + g) * g + 1.0);
    d.a2 = d.a1 * g;
    d.a3 = d.a2 * g;
    // 10 ms, or two periods of the bell's frequency when that is shorter.
    d.coefEnveloppe = 1.0 - std::exp (-1.0 / (std::min (0.01, 2.0 / f) * frequence));
    d.log2FreqDetecteur = courant.log2Freq;
    d.log2QDetecteur = courant.log2Q;
}

CoefficientsSvf Egaliseur::gainCloche (int index, DetecteurCloche& d)
{
    const auto& c = etages[(size_t) index].courant;
    const double g = c.gainDb;
    const double dyn = d.dynCourant;
    const double q = d.quantite;
    d.gainEffectif = dynamiqueSeule ? g * q * dyn : g * (1.0 - (1.0 - q) * dyn);
    return coefficients (index, { c.log2Freq, c.log2Q, d.gainEffectif, 0.0 });
}

// Once per 16-sample frame. False when the bell has stopped being dynamic: it then goes on as a static
// stage. Runs ahead of the filtering, so an idle stage's states are cleared at the chunk's end instead.
bool Egaliseur::majCloche (int index, DetecteurCloche& d)
{
    auto& e = etages[(size_t) index];

    if (d.dynCourant == 0.0 && d.dynCible == 0.0)
    {
        e.coefs = d.coefsFin;
        d.actif = false;
        e.courant.gainDb = d.gainEffectif;
        if (e.courant == e.cible)
        {
            e.enLissage = false;
            majEtage (index, false);
        }
        else
        {
            e.enLissage = e.actif = true;
        }
        d.quantite = d.puissance = 0.0;
        d.etat1[0] = d.etat1[1] = d.etat2[0] = d.etat2[1] = 0.0;
        return false;
    }

    const double niveau = d.puissance > plancher ? 10.0 * std::log10 (2.0 * d.puissance) : -300.0;
    const double x = std::clamp ((niveau - d.seuilCourant) / 10.0, 0.0, 1.0);
    d.quantite += (x - d.quantite) * (x > d.quantite ? attaqueDyn : relacheDyn);
    if (std::abs (x - d.quantite) <= 1.0e-9)
        d.quantite = x;

    const bool etageFini = avancerLissage (e, 16);
    glisser (d.dynCourant, d.dynCible, lissage[16], 1.0e-6);
    glisser (d.seuilCourant, d.seuilCible, lissage[16], 1.0e-5);
    e.enLissage = ! (etageFini && d.dynCourant == d.dynCible && d.seuilCourant == d.seuilCible);

    if (e.courant.log2Freq != d.log2FreqDetecteur || e.courant.log2Q != d.log2QDetecteur)
        reglerDetecteur (index, d);

    d.coefsDebut = d.coefsFin;
    d.coefsFin = gainCloche (index, d);
    e.coefs = d.coefsFin;
    return true;
}

// The dynamic bells over the n samples of a segment, frame piece by frame piece: at each frame start the
// level becomes an amount and the amount new end coefficients (majCloche); inside the frame each bell's
// coefficients move linearly towards them. The detectors run together on the engine's input; in each,
// the louder channel drives the envelope.
template <int nbCanaux>
void Egaliseur::remplirCloches (int debut, int n, int* fait)
{
    int actives[3];
    int nombre = 0;
    double e1[3][2] = {}, e2[3][2] = {}, p[3] = {};
    for (int b = 0; b < 3; ++b)
    {
        if (curseurs[(size_t) etage::cloche (b)].source != Source::dynamique)
            continue;
        const auto& d = detecteurs[(size_t) b];
        for (int c = 0; c < nbCanaux; ++c)
        {
            e1[b][c] = d.etat1[c];
            e2[b][c] = d.etat2[c];
        }
        p[b] = d.puissance;
        actives[nombre++] = b;
    }
    const double* x[2] = { entreeDetecteur[0].data(), entreeDetecteur[1].data() };

    int q = 0;
    while (q < n && nombre > 0)
    {
        const int s0 = debut + q;
        const int pos = (s0 + positionTrame) & 15;
        if (pos == 0)
        {
            for (int i = 0; i < nombre;)
            {
                const int b = actives[i];
                auto& d = detecteurs[(size_t) b];
                d.puissance = p[b];
                if (majCloche (etage::cloche (b), d))
                {
                    ++i;
                    continue;
                }
                // majCloche emptied the detector; the bell goes on as a static stage from here.
                curseurs[(size_t) etage::cloche (b)] = { Source::glisse, {}, {}, 0, 0, false };
                fait[etage::cloche (b)] = q;
                actives[i] = actives[--nombre];
            }
        }

        const int r = std::min (n - q, 16 - pos);
        double da1[3], da2[3], da3[3], dk[3], ce[3];
        for (int i = 0; i < nombre; ++i)
        {
            const int b = actives[i];
            const auto& d = detecteurs[(size_t) b];
            const auto& cd = d.coefsDebut;
            const auto& cf = d.coefsFin;
            const double dg = cf.g - cd.g, dkk = cf.k - cd.k, dm0 = cf.m0 - cd.m0, dm1 = cf.m1 - cd.m1,
                         dm2 = cf.m2 - cd.m2;
            auto& l = lignes[(size_t) etage::cloche (b)];
            for (int j = 1; j <= r; ++j)
            {
                const double t = (pos + j) * (1.0 / 16.0);
                l.ecrire (q + j - 1, cd.g + dg * t, cd.k + dkk * t, cd.m0 + dm0 * t, cd.m1 + dm1 * t, cd.m2 + dm2 * t,
                          plancher);
            }
            da1[i] = d.a1;
            da2[i] = d.a2;
            da3[i] = d.a3;
            dk[i] = d.k;
            ce[i] = d.coefEnveloppe;
        }

#if defined(__SSE2__) || defined(_M_X64)
        if constexpr (nbCanaux == 2)
        {
            // Both channels of a detector side by side in one register.
            __m128d e1v[3], e2v[3], a1v[3], a2v[3], a3v[3], kv[3];
            for (int i = 0; i < nombre; ++i)
            {
                const int b = actives[i];
                e1v[i] = _mm_loadu_pd (e1[b]);
                e2v[i] = _mm_loadu_pd (e2[b]);
                a1v[i] = _mm_set1_pd (da1[i]);
                a2v[i] = _mm_set1_pd (da2[i]);
                a3v[i] = _mm_set1_pd (da3[i]);
                kv[i] = _mm_set1_pd (dk[i]);
            }
            for (int s = s0; s < s0 + r; ++s)
            {
                const __m128d xs = _mm_set_pd (x[1][s], x[0][s]);
                for (int i = 0; i < nombre; ++i)
                {
                    const __m128d v3 = _mm_sub_pd (xs, e2v[i]);
                    const __m128d bande = _mm_add_pd (_mm_mul_pd (a1v[i], e1v[i]), _mm_mul_pd (a2v[i], v3));
                    const __m128d bas =
                        _mm_add_pd (_mm_add_pd (e2v[i], _mm_mul_pd (a2v[i], e1v[i])), _mm_mul_pd (a3v[i], v3));
                    e1v[i] = _mm_sub_pd (_mm_add_pd (bande, bande), e1v[i]);
                    e2v[i] = _mm_sub_pd (_mm_add_pd (bas, bas), e2v[i]);
                    const __m128d y = _mm_mul_pd (kv[i], bande);
                    const __m128d yy = _mm_mul_pd (y, y);
                    const double y2 = _mm_cvtsd_f64 (_mm_max_sd (yy, _mm_unpackhi_pd (yy, yy)));
                    const int b = actives[i];
                    p[b] += (y2 - p[b]) * ce[i];
                }
            }
            for (int i = 0; i < nombre; ++i)
            {
                _mm_storeu_pd (e1[actives[i]], e1v[i]);
                _mm_storeu_pd (e2[actives[i]], e2v[i]);
            }
            q += r;
            continue;
        }
#endif
        for (int s = s0; s < s0 + r; ++s)
            for (int i = 0; i < nombre; ++i)
            {
                const int b = actives[i];
                double y2 = 0.0;
                for (int c = 0; c < nbCanaux; ++c)
                {
                    const double v3 = x[c][s] - e2[b][c];
                    const double bande = da1[i] * e1[b][c] + da2[i] * v3;
                    const double bas = e2[b][c] + da2[i] * e1[b][c] + da3[i] * v3;
                    e1[b][c] = 2.0 * bande - e1[b][c];
                    e2[b][c] = 2.0 * bas - e2[b][c];
                    const double y = dk[i] * bande;
                    y2 = std::max (y2, y * y);
                }
                p[b] += (y2 - p[b]) * ce[i];
            }
        q += r;
    }

    for (int i = 0; i < nombre; ++i)
    {
        const int b = actives[i];
        auto& d = detecteurs[(size_t) b];
        for (int c = 0; c < nbCanaux; ++c)
        {
            assainir (e1[b][c], e2[b][c]);
            d.etat1[c] = e1[b][c];
            d.etat2[c] = e2[b][c];
        }
        d.puissance = (std::isfinite (p[b]) && p[b] > plancher) ? p[b] : 0.0;
        fait[etage::cloche (b)] = n;
    }
}

template void Egaliseur::remplirCloches<1> (int, int, int*);
template void Egaliseur::remplirCloches<2> (int, int, int*);
} // namespace vexalune
