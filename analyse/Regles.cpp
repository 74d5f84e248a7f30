#include "analyse/Regles.h"

#include "analyse/BandesSpectre.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace morvell::autoreglage
{
namespace
{
using T = TypeInstrument;

bool parmi (T t, std::initializer_list<T> types)
{
    return std::find (types.begin(), types.end(), t) != types.end();
}

// Index of a type in the per-type tables, or -1 for a value outside the enumeration.
int indexType (T t)
{
    const auto i = (int) t;
    return i >= 0 && i <= (int) T::Bus ? i : -1;
}

// Smallest low cut per type, Hz (0: none).
constexpr float coupesBasMinimales[] = { 25, 70, 250, 0, 0, 90, 120, 120, 100, 150, 25, 0, 0 };

float coupeBasMinimale (T t)
{
    const int i = indexType (t);
    return i < 0 ? 0.0f : coupesBasMinimales[i];
}

// Hats and cymbals: the names whose percussion keeps its full low cut.
bool nommeCommeCymbale (const std::string& nom)
{
    const auto n = enMinuscules (nom);
    for (const char* mot : { "hh", "h-h", "hat", "cym", "ride", "crash", "shak", "shk" })
        if (n.find (mot) != std::string::npos)
            return true;
    return false;
}

// The 300 Hz cut for an excess e: none when e <= 0, else -q(clamp(k·e + 1, 1, fmax)).
float coupe300 (double e, double k, double fmax)
{
    if (! (e > 0.0))
        return 0.0f;
    return (float) -auDemiDb (std::clamp (k * e + 1.0, 1.0, fmax));
}

struct Preset
{
    bool actif;
    float reduction, attaque, relache, ratio;
};

// Compressor presets per type: target reduction dB, attack ms, release ms, ratio.
constexpr Preset presets[] = {
    { true, 4, 25, 80, 4 },  { true, 4, 10, 100, 4 }, { true, 2, 5, 60, 2 },   { true, 4, 15, 120, 4 },
    { true, 3, 20, 150, 3 }, { true, 6, 5, 80, 4 },   { true, 4, 10, 120, 3 }, { true, 3, 10, 120, 3 },
    { true, 2, 30, 200, 2 }, { false, 0, 0, 0, 0 },   { true, 3, 15, 120, 3 }, { true, 2, 20, 150, 2 },
    { false, 0, 0, 0, 0 },
};
} // namespace

double auDemiDb (double x)
{
    return std::round (2.0 * x) * 0.5;
}

PropositionEQ eqAuto (const AnalysePiste& piste)
{
    const auto& b = piste.mesure.bandes;
    const double S = b[0], B = b[1], BM = b[2], M = b[3], P = b[4], A = b[5];
    const T t = piste.type;
    PropositionEQ p;

    float coupe = coupeBasMinimale (t);
    if (coupe > 40.0f && std::max (S, B) > -6.0)
        coupe = 40.0f;
    if (t == T::Percussions && ! nommeCommeCymbale (piste.nom))
        coupe = std::min (coupe, 100.0f);
    p.coupeBas = coupe;

    if (t == T::Kick)
        p.gain300 = coupe300 (BM - B + 8.0, 0.4, 3.0);
    else if (t == T::CaisseClaire)
        p.gain300 = coupe300 (BM - M + 2.0, 0.5, 3.0);
    else if (parmi (t, { T::Basse, T::Sub }))
        p.gain300 = coupe300 (BM - std::max (S, B) + 8.0, 0.4, 2.0);
    else if (parmi (t, { T::Voix, T::Choeurs }))
        p.gain300 = coupe300 (BM - M + 3.0, 0.5, 4.0);
    else if (t == T::Batterie)
        p.gain300 = coupe300 (BM - M, 0.4, 2.0);
    else if (parmi (t, { T::Lead, T::Accords, T::Autre }))
        p.gain300 = BM > std::max (M, B) + 6.0 ? -1.0f : coupe300 (BM - M + 2.0, 0.3, 2.5);

    switch (t)
    {
        case T::Kick:
            if (P > -36.0 && P < -24.0)
                p.gain3500 = 2.0f;
            break;
        case T::CaisseClaire:
            if (P < M - 10.0)
                p.gain3500 = 2.0f;
            break;
        case T::Percussions:
            if (P > A + 2.0)
                p.gain3500 = -2.0f;
            break;
        case T::Basse:
        case T::Sub:
            if (P > -20.0)
                p.gain3500 = -2.0f;
            break;
        case T::Voix:
        case T::Choeurs:
            if (P < M - 8.0)
                p.gain3500 = 1.5f;
            if (A < P - 10.0)
                p.gain10k = 1.5f;
            break;
        case T::Lead:
            if (P < M - 12.0)
                p.gain3500 = 1.5f;
            break;
        case T::Accords:
        case T::Autre:
            if (P > M)
                p.gain3500 = -1.5f;
            break;
        case T::Effets:
        case T::Batterie:
        case T::Bus: break;
    }
    return p;
}

PropositionComp compAuto (const AnalysePiste& piste)
{
    PropositionComp c;
    const int i = indexType (piste.type);
    if (! std::isfinite (piste.mesure.creteDb) || i < 0 || ! presets[i].actif)
        return c;
    const auto& p = presets[i];
    c.actif = true;
    c.ratio = p.ratio;
    c.attaque = p.attaque;
    c.relache = p.relache;
    c.reductionCible = (float) auDemiDb (p.reduction);
    return c;
}

double reponseBande (const PropositionEQ& p, int bande)
{
    if (bande < 0 || bande >= (int) vexalune::tableBandesSpectre.size())
        return 0.0;
    const double lo = vexalune::tableBandesSpectre[(size_t) bande].bas;
    const double hi = vexalune::tableBandesSpectre[(size_t) bande].haut;

    const double q300 = (double) 1.2f;
    const double a300 = std::pow (10.0, (double) p.gain300 / 40.0);
    const double a3500 = std::pow (10.0, (double) p.gain3500 / 40.0);
    const double aAir = std::pow (10.0, (double) p.gain10k / 40.0);

    constexpr int points = 48;
    double somme = 0.0;
    for (int i = 0; i < points; ++i)
    {
        const double f = lo * std::pow (hi / lo, (i + 0.5) / points);

        double produit = 1.0;
        if (! (p.coupeBas < 20.5f))
        {
            const double r = std::pow (f / (double) p.coupeBas, 8.0);
            produit *= r / (1.0 + r);
        }
        {
            const double w = f / 300.0, u = 1.0 - w * w;
            const double num = (w * a300 / q300) * (w * a300 / q300) + u * u;
            const double den = (w / (a300 * q300)) * (w / (a300 * q300)) + u * u;
            produit *= num / den;
        }
        {
            const double w = f / 3500.0, u = 1.0 - w * w;
            produit *= ((w * a3500) * (w * a3500) + u * u) / ((w / a3500) * (w / a3500) + u * u);
        }
        {
            const double w = f / 10000.0;
            const double s = std::sqrt (aAir) * w / 0.70710678;
            const double v = 1.0 - aAir * w * w, d = aAir - w * w;
            produit *= aAir * aAir * (v * v + s * s) / (d * d + s * s);
        }
        somme += produit;
    }
    return 10.0 * std::log10 (std::max (somme / points, 1e-30));
}
} // namespace morvell::autoreglage
