// The dynamic bells of Egaliseur: a band-pass detector on the engine's input per bell, an envelope of
// its squared output, and every 16 samples an amount that scales the bell's gain.
#include "dsp/Egaliseur.h"

#include <algorithm>
#include <cmath>

namespace vexalune
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double plancher = 1.0e-30;

inline void assainir (double& a, double& b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b) || (std::abs (a) < plancher && std::abs (b) < plancher))
        a = b = 0.0;
}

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
        auto& e = etages[3 + b];
        d.dynCourant = d.dynCible;
        d.actif = false;
        if (d.dynCible > 0.0)
        {
            preparerDetecteur (e, d);
            e.coefs = d.coefsFin = d.coefsDebut = gainCloche (e, d);
        }
    }
}

void Egaliseur::preparerDetecteur (EtageEQ& e, DetecteurCloche& d)
{
    d.actif = true;
    d.coefsDebut = d.coefsFin = e.coefs;
    d.gainEffectif = dynamiqueSeule ? 0.0 : e.courant.gainDb;
    d.seuilCourant = d.seuilCible;
    d.quantite = d.puissance = 0.0;
    d.etat1[0] = d.etat1[1] = d.etat2[0] = d.etat2[1] = 0.0;
    reglerDetecteur (d, e.courant);
    e.actif = true;
}

void Egaliseur::reglerDetecteur (DetecteurCloche& d, const CibleEtage& courant)
{
    const double f = std::exp2 (courant.log2Freq);
    const double q = std::exp2 (courant.log2Q);
    const double g = std::tan (pi * f / frequence);
    d.k = 1.0 / q;
    d.a1 = 1.0 / ((d.k + g) * g + 1.0);
    d.a2 = d.a1 * g;
    d.a3 = d.a2 * g;
    // 10 ms, or two periods of the bell's frequency when that is shorter.
    d.coefEnveloppe = 1.0 - std::exp (-1.0 / (std::min (0.01, 2.0 / f) * frequence));
    d.log2FreqDetecteur = courant.log2Freq;
    d.log2QDetecteur = courant.log2Q;
}

CoefficientsSvf Egaliseur::gainCloche (const EtageEQ& e, DetecteurCloche& d) const
{
    const double g = e.courant.gainDb;
    const double dyn = d.dynCourant;
    const double q = d.quantite;
    d.gainEffectif = dynamiqueSeule ? g * q * dyn : g * (1.0 - (1.0 - q) * dyn);
    return coefficientsSvf (TypeEtage::cloche, { e.courant.log2Freq, e.courant.log2Q, d.gainEffectif, 0.0 }, frequence);
}

// Once per 16-sample frame. False when the bell has stopped being dynamic: it then goes on as a static stage.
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
            majEtage (index);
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
        reglerDetecteur (d, e.courant);

    d.coefsDebut = d.coefsFin;
    d.coefsFin = gainCloche (e, d);
    e.coefs = d.coefsFin;
    return true;
}

