#include "dsp/Egaliseur.h"

#include "dsp/Assainir.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vexalune
{
namespace
{
// 10^(db/20), as exp: the volume ramp evaluates it at every sample.
double dbVersLineaire (double db) noexcept
{
    return std::exp (db * 0.11512925464970228420); // ln(10) / 20
}

constexpr double inconnu = std::numeric_limits<double>::quiet_NaN();
} // namespace

Egaliseur::Egaliseur (bool dynamiqueSeuleMode) : dynamiqueSeule (dynamiqueSeuleMode) {}

void Egaliseur::preparer (double fs, int bloc, int)
{
    frequence = (std::isfinite (fs) && fs > 0.0) ? fs : 48000.0;
    blocMax = std::max (1, bloc);

    lissage[0] = 0.0;
    for (int n = 1; n <= 16; ++n)
        lissage[(size_t) n] = 1.0 - std::exp (-n / (0.005 * frequence));
    attaqueDyn = 1.0 - std::exp (-16.0 / (0.005 * frequence));
    relacheDyn = 1.0 - std::exp (-16.0 / (0.1 * frequence));

    for (auto* v : { &travail[0], &travail[1], &entreeDetecteur[0], &entreeDetecteur[1] })
        v->assign ((size_t) blocMax, 0.0);

    for (auto& d : detecteurs)
        d = DetecteurCloche {};
    // The tangent terms depend on the rate: nothing cached survives a preparation.
    for (auto& t : termes)
        t = { inconnu, 0.0, inconnu, 1.0, inconnu, 1.0 };

    CiblesEtages cibles;
    volumeDb = volumeCibleDb = ciblesEtages (ReglagesEQ {}, frequence, cibles);
    volumeLineaire = dbVersLineaire (volumeDb);
    volumeEnRampe = false;
    for (int i = 0; i < nombreEtages; ++i)
    {
        auto& e = etages[(size_t) i];
        e.type = typesEtages[(size_t) i];
        e.courant = e.cible = cibles[(size_t) i];
        majEtage (i);
    }

    reinitialiser();
}

void Egaliseur::reinitialiser()
{
    for (auto& e : etages)
        e.s1[0] = e.s1[1] = e.s2[0] = e.s2[1] = 0.0;
    for (auto& d : detecteurs)
    {
        d.etat1[0] = d.etat1[1] = d.etat2[0] = d.etat2[1] = 0.0;
        d.puissance = d.quantite = 0.0;
    }
    premierBloc = true;
    positionTrame = 0;
}

double Egaliseur::gainDynamique (int indexCloche) const
{
    if (indexCloche < 0 || indexCloche > 2)
        return 0.0;
    const auto& d = detecteurs[(size_t) indexCloche];
    return d.dynCible > 0.0 ? d.gainEffectif : 0.0;
}

// tan(π·f / fs) of a stage, kept while its frequency stands still. The two sections of a cut share their
// frequency, so each takes the other's value when it is the one wanted.
double Egaliseur::tangente (int index, double log2Freq)
{
    auto& t = termes[(size_t) index];
    if (log2Freq != t.log2Freq)
    {
        const int jumeau = etage::autreSection (index);
        if (jumeau >= 0 && termes[(size_t) jumeau].log2Freq == log2Freq)
            t.g0 = termes[(size_t) jumeau].g0;
        else
            t.g0 = termeFrequence (log2Freq, frequence);
        t.log2Freq = log2Freq;
    }
    return t.g0;
}

double Egaliseur::facteurQ (int index, double log2Q)
{
    auto& t = termes[(size_t) index];
    if (log2Q != t.log2Q)
    {
        t.log2Q = log2Q;
        t.q = termeQ (log2Q);
    }
    return t.q;
}

// Same values as coefficientsSvf, recomputing only the terms whose input moved.
CoefficientsSvf Egaliseur::coefficients (int index, const CibleEtage& c)
{
    auto& t = termes[(size_t) index];
    const auto type = etages[(size_t) index].type;
    const double g0 = tangente (index, c.log2Freq);
    const double q = facteurQ (index, c.log2Q);
    double a = 1.0;
    if (type != TypeEtage::passeHaut && type != TypeEtage::passeBas)
    {
        if (c.gainDb != t.gainDb)
        {
            t.gainDb = c.gainDb;
            t.a = termeGain (c.gainDb);
        }
        a = t.a;
    }
    return coefficientsDepuisTermes (type, g0, q, a, c.melange);
}

// viderEtats false: the caller is ahead of the filtering and clears an idle stage's states at the chunk's end.
void Egaliseur::majEtage (int index, bool viderEtats)
{
    auto& e = etages[(size_t) index];
    e.enLissage = false;
    e.coefs = coefficients (index, e.courant);
    const double g = e.coefs.g;
    e.a1 = 1.0 / ((g + e.coefs.k) * g + 1.0);
    e.a2 = e.a1 * g;
    e.a3 = e.a2 * g;
    sections[(size_t) index] = ReponseEQ::sectionDe (e.coefs);
    e.actif = ! etageNeutre (e.type, e.courant);
    if (! e.actif && viderEtats)
        e.s1[0] = e.s1[1] = e.s2[0] = e.s2[1] = 0.0;
}

bool Egaliseur::avancerLissage (EtageEQ& e, int pas)
{
    const double c = lissage[(size_t) pas];
    auto avancer = [c] (double& courant, double cible, double tolerance)
    {
        courant += (cible - courant) * c;
        if (std::abs (cible - courant) <= tolerance)
            courant = cible;
        return courant == cible;
    };
    // Every member moves, whatever the others report.
    const bool f = avancer (e.courant.log2Freq, e.cible.log2Freq, 1.0e-6);
    const bool q = avancer (e.courant.log2Q, e.cible.log2Q, 1.0e-6);
    const bool g = avancer (e.courant.gainDb, e.cible.gainDb, 1.0e-5);
    const bool m = avancer (e.courant.melange, e.cible.melange, 1.0e-6);
    return f && q && g && m;
}

void Egaliseur::traiter (float* const* canaux, int nbCanaux, int nbEchantillons, const ReglagesEQ& reglages)
{
    if (canaux == nullptr || nbCanaux < 1 || nbEchantillons < 1 || travail[0].empty())
        return;
    const int nc = std::min (nbCanaux, 2);
    for (int c = 0; c < nc; ++c)
        if (canaux[c] == nullptr)
            return;

    CiblesEtages cibles;
    double v = ciblesEtages (reglages, frequence, cibles);
    if (dynamiqueSeule)
    {
        for (int i : etage::coupes)
            cibles[(size_t) i].melange = 0.0;
        cibles[etage::plateauGrave].gainDb = cibles[etage::plateauAigu].gainDb = 0.0;
        for (size_t b = 0; b < 3; ++b)
            if (! reglages.cloches[b].dynamique)
                cibles[(size_t) etage::cloche ((int) b)].gainDb = 0.0;
        v = 0.0;
    }

    for (int i = 0; i < nombreEtages; ++i)
    {
        auto& e = etages[(size_t) i];
        const auto& nouvelle = cibles[(size_t) i];
        if (nouvelle == e.cible)
            continue;
        e.cible = nouvelle;
        if (! etageNeutre (e.type, e.courant) || ! etageNeutre (e.type, e.cible))
        {
            e.enLissage = e.actif = true;
        }
        else
        {
            // Neutral before and after: nothing audible changes, so no glide.
            e.courant = e.cible;
            majEtage (i);
        }
    }

    reglerCiblesDetecteurs (reglages);

    if (v != volumeCibleDb)
    {
        volumeCibleDb = v;
        volumeEnRampe = true;
    }

    if (premierBloc)
    {
        for (int i = 0; i < nombreEtages; ++i)
        {
            etages[(size_t) i].courant = etages[(size_t) i].cible;
            majEtage (i);
        }
        volumeDb = volumeCibleDb;
        volumeLineaire = dbVersLineaire (volumeDb);
        volumeEnRampe = false;
        redemarrerDetecteurs();
        premierBloc = false;
    }
    else
    {
        for (size_t b = 0; b < 3; ++b)
            if (! detecteurs[b].actif && detecteurs[b].dynCible > 0.0)
                preparerDetecteur (etage::cloche ((int) b), detecteurs[b]);
    }

    bool aFaire = volumeEnRampe || volumeLineaire != 1.0;
    for (const auto& e : etages)
        aFaire = aFaire || e.enLissage || e.actif;
    for (const auto& d : detecteurs)
        aFaire = aFaire || d.actif;
    if (! aFaire)
    {
        positionTrame = (positionTrame + nbEchantillons) & 15;
        return;
    }

    for (int debut = 0; debut < nbEchantillons; debut += blocMax)
    {
        const int m = std::min ((int) blocMax, nbEchantillons - debut);
        const bool detection = detecteurs[0].actif || detecteurs[1].actif || detecteurs[2].actif;

        for (int c = 0; c < nc; ++c)
        {
            const float* source = canaux[c] + debut;
            double* t = travail[(size_t) c].data();
            for (int i = 0; i < m; ++i)
                t[i] = (double) source[i];
            if (detection)
                std::copy (t, t + m, entreeDetecteur[(size_t) c].data());
        }

        traiterTroncon (nc, m);

        appliquerVolume (nc, m);

        for (int c = 0; c < nc; ++c)
        {
            float* dest = canaux[c] + debut;
            const double* t = travail[(size_t) c].data();
            for (int i = 0; i < m; ++i)
                dest[i] = (float) t[i];
        }

        positionTrame = (positionTrame + m) & 15;
    }
}

#if defined(__SSE2__) || defined(_M_X64)
template <>
void Egaliseur::filtrerSegment<2> (const int* indices, int nombre, int debut, int n);
#endif

// The nine stages over one chunk. When every running stage is fixed, one fused pass in state-space form;
// otherwise segment by segment: each running stage writes its per-sample coefficients (fixed, gliding in
// 16-sample steps from the chunk's start, or following its dynamic bell's frames), then one fused pass
// takes every sample through all of them. Each stage sees the same coefficients, sample for sample, as
// if it ran alone over the chunk; only the order of the work changes.
void Egaliseur::traiterTroncon (int nc, int m)
{
    int liste[nombreEtages];
    int nombre = 0;
    bool general = false;
    for (int i = 0; i < nombreEtages; ++i)
    {
        const auto& e = etages[(size_t) i];
        auto& c = curseurs[(size_t) i];
        if (etage::estCloche (i) && detecteurs[(size_t) (i - etage::premiereCloche)].actif)
            c.source = Source::dynamique;
        else if (e.enLissage)
            c = { Source::glisse, {}, {}, 0, 0, false };
        else if (e.actif)
            c.source = Source::fixe;
        else
            continue;
        general = general || c.source != Source::fixe;
        liste[nombre++] = i;
    }
    if (nombre == 0)
        return;
    if (! general)
    {
        filtrerFixes (liste, nombre, nc, m);
        return;
    }

    const bool cloches = curseurs[etage::cloche (0)].source == Source::dynamique
                         || curseurs[etage::cloche (1)].source == Source::dynamique
                         || curseurs[etage::cloche (2)].source == Source::dynamique;
    for (int debut = 0; debut < m; debut += tailleSegment)
    {
        const int n = std::min (tailleSegment, m - debut);
        int fait[nombreEtages] = {};
        if (cloches)
        {
            if (nc == 2)
                remplirCloches<2> (debut, n, fait);
            else
                remplirCloches<1> (debut, n, fait);
        }
        for (int q = 0; q < nombre; ++q)
            remplirLignes (liste[q], debut, fait[liste[q]], n, m);
        if (nc == 2)
            filtrerSegment<2> (liste, nombre, debut, n);
        else
            filtrerSegment<1> (liste, nombre, debut, n);
    }

    for (int q = 0; q < nombre; ++q)
    {
        auto& e = etages[(size_t) liste[q]];
        if (! e.actif) // finished its glide as neutral, or a bell that stopped at 0 dB
            e.s1[0] = e.s1[1] = e.s2[0] = e.s2[1] = 0.0;
        for (int c = 0; c < nc; ++c)
            assainir (e.s1[c], e.s2[c]);
    }
}

// Coefficients of a fixed or gliding stage for samples [depuis, n) of the segment.
void Egaliseur::remplirLignes (int index, int debut, int depuis, int n, int m)
{
    auto& c = curseurs[(size_t) index];
    int fait = depuis;
    while (fait < n)
    {
        if (c.source == Source::glisse)
        {
            fait += remplirGlissement (index, fait, debut + fait, n - fait, m);
        }
        else if (c.source == Source::fixe)
        {
            const auto& x = sections[(size_t) index];
            auto& l = lignes[(size_t) index];
            for (int j = fait; j < n; ++j)
            {
                l.a11[j] = x.a11;
                l.b1[j] = x.b1;
                l.a22[j] = x.a22;
                l.b2[j] = x.b2;
                l.c1[j] = x.c1;
                l.c2[j] = x.c2;
                l.d[j] = x.d;
                l.plancher[j] = 0.0;
            }
            fait = n;
        }
        else
        {
            break; // a dynamic bell: remplirCloches covered it
        }
    }
}

// Smoothing steps of p = min(16, samples left in the chunk): the coefficients move linearly from the
// step's start values to those of the advanced target, the step's last sample using the new values.
int Egaliseur::remplirGlissement (int index, int ligne, int echantillon, int n, int m)
{
    auto& e = etages[(size_t) index];
    auto& c = curseurs[(size_t) index];
    if (c.position == c.longueur)
    {
        if (! e.enLissage)
        {
            c.source = Source::fixe;
            return 0;
        }
        c.longueur = std::min (16, m - echantillon);
        c.position = 0;
        c.depart = e.coefs;
        c.fini = avancerLissage (e, c.longueur);
        e.coefs = coefficients (index, e.courant);
        c.fin = e.coefs;
    }

    const int r = std::min (c.longueur - c.position, n);
    const auto& d = c.depart;
    const double dg = c.fin.g - d.g, dk = c.fin.k - d.k;
    const double dm0 = c.fin.m0 - d.m0, dm1 = c.fin.m1 - d.m1, dm2 = c.fin.m2 - d.m2;
    // For p up to 16, p·(1/p) is exactly 1: the step's last sample takes the new values.
    const double inverse = 1.0 / (double) c.longueur;
    auto& l = lignes[(size_t) index];
    for (int q = 0; q < r; ++q)
    {
        const double f = (double) (c.position + q + 1) * inverse;
        l.ecrire (ligne + q, d.g + dg * f, d.k + dk * f, d.m0 + dm0 * f, d.m1 + dm1 * f, d.m2 + dm2 * f, 0.0);
    }
    c.position += r;

    if (c.position == c.longueur && c.fini)
        majEtage (index, false);
    return r;
}

// Every sample through every listed stage in turn, with that sample's coefficients.
template <int nbCanaux>
void Egaliseur::filtrerSegment (const int* indices, int nombre, int debut, int n)
{
    double s1[nombreEtages][2], s2[nombreEtages][2];
    const Lignes* l[nombreEtages];
    bool plancher[nombreEtages];
    for (int q = 0; q < nombre; ++q)
    {
        const auto& e = etages[(size_t) indices[q]];
        for (int c = 0; c < nbCanaux; ++c)
        {
            s1[q][c] = e.s1[c];
            s2[q][c] = e.s2[c];
        }
        l[q] = &lignes[(size_t) indices[q]];
        plancher[q] = curseurs[(size_t) indices[q]].source == Source::dynamique || l[q]->plancher[0] > 0.0;
    }

    double* t[2] = { travail[0].data() + debut, travail[1].data() + debut };
    for (int j = 0; j < n; ++j)
    {
        double x[2] = { 0.0, 0.0 };
        for (int c = 0; c < nbCanaux; ++c)
            x[c] = t[c][j];
        for (int q = 0; q < nombre; ++q)
        {
            const Lignes& k = *l[q];
            for (int c = 0; c < nbCanaux; ++c)
            {
                const double a = s1[q][c], b = s2[q][c], v = x[c];
                const double y = k.c1[j] * a + k.c2[j] * b + k.d[j] * v;
                s1[q][c] = k.a11[j] * a + k.b1[j] * (v - b);
                s2[q][c] = k.b1[j] * a + k.a22[j] * b + k.b2[j] * v;
                x[c] = y;
            }
            if (plancher[q])
                for (int c = 0; c < nbCanaux; ++c)
                    if (std::abs (x[c]) < k.plancher[j])
                        x[c] = 0.0;
        }
        for (int c = 0; c < nbCanaux; ++c)
            t[c][j] = x[c];
    }

    for (int q = 0; q < nombre; ++q)
        for (int c = 0; c < nbCanaux; ++c)
        {
            etages[(size_t) indices[q]].s1[c] = s1[q][c];
            etages[(size_t) indices[q]].s2[c] = s2[q][c];
        }
}

#if defined(__SSE2__) || defined(_M_X64)
// Two channels side by side in one register: the same equations, half the instructions.
template <>
void Egaliseur::filtrerSegment<2> (const int* indices, int nombre, int debut, int n)
{
    __m128d s1[nombreEtages], s2[nombreEtages];
    const Lignes* l[nombreEtages];
    bool plancher[nombreEtages];
    for (int q = 0; q < nombre; ++q)
    {
        const auto& e = etages[(size_t) indices[q]];
        s1[q] = _mm_loadu_pd (e.s1);
        s2[q] = _mm_loadu_pd (e.s2);
        l[q] = &lignes[(size_t) indices[q]];
        plancher[q] = curseurs[(size_t) indices[q]].source == Source::dynamique || l[q]->plancher[0] > 0.0;
    }

    const __m128d signe = _mm_set1_pd (-0.0);
    double* t0 = travail[0].data() + debut;
    double* t1 = travail[1].data() + debut;
    for (int j = 0; j < n; ++j)
    {
        __m128d x = _mm_set_pd (t1[j], t0[j]);
        for (int q = 0; q < nombre; ++q)
        {
            const Lignes& k = *l[q];
            const __m128d a = s1[q], b = s2[q];
            const __m128d b1 = _mm_set1_pd (k.b1[j]);
            __m128d y =
                _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (k.c1[j]), a), _mm_mul_pd (_mm_set1_pd (k.c2[j]), b)),
                            _mm_mul_pd (_mm_set1_pd (k.d[j]), x));
            s1[q] = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (k.a11[j]), a), _mm_mul_pd (b1, _mm_sub_pd (x, b)));
            s2[q] = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b1, a), _mm_mul_pd (_mm_set1_pd (k.a22[j]), b)),
                                _mm_mul_pd (_mm_set1_pd (k.b2[j]), x));
            if (plancher[q])
                y = _mm_andnot_pd (_mm_cmplt_pd (_mm_andnot_pd (signe, y), _mm_set1_pd (k.plancher[j])), y);
            x = y;
        }
        _mm_storel_pd (t0 + j, x);
        _mm_storeh_pd (t1 + j, x);
    }

    for (int q = 0; q < nombre; ++q)
    {
        auto& e = etages[(size_t) indices[q]];
        _mm_storeu_pd (e.s1, s1[q]);
        _mm_storeu_pd (e.s2, s2[q]);
    }
}
#endif

