// The dynamic bells of Egaliseur: a band-pass detector on the engine's input per bell, an envelope of
// its squared output, and every 16 samples an amount that scales the bell's gain.
#include "dsp/Egaliseur.h"

#include "dsp/Assainir.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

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
    const double g = tangente (index, courant.log2Freq); // tan(π·f / fs)
    const double f = termes[(size_t) index].f;
    d.k = 1.0 / facteurQ (index, courant.log2Q);
    d.a1 = 1.0 / ((d.k + g) * g + 1.0);
    d.a2 = d.a1 * g;
    d.a3 = d.a2 * g;
    // 10 ms, or two periods of the bell's frequency when that is shorter; unchanged while it stays put.
    const double duree = std::min (0.01, 2.0 / f);
    auto& derniere = dureeEnveloppe[(size_t) (index - etage::premiereCloche)];
    if (duree != derniere)
    {
        derniere = duree;
        d.coefEnveloppe = 1.0 - std::exp (-1.0 / (duree * frequence));
    }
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
    // Slot i runs bell actives[i]; a bell that stops hands its slot to the last one.
    int actives[3];
    DetecteurBande locaux[3];
    int nombre = 0;
    for (int b = 0; b < 3; ++b)
    {
        if (curseurs[(size_t) etage::cloche (b)].source != Source::dynamique)
            continue;
        const auto& d = detecteurs[(size_t) b];
        auto& l = locaux[nombre];
        for (int c = 0; c < 2; ++c)
        {
            l.e1[c] = c < nbCanaux ? d.etat1[c] : 0.0;
            l.e2[c] = c < nbCanaux ? d.etat2[c] : 0.0;
        }
        l.puissance = d.puissance;
        actives[nombre++] = b;
    }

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
                d.puissance = locaux[i].puissance;
                if (majCloche (etage::cloche (b), d))
                {
                    ++i;
                    continue;
                }
                // majCloche emptied the detector; the bell goes on as a static stage from here.
                curseurs[(size_t) etage::cloche (b)] = { Source::glisse, {}, {}, 0, 0, false };
                fait[etage::cloche (b)] = q;
                --nombre;
                actives[i] = actives[nombre];
                locaux[i] = locaux[nombre];
            }
        }

        const int r = std::min (n - q, 16 - pos);
        for (int i = 0; i < nombre; ++i)
        {
            const int b = actives[i];
            const auto& d = detecteurs[(size_t) b];
            lignes[(size_t) etage::cloche (b)].ecrireInterpolees (q, r, d.coefsDebut, d.coefsFin, pos, 1.0 / 16.0,
                                                                  plancher);
            curseurs[(size_t) etage::cloche (b)].lignesFixes = false;
            auto& l = locaux[i];
            l.a1 = d.a1;
            l.a2 = d.a2;
            l.a3 = d.a3;
            l.k = d.k;
            l.enveloppe = d.coefEnveloppe;
        }
        passes::detecteurs (nbCanaux, nombre, locaux, entreeDetecteur[0].data() + s0, entreeDetecteur[1].data() + s0,
                            r);
        q += r;
    }

    for (int i = 0; i < nombre; ++i)
    {
        const int b = actives[i];
        auto& d = detecteurs[(size_t) b];
        auto& l = locaux[i];
        for (int c = 0; c < nbCanaux; ++c)
        {
            assainir (l.e1[c], l.e2[c]);
            d.etat1[c] = l.e1[c];
            d.etat2[c] = l.e2[c];
        }
        d.puissance = (std::isfinite (l.puissance) && l.puissance > plancher) ? l.puissance : 0.0;
        fait[etage::cloche (b)] = n;
    }
}

template void Egaliseur::remplirCloches<1> (int, int, int*);
template void Egaliseur::remplirCloches<2> (int, int, int*);
} // namespace vexalune
