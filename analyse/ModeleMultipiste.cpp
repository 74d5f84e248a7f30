/*
 * Turns dB values into powers (10^(dB/10)), sums them across the tracks and converts the sum back
 * to dB to predict the mix loudness and peak for a common gain offset x. Selected tracks count at
 * their reference loudness plus the gain change from variationGain, which is capped by margeCrete.
 * Other instrument tracks with a valid measurement count at their measured values. tests wraps the
 * peak and loudness estimates as yes/no predicates on x. Those predicates read the model through
 * this, so the model must outlive them.
 */
#include "analyse/ModeleMultipiste.h"

#include <algorithm>
#include <cmath>

namespace morvell::autoreglage
{
namespace
{
constexpr std::array<double, 6> poidsBandes { -4.0, -0.5, 0.0, 0.5, 3.5, 4.0 };

double puissance (double db)
{
    return std::pow (10.0, db / 10.0);
}

// Counts in the mix: an instrument track with a valid measurement.
bool compte (const AnalysePiste& p)
{
    return p.type != TypeInstrument::Bus && p.mesure.valide;
}
} // namespace

double sonieCorrigee (const vexalune::BilanMesure& m)
{
    if (! std::isfinite (m.lufs))
        return -200.0;
    // The band weights then subtract the weighted band power in dB. With every band at 0 dB the
    // powers of -4, -0.5, 0, 0.5, 3.5 and 4 dB sum to about 8.16, so the result is l - 9.1.
    const double l = m.lufs + 0.691;
    if (! m.bandesValides)
        return l;
    double somme = 0.0;
    for (size_t b = 0; b < poidsBandes.size(); ++b)
        somme += puissance (m.bandes[b] + poidsBandes[b]);
    // The floor keeps the logarithm finite when every weighted band power underflows to zero.
    return l - 10.0 * std::log10 (std::max (somme, 1e-30));
}

bool ModeleNiveaux::selectionnee (size_t i) const
{
    return i < pistes.size() && i < selection.size() && selection[i] && i < decalages.size() && i < sonies.size();
}

double ModeleNiveaux::margeCrete (size_t i) const
{
    if (i >= pistes.size())
        return 1000.0;
    const auto& p = pistes[i];
    if (plafondActif && p.type != TypeInstrument::Kick && std::isfinite (p.mesure.creteDb))
        return plafond - p.mesure.creteDb;
    return 1000.0;
}

double ModeleNiveaux::variationGain (size_t i, double x) const
{
    if (i >= pistes.size())
        return 0.0;
    const auto& p = pistes[i];
    // The headroom bound applies before the gain limits, so gainMin can still lift the result
    // above it. Example: x = 3, offset 2, margin 4 gives min(4, 5) = 4, which is returned when 4
    // lies within gainMin..gainMax.
    const double v = std::min (margeCrete (i), x + (i < decalages.size() ? decalages[i] : 0.0));
    if (v > p.gainMax)
        return p.gainMax;
    if (v < p.gainMin)
        return p.gainMin;
    return v;
}

double ModeleNiveaux::sonieTotale (double x) const
{
    double somme = 0.0;
    for (size_t i = 0; i < pistes.size(); ++i)
    {
        const auto& p = pistes[i];
        if (selectionnee (i))
            somme += puissance (variationGain (i, x) + sonies[i]);
        else if (compte (p) && std::isfinite (p.mesure.lufs))
            somme += puissance (p.mesure.lufs);
    }
    // The floor gives about -300 dB plus the offset when no track contributes power.
    return 10.0 * std::log10 (std::max (somme, 1e-30)) + decalageSonie;
}

double ModeleNiveaux::creteMixEstimee (double x) const
{
    double P = 0.0, W = 0.0, H = -200.0;
    for (size_t i = 0; i < pistes.size(); ++i)
    {
        const auto& p = pistes[i];
        if (! compte (p) || ! std::isfinite (p.mesure.creteDb))
            continue;
        const bool choisie = selectionnee (i);
        const double d = choisie ? variationGain (i, x) : 0.0;
        const double crete = p.mesure.creteDb + d;
        const double sonie = (choisie ? sonies[i] : sonieCorrigee (p.mesure)) + d;
        // Tracks quieter than -150 dB are dropped, so they add neither power nor crest weight.
        if (! std::isfinite (crete) || ! std::isfinite (sonie) || sonie < -150.0)
            continue;
        const double c = puissance (sonie);
        P += c;
        W += std::max (crete - sonie, 0.0) * c;
        H = std::max (H, crete);
    }
    if (! (P > 0.0))
        return -200.0;
    // The crest term is the power-weighted mean of peak minus loudness plus 2 dB, held within
    // 6..24 dB. Example: one track at -20 dB loudness with a -8 dB peak gives -20 + 14 = -6, which
    // beats H + 1 = -7.
    return std::max (H + 1.0, 10.0 * std::log10 (std::max (P, 1e-20)) + std::clamp (W / P + 2.0, 6.0, 24.0));
}

ModeleNiveaux::Tests ModeleNiveaux::tests() const
{
    Tests t;
    const auto crete = [this] (double x) { return creteMixEstimee (x) < limiteCrete; };
    t.creteSousLimite = { crete, crete };
    // sonieTotale already carries the loudness offset.
    t.sonieSousCible = [this] (double x) { return sonieTotale (x) < cibleSonie; };
    return t;
}
} // namespace morvell::autoreglage
