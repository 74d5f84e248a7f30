#include "analyse/MesurePiste.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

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
    return 0.5
           * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
              + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
}
} // namespace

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
        passeHaut.b0 = 1.0;
        passeHaut.b1 = -2.0;
        passeHaut.b2 = 1.0;
        passeHaut.a1 = 2.0 * (K * K - 1.0) / a0;
        passeHaut.a2 = (1.0 - K / Q + K * K) / a0;
    }
}

double sonie (double puissance)
{
    if (std::isnan (puissance))
        return puissance;
    return 10.0 * std::log10 (std::max (puissance, 1e-20)) - 0.691;
}

// A block that holds a non-finite sample has no loudness and is left out.
double sonieAvecPortes (const std::vector<double>& puissances, double seuilRelatif)
{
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
    return gardes == 0 ? moinsInfini : sonie (somme / (double) gardes);
}

void MesurePiste::preparer (double frequence, int canauxDemandes)
{
    frequenceEntree = std::isfinite (frequence) && frequence > 0.0 ? frequence : 48000.0;
    canaux = canauxDemandes > 1 ? 2 : 1;

    const long k = std::clamp (std::lround (std::log2 (frequenceEntree / 48000.0)), -2L, 2L);
    const double candidate = std::ldexp (48000.0, (int) k);
    frequenceAnalyse = frequenceEntree;
    reechantillonne = false;

    // Far above every usable rate the ratio needs far more than 1024 phases: no need to look.
    const bool entiere = frequenceEntree < 1.0e9 && std::abs (frequenceEntree - std::round (frequenceEntree)) <= 1e-6;
    if (std::abs (frequenceEntree - candidate) > 0.5 && entiere)
    {
        const long long E = std::llround (frequenceEntree);
        const long long C = std::llround (candidate);
        if (E >= 1)
        {
            const long long g = std::gcd (E, C);
            const long long L = C / g;
            const long long M = E / g;
            if (L <= 1024 && M <= 1024)
            {
                for (auto& r : reechantillonneurs)
                    r.concevoir ((int) L, (int) M);
                frequenceAnalyse = candidate;
                reechantillonne = true;
                const auto place = (size_t) std::ceil (8192.0 * (double) L / (double) M) + 2;
                sortieGauche.reserve (place);
                sortieDroite.reserve (place);
            }
        }
    }

    if (std::abs (frequenceAnalyse - 48000.0) < 0.5)
        ponderationK48k (filtresPlateau[0], filtresPasseHaut[0]);
    else
        concevoirPonderationK (frequenceAnalyse, filtresPlateau[0], filtresPasseHaut[0]);
    filtresPlateau[1] = filtresPlateau[0];
    filtresPasseHaut[1] = filtresPasseHaut[0];

    longueurMomentane = auMoinsUn (frequenceAnalyse * 400.0 / 1000.0 + 0.5);
    pasMomentane = auMoinsUn ((double) longueurMomentane * 0.25 + 0.5);
    longueurCourte = auMoinsUn (frequenceAnalyse * 3000.0 / 1000.0 + 0.5);
    pasCourte = auMoinsUn ((double) longueurCourte * 0.34 + 0.5);
    for (auto& anneau : anneauxPonderes)
        anneau.assign ((size_t) longueurCourte, 0.0f);
    grain = std::gcd (std::gcd (longueurMomentane, pasMomentane), std::gcd (longueurCourte, pasCourte));
    for (auto& sommes : sommesGrains)
        sommes.assign ((size_t) (longueurCourte / grain), 0.0);

    preparerSpectre();

    picsParSaut.assign ((size_t) auMoinsUn (std::ceil (3.0 * frequenceAnalyse / (double) saut)), 0.0);

    blocsMomentanes.reserve (40000);
    blocsCourts.reserve (4000);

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
    spectreCumule.assign ((size_t) (tailleFft / 2), 0.0);
    spectreLisse.assign ((size_t) (tailleFft / 2), 0.0);
    trames = 0;

    echantillons = 0;
    prochainMomentane = longueurMomentane;
    prochainCourt = longueurCourte;
    prochaineTrame = tailleFft;
}

