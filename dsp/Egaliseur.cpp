#include "dsp/Egaliseur.h"

#include <algorithm>
#include <cmath>

namespace vexalune
{
namespace
{
constexpr double plancherEtat = 1.0e-30;

// A blown-up state pair restarts from silence; a vanishing one is flushed.
inline void assainir (double& a, double& b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b) || (std::abs (a) < plancherEtat && std::abs (b) < plancherEtat))
        a = b = 0.0;
}

inline bool estCloche (int index) noexcept
{
    return index >= 3 && index <= 5;
}

double dbVersLineaire (double db) noexcept
{
    return std::pow (10.0, db / 20.0);
}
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

void Egaliseur::majEtage (int index)
{
    auto& e = etages[(size_t) index];
    e.enLissage = false;
    e.coefs = coefficientsSvf (e.type, e.courant, frequence);
    const double g = e.coefs.g;
    e.a1 = 1.0 / ((g + e.coefs.k) * g + 1.0);
    e.a2 = e.a1 * g;
    e.a3 = e.a2 * g;
    sections[(size_t) index] = ReponseEQ::sectionDe (e.coefs);
    e.actif = ! etageNeutre (e.type, e.courant);
    if (! e.actif)
        e.s1[0] = e.s1[1] = e.s2[0] = e.s2[1] = 0.0;
}

bool Egaliseur::avancerLissage (EtageEQ& e, int pas)
{
    const double c = lissage[(size_t) pas];
    auto avancer = [c] (double& courant, double cible, double tolerance) {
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
        for (int i : { 0, 1, 7, 8 })
            cibles[(size_t) i].melange = 0.0;
        cibles[2].gainDb = cibles[6].gainDb = 0.0;
        for (size_t b = 0; b < 3; ++b)
            if (! reglages.cloches[b].dynamique)
                cibles[3 + b].gainDb = 0.0;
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
                preparerDetecteur (etages[3 + b], detecteurs[b]);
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

        // Consecutive fixed stages run fused, sample by sample through all of them.
        int groupe[nombreEtages];
        int nombre = 0;
        for (int i = 0; i < nombreEtages; ++i)
        {
            const auto& e = etages[(size_t) i];
            const bool dynamique = estCloche (i) && detecteurs[(size_t) (i - 3)].actif;
            if (! dynamique && ! e.enLissage)
            {
                if (e.actif)
                    groupe[nombre++] = i;
                continue;
            }
            if (nombre > 0)
                filtrerEtages (groupe, nombre, nc, 0, m);
            nombre = 0;
            traiterEtage (i, nc, m);
        }
        if (nombre > 0)
            filtrerEtages (groupe, nombre, nc, 0, m);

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

void Egaliseur::traiterEtage (int index, int nc, int m)
{
    auto& e = etages[(size_t) index];
    int debut = 0;
    if (estCloche (index) && detecteurs[(size_t) (index - 3)].actif)
    {
        auto& d = detecteurs[(size_t) (index - 3)];
        debut = nc == 2 ? filtrerClocheStereo (index, d, m) : filtrerClocheMono (index, d, m);
        if (debut >= m)
            return;
    }
    if (! e.enLissage && ! e.actif)
        return;

    while (e.enLissage && debut < m)
    {
        const int p = std::min (16, m - debut);
        glisserEtage (index, nc, debut, p);
        debut += p;
    }
    if (e.actif && debut < m)
        filtrerEtages (&index, 1, nc, debut, m);

    for (int c = 0; c < nc; ++c)
        assainir (e.s1[c], e.s2[c]);
}

// One smoothing step of p samples: the coefficients move linearly from the step's start values to
// those of the advanced target, the last sample using the new values.
void Egaliseur::glisserEtage (int index, int nc, int debut, int p)
{
    auto& e = etages[(size_t) index];
    const CoefficientsSvf depart = e.coefs;
    const bool fini = avancerLissage (e, p);
    e.coefs = coefficientsSvf (e.type, e.courant, frequence);

    const double dg = e.coefs.g - depart.g, dk = e.coefs.k - depart.k;
    const double dm0 = e.coefs.m0 - depart.m0, dm1 = e.coefs.m1 - depart.m1, dm2 = e.coefs.m2 - depart.m2;
    double* t0 = travail[0].data() + debut;
    double* t1 = travail[1].data() + debut;
    double s10 = e.s1[0], s20 = e.s2[0], s11 = e.s1[1], s21 = e.s2[1];

    for (int j = 1; j <= p; ++j)
    {
        const double f = (double) j / (double) p;
        const double g = depart.g + dg * f;
        const double k = depart.k + dk * f;
        const double m0 = depart.m0 + dm0 * f;
        const double m1 = depart.m1 + dm1 * f;
        const double m2 = depart.m2 + dm2 * f;
        const double a1 = 1.0 / ((g + k) * g + 1.0);
        const double a2 = a1 * g;
        const double a3 = a2 * g;

        {
            const double x = t0[j - 1];
            const double v3 = x - s20;
            const double bande = a1 * s10 + a2 * v3;
            const double bas = s20 + a2 * s10 + a3 * v3;
            s10 = 2.0 * bande - s10;
            s20 = 2.0 * bas - s20;
            t0[j - 1] = m0 * x + m1 * bande + m2 * bas;
        }
        if (nc == 2)
        {
            const double x = t1[j - 1];
            const double v3 = x - s21;
            const double bande = a1 * s11 + a2 * v3;
            const double bas = s21 + a2 * s11 + a3 * v3;
            s11 = 2.0 * bande - s11;
            s21 = 2.0 * bas - s21;
            t1[j - 1] = m0 * x + m1 * bande + m2 * bas;
        }
    }

    e.s1[0] = s10;
    e.s2[0] = s20;
    e.s1[1] = s11;
    e.s2[1] = s21;

    if (fini)
        majEtage (index);
}

// Fixed stages over [debut, fin), each sample taken through every listed stage in turn; the stages'
// recursions are independent, so they overlap in the processor instead of waiting on each other.
void Egaliseur::filtrerEtages (const int* indices, int nombre, int nc, int debut, int fin)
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
        for (int i = debut; i < fin; ++i)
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
        for (int i = debut; i < fin; ++i)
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