int Egaliseur::filtrerClocheStereo (int index, DetecteurCloche& d, int m)
{
    auto& e = etages[(size_t) index];
    double* t0 = travail[0].data();
    double* t1 = travail[1].data();
    const double* x0 = entreeDetecteur[0].data();
    const double* x1 = entreeDetecteur[1].data();

    double s10 = e.s1[0], s20 = e.s2[0], s11 = e.s1[1], s21 = e.s2[1];
    double e10 = d.etat1[0], e20 = d.etat2[0], e11 = d.etat1[1], e21 = d.etat2[1];
    double p = d.puissance;

    int i = 0;
    while (i < m)
    {
        const int pos = (i + positionTrame) & 15;
        if (pos == 0)
        {
            // States go back first: a bell that stops here may clear them.
            e.s1[0] = s10;
            e.s2[0] = s20;
            e.s1[1] = s11;
            e.s2[1] = s21;
            d.puissance = p;
            if (! majCloche (index, d))
                return i;
        }

        const int n = std::min (m - i, 16 - pos);
        const auto& cd = d.coefsDebut;
        const auto& cf = d.coefsFin;
        const double dg = cf.g - cd.g, dk = cf.k - cd.k, dm0 = cf.m0 - cd.m0, dm1 = cf.m1 - cd.m1, dm2 = cf.m2 - cd.m2;
        const double da1 = d.a1, da2 = d.a2, da3 = d.a3, dkb = d.k, ce = d.coefEnveloppe;

        for (int j = 1; j <= n; ++j, ++i)
        {
            const double t = (pos + j) * (1.0 / 16.0);
            const double g = cd.g + dg * t;
            const double k = cd.k + dk * t;
            const double m0 = cd.m0 + dm0 * t;
            const double m1 = cd.m1 + dm1 * t;
            const double m2 = cd.m2 + dm2 * t;
            const double a1 = 1.0 / ((g + k) * g + 1.0);
            const double a2 = a1 * g;
            const double a3 = a2 * g;

            {
                const double x = t0[i];
                const double v3 = x - s20;
                const double bande = a1 * s10 + a2 * v3;
                const double bas = s20 + a2 * s10 + a3 * v3;
                s10 = 2.0 * bande - s10;
                s20 = 2.0 * bas - s20;
                const double y = m0 * x + m1 * bande + m2 * bas;
                t0[i] = std::abs (y) < plancher ? 0.0 : y;
            }
            {
                const double x = t1[i];
                const double v3 = x - s21;
                const double bande = a1 * s11 + a2 * v3;
                const double bas = s21 + a2 * s11 + a3 * v3;
                s11 = 2.0 * bande - s11;
                s21 = 2.0 * bas - s21;
                const double y = m0 * x + m1 * bande + m2 * bas;
                t1[i] = std::abs (y) < plancher ? 0.0 : y;
            }

            const double v30 = x0[i] - e20;
            const double b0 = da1 * e10 + da2 * v30;
            const double l0 = e20 + da2 * e10 + da3 * v30;
            e10 = 2.0 * b0 - e10;
            e20 = 2.0 * l0 - e20;
            const double v31 = x1[i] - e21;
            const double b1 = da1 * e11 + da2 * v31;
            const double l1 = e21 + da2 * e11 + da3 * v31;
            e11 = 2.0 * b1 - e11;
            e21 = 2.0 * l1 - e21;
            const double y0 = dkb * b0, y1 = dkb * b1;
            p += (std::max (y0 * y0, y1 * y1) - p) * ce;
        }
    }

    assainir (s10, s20);
    assainir (s11, s21);
    assainir (e10, e20);
    assainir (e11, e21);
    e.s1[0] = s10;
    e.s2[0] = s20;
    e.s1[1] = s11;
    e.s2[1] = s21;
    d.etat1[0] = e10;
    d.etat2[0] = e20;
    d.etat1[1] = e11;
    d.etat2[1] = e21;
    d.puissance = (std::isfinite (p) && p > plancher) ? p : 0.0;
    return m;
}

int Egaliseur::filtrerClocheMono (int index, DetecteurCloche& d, int m)
{
    auto& e = etages[(size_t) index];
    double* t0 = travail[0].data();
    const double* x0 = entreeDetecteur[0].data();

    double s10 = e.s1[0], s20 = e.s2[0];
    double e10 = d.etat1[0], e20 = d.etat2[0];
    double p = d.puissance;

    int i = 0;
    while (i < m)
    {
        const int pos = (i + positionTrame) & 15;
        if (pos == 0)
        {
            e.s1[0] = s10;
            e.s2[0] = s20;
            d.puissance = p;
            if (! majCloche (index, d))
                return i;
        }

        const int n = std::min (m - i, 16 - pos);
        const auto& cd = d.coefsDebut;
        const auto& cf = d.coefsFin;
        const double dg = cf.g - cd.g, dk = cf.k - cd.k, dm0 = cf.m0 - cd.m0, dm1 = cf.m1 - cd.m1, dm2 = cf.m2 - cd.m2;
        const double da1 = d.a1, da2 = d.a2, da3 = d.a3, dkb = d.k, ce = d.coefEnveloppe;

        for (int j = 1; j <= n; ++j, ++i)
        {
            const double t = (pos + j) * (1.0 / 16.0);
            const double g = cd.g + dg * t;
            const double k = cd.k + dk * t;
            const double m0 = cd.m0 + dm0 * t;
            const double m1 = cd.m1 + dm1 * t;
            const double m2 = cd.m2 + dm2 * t;
            const double a1 = 1.0 / ((g + k) * g + 1.0);
            const double a2 = a1 * g;
            const double a3 = a2 * g;

            const double x = t0[i];
            const double v3 = x - s20;
            const double bande = a1 * s10 + a2 * v3;
            const double bas = s20 + a2 * s10 + a3 * v3;
            s10 = 2.0 * bande - s10;
            s20 = 2.0 * bas - s20;
            const double y = m0 * x + m1 * bande + m2 * bas;
            t0[i] = std::abs (y) < plancher ? 0.0 : y;

            const double v30 = x0[i] - e20;
            const double b0 = da1 * e10 + da2 * v30;
            const double l0 = e20 + da2 * e10 + da3 * v30;
            e10 = 2.0 * b0 - e10;
            e20 = 2.0 * l0 - e20;
            const double y0 = dkb * b0;
            p += (y0 * y0 - p) * ce;
        }
    }

    assainir (s10, s20);
    assainir (e10, e20);
    e.s1[0] = s10;
    e.s2[0] = s20;
    d.etat1[0] = e10;
    d.etat2[0] = e20;
    d.puissance = (std::isfinite (p) && p > plancher) ? p : 0.0;
    return m;
}
} // namespace vexalune