void MesurePiste::ajouter (const float* gauche, const float* droite, int n)
{
    if (longueurCourte < 1 || gauche == nullptr || n < 1)
        return;

    if (! reechantillonne)
    {
        accumuler (gauche, droite, n);
        return;
    }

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
    for (int i = 0; i < n; ++i)
    {
        const float entree[2] = { gauche[i], droiteFournie ? droite[i] : gauche[i] };

        for (int c = 0; c < canaux; ++c)
        {
            auto& plateau = filtresPlateau[(size_t) c];
            auto& passeHaut = filtresPasseHaut[(size_t) c];
            const float etage1 = (float) plateau.traiter ((double) entree[c]);
            const double y = passeHaut.traiter ((double) etage1);
            // A non-finite input or a blown-up state must not poison the rest of the session.
            if (! std::isfinite (y))
            {
                plateau.effacer();
                passeHaut.effacer();
            }
            const float pondere = (float) y;
            anneauxPonderes[(size_t) c][(size_t) positionPonderee] = pondere;
            sommeGrainEnCours[(size_t) c] += (double) pondere * (double) pondere;
        }
        if (++positionPonderee == longueurCourte)
            positionPonderee = 0;
        if (++remplissageGrain == grain)
        {
            for (int c = 0; c < canaux; ++c)
            {
                sommesGrains[(size_t) c][(size_t) positionGrain] = sommeGrainEnCours[(size_t) c];
                sommeGrainEnCours[(size_t) c] = 0.0;
            }
            if (++positionGrain == (int32_t) sommesGrains[0].size())
                positionGrain = 0;
            remplissageGrain = 0;
        }

        for (int c = 0; c < canaux; ++c)
        {
            auto& h = historiquePic[c];
            h[0] = h[1];
            h[1] = h[2];
            h[2] = h[3];
            h[3] = entree[c];
            if (echantillons >= 3)
            {
                const double p0 = h[0], p1 = h[1], p2 = h[2], p3 = h[3];
                double m = std::abs (p1);
                for (const double t : { 0.25, 0.5, 0.75 })
                {
                    const double v = std::abs (catmullRom (p0, p1, p2, p3, t));
                    if (v > m)
                        m = v;
                }
                if (m > picTotal)
                    picTotal = m;
                if (m > picSaut)
                    picSaut = m;
            }
        }

        anneauMilieu[(size_t) positionMilieu] = (entree[0] + entree[1]) * 0.5f;
        if (++positionMilieu == tailleFft)
            positionMilieu = 0;

        // A block is due once its length has been seen, then at every step.
        const int64_t compte = ++echantillons;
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
}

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
    const int32_t k = n / grain;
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
        total += somme / (double) n;
    }
    return total;
}

double MesurePiste::crete (double pic) const
{
    return 20.0 * std::log10 (std::max (pic, 1e-20));
}

BilanMesure MesurePiste::instantane() const
{
    BilanMesure bilan;
    bilan.secondes = frequenceAnalyse > 0.0 ? (double) echantillons / frequenceAnalyse : 0.0;
    if (! blocsCourts.empty())
        bilan.lufs = sonie (blocsCourts.back());
    else if (! blocsMomentanes.empty())
        bilan.lufs = sonie (blocsMomentanes.back());
    else
        bilan.lufs = moinsInfini;

    double pic = picSaut;
    for (const double p : picsParSaut)
        if (p > pic)
            pic = p;
    bilan.creteDb = crete (pic);

    if (trames > 0)
        equilibreBandes (bilan, spectreLisse, 1.0);
    bilan.valide = ! blocsMomentanes.empty() && std::isfinite (bilan.lufs);
    return bilan;
}

BilanMesure MesurePiste::resultats() const
{
    BilanMesure bilan;
    bilan.secondes = frequenceAnalyse > 0.0 ? (double) echantillons / frequenceAnalyse : 0.0;
    bilan.lufs = sonieAvecPortes (blocsMomentanes, -10.0);
    bilan.creteDb = crete (picTotal);
    if (trames > 0)
        equilibreBandes (bilan, spectreCumule, (double) trames);
    bilan.valide = ! blocsMomentanes.empty() && std::isfinite (bilan.lufs);
    return bilan;
}
} // namespace vexalune