// Fixed stages over a whole chunk in state-space form: the stages' recursions are independent, so
// taking each sample through all of them lets them overlap in the processor.
void Egaliseur::filtrerFixes (const int* indices, int nombre, int nc, int m)
{
    struct Local
    {
        ReponseEQ::Section s;
        double s1[2], s2[2];
    };
    Local loc[nombreEtages];
    for (int k = 0; k < nombre; ++k)
    {
        const auto& e = etages[(size_t) indices[k]];
        loc[k].s = sections[(size_t) indices[k]];
        loc[k].s1[0] = e.s1[0];
        loc[k].s1[1] = e.s1[1];
        loc[k].s2[0] = e.s2[0];
        loc[k].s2[1] = e.s2[1];
    }

    double* t0 = travail[0].data();
    double* t1 = travail[1].data();
    if (nc == 2)
    {
        for (int i = 0; i < m; ++i)
        {
            double x0 = t0[i], x1 = t1[i];
            for (int k = 0; k < nombre; ++k)
            {
                auto& l = loc[k];
                const auto& s = l.s;
                const double y0 = s.c1 * l.s1[0] + s.c2 * l.s2[0] + s.d * x0;
                const double y1 = s.c1 * l.s1[1] + s.c2 * l.s2[1] + s.d * x1;
                const double n10 = s.a11 * l.s1[0] + s.a12 * l.s2[0] + s.b1 * x0;
                const double n11 = s.a11 * l.s1[1] + s.a12 * l.s2[1] + s.b1 * x1;
                const double n20 = s.a21 * l.s1[0] + s.a22 * l.s2[0] + s.b2 * x0;
                const double n21 = s.a21 * l.s1[1] + s.a22 * l.s2[1] + s.b2 * x1;
                l.s1[0] = n10;
                l.s1[1] = n11;
                l.s2[0] = n20;
                l.s2[1] = n21;
                x0 = y0;
                x1 = y1;
            }
            t0[i] = x0;
            t1[i] = x1;
        }
    }
    else
    {
        for (int i = 0; i < m; ++i)
        {
            double x = t0[i];
            for (int k = 0; k < nombre; ++k)
            {
                auto& l = loc[k];
                const auto& s = l.s;
                const double y = s.c1 * l.s1[0] + s.c2 * l.s2[0] + s.d * x;
                const double n1 = s.a11 * l.s1[0] + s.a12 * l.s2[0] + s.b1 * x;
                l.s2[0] = s.a21 * l.s1[0] + s.a22 * l.s2[0] + s.b2 * x;
                l.s1[0] = n1;
                x = y;
            }
            t0[i] = x;
        }
    }

    for (int k = 0; k < nombre; ++k)
    {
        auto& e = etages[(size_t) indices[k]];
        for (int c = 0; c < nc; ++c)
        {
            e.s1[c] = loc[k].s1[c];
            e.s2[c] = loc[k].s2[c];
            assainir (e.s1[c], e.s2[c]);
        }
    }
}

void Egaliseur::appliquerVolume (int nc, int m)
{
    double* t0 = travail[0].data();
    double* t1 = travail[1].data();
    int i = 0;
    for (; volumeEnRampe && i < m; ++i)
    {
        volumeDb += (volumeCibleDb - volumeDb) * lissage[1];
        if (std::abs (volumeCibleDb - volumeDb) < 1.0e-5)
        {
            volumeDb = volumeCibleDb;
            volumeEnRampe = false;
        }
        volumeLineaire = dbVersLineaire (volumeDb);
        t0[i] *= volumeLineaire;
        if (nc == 2)
            t1[i] *= volumeLineaire;
    }

    if (volumeLineaire == 1.0)
        return;
    const double v = volumeLineaire;
    for (int c = 0; c < nc; ++c)
    {
        double* t = travail[(size_t) c].data();
        for (int j = i; j < m; ++j)
            t[j] *= v;
    }
}
} // namespace vexalune
