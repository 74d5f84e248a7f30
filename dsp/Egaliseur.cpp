#include "dsp/Egaliseur.h"

#include "dsp/Assainir.h"
#include "dsp/MemesBits.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
// The settings the stage targets and the volume are made of.
bool memesReglages (const ReglagesEQ& a, const ReglagesEQ& b)
{
    bool memes = memesBits (a.volume, b.volume) && memesBits (a.coupeBas, b.coupeBas) && a.penteBas == b.penteBas
                 && memesBits (a.coupeHaut, b.coupeHaut) && a.penteHaut == b.penteHaut
                 && memesBits (a.graveFreq, b.graveFreq) && memesBits (a.graveGain, b.graveGain)
                 && memesBits (a.aiguFreq, b.aiguFreq) && memesBits (a.aiguGain, b.aiguGain);
    for (size_t i = 0; i < a.cloches.size() && memes; ++i)
        memes = memesBits (a.cloches[i].freq, b.cloches[i].freq) && memesBits (a.cloches[i].gain, b.cloches[i].gain)
                && memesBits (a.cloches[i].q, b.cloches[i].q);
    return memes;
}
} // namespace

Egaliseur::Egaliseur (bool dynamiqueSeuleMode) : dynamiqueSeule (dynamiqueSeuleMode) {}

void Egaliseur::preparer (double fs, int bloc, int)
{
    frequence = (std::isfinite (fs) && fs > 0.0) ? fs : 48000.0;
    blocMax = std::max (1, bloc);
    ciblesValides = false;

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
        t = { inconnu, 0.0, 0.0, inconnu, 1.0, inconnu, 1.0 };
    dureeEnveloppe.fill (inconnu);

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
        {
            t.f = termes[(size_t) jumeau].f;
            t.g0 = termes[(size_t) jumeau].g0;
        }
        else
        {
            t.f = std::exp2 (log2Freq);
            t.g0 = termeFrequenceHz (t.f, frequence);
        }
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
    curseurs[(size_t) index].lignesFixes = false;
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

    if (! ciblesValides || ! memesReglages (reglages, reglagesCibles))
    {
        volumeConnuDb = ciblesEtages (reglages, frequence, ciblesConnues);
        reglagesCibles = reglages;
        ciblesValides = true;
    }
    CiblesEtages cibles = ciblesConnues;
    double v = volumeConnuDb;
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
        filtrerSegment (liste, nombre, nc, debut, n);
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
            // A stage that stays fixed keeps its rows from one segment to the next.
            if (fait > 0 || ! c.lignesFixes)
            {
                lignes[(size_t) index].ecrireFixes (fait, sections[(size_t) index]);
                c.lignesFixes = fait == 0;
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
    // For p up to 16, p·(1/p) is exactly 1: the step's last sample takes the new values.
    lignes[(size_t) index].ecrireInterpolees (ligne, r, c.depart, c.fin, c.position, 1.0 / (double) c.longueur, 0.0);
    c.lignesFixes = false;
    c.position += r;

    if (c.position == c.longueur && c.fini)
        majEtage (index, false);
    return r;
}

// Every sample through every listed stage in turn, with that sample's coefficients.
void Egaliseur::filtrerSegment (const int* indices, int nombre, int nc, int debut, int n)
{
    EtatsEtage etats[nombreEtages];
    const LignesEtage* l[nombreEtages];
    bool seuils[nombreEtages];
    for (int q = 0; q < nombre; ++q)
    {
        const auto i = (size_t) indices[q];
        const auto& e = etages[i];
        etats[q] = { { e.s1[0], e.s1[1] }, { e.s2[0], e.s2[1] } };
        l[q] = &lignes[i];
        seuils[q] = curseurs[i].source == Source::dynamique || l[q]->plancher[0] > 0.0;
    }

    passes::parLignes (nc, nombre, l, seuils, etats, travail[0].data() + debut, travail[1].data() + debut, n);

    for (int q = 0; q < nombre; ++q)
    {
        auto& e = etages[(size_t) indices[q]];
        for (int c = 0; c < nc; ++c)
        {
            e.s1[c] = etats[q].s1[c];
            e.s2[c] = etats[q].s2[c];
        }
    }
}

// Fixed stages over a whole chunk in state-space form: the stages' recursions are independent, so
// taking each sample through all of them lets them overlap in the processor.
void Egaliseur::filtrerFixes (const int* indices, int nombre, int nc, int m)
{
    ReponseEQ::Section s[nombreEtages];
    EtatsEtage etats[nombreEtages];
    for (int k = 0; k < nombre; ++k)
    {
        const auto i = (size_t) indices[k];
        const auto& e = etages[i];
        s[k] = sections[i];
        etats[k] = { { e.s1[0], e.s1[1] }, { e.s2[0], e.s2[1] } };
    }

    passes::fixes (nc, nombre, s, etats, travail[0].data(), travail[1].data(), m);

    for (int k = 0; k < nombre; ++k)
    {
        auto& e = etages[(size_t) indices[k]];
        for (int c = 0; c < nc; ++c)
        {
            e.s1[c] = etats[k].s1[c];
            e.s2[c] = etats[k].s2[c];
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
