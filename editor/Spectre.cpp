/*
 * Maps a 4096-point magnitude spectrum onto pixel columns and animates the shown levels.
 * bandeColonne gives a column's range and bins, and niveauColonne reads its level. The levels are
 * updated each tick by lisserEtRetomber or retomber. hautSpectre turns a level into the row used
 * by the path builders and by zonesSpectre.
 */
#include "editor/Spectre.h"

#include <algorithm>
#include <cmath>

namespace vexalune
{
BandeColonne bandeColonne (int colonne, int colonnes, double frequence)
{
    const float t0 = juce::jlimit (0.0f, 1.0f, (float) colonne / (float) colonnes);
    const float t1 = juce::jlimit (0.0f, 1.0f, (float) (colonne + 1) / (float) colonnes);
    BandeColonne b;
    // Frequency grows as 20 × 1000^t, so t = 0 gives 20 Hz and t = 1 gives 20 kHz; the bin is f ×
    // 4096 / rate, e.g. 20 Hz at 48 kHz is bin 1.71.
    b.f0 = (double) (20.0f * std::pow (1000.0f, t0));
    b.f1 = (double) (20.0f * std::pow (1000.0f, t1));
    b.b0 = b.f0 * tailleFftSpectre / frequence;
    b.b1 = b.f1 * tailleFftSpectre / frequence;
    return b;
}

float niveauColonne (const float* magnitudes, int colonne, int colonnes, double frequence)
{
    return niveauColonne (magnitudes, bandeColonne (colonne, colonnes, frequence), frequence);
}

float niveauColonne (const float* magnitudes, const BandeColonne& b, double frequence)
{
    double m = 0.0;
    if (b.etroite())
    {
        // The centre is the geometric mean of the edges in bins, clamped so k and k + 1 stay
        // within 1..2047; c = 10.3 gives sqrt(0.7·m10² + 0.3·m11²), interpolating power.
        const double c = juce::jlimit (1.0, 2046.0, std::sqrt (b.f0 * b.f1) * tailleFftSpectre / frequence);
        const int k = (int) c;
        const double a = c - k;
        const double mk = magnitudes[k], mk1 = magnitudes[k + 1];
        m = std::sqrt ((1.0 - a) * mk * mk + a * mk1 * mk1);
    }
    else
    {
        // A wide band takes the peak bin from floor(b0) to ceil(b1), bin 0 excluded.
        const int j0 = juce::jlimit (1, 2047, (int) std::floor (b.b0));
        const int j1 = juce::jlimit (1, 2047, (int) std::ceil (b.b1));
        for (int j = j0; j <= j1; ++j)
            m = std::max (m, (double) magnitudes[j]);
    }
    // The magnitude is divided by 1024 before the dB conversion; the 1e-9 keeps log10 finite on
    // silence.
    return std::max ((float) (20.0 * std::log10 (m / 1024.0 + 1.0e-9)), plancherSpectre);
}

void lisserEtRetomber (const std::vector<float>& neuf, std::vector<float>& affiche)
{
    const int n = (int) neuf.size();
    for (int i = 0; i < n; ++i)
    {
        // A 1-2-1 kernel whose edge columns reuse themselves as neighbours; affiche must be at
        // least as long as neuf.
        const float s = 0.25f * neuf[(size_t) std::max (i - 1, 0)] + 0.5f * neuf[(size_t) i]
                        + 0.25f * neuf[(size_t) std::min (i + 1, n - 1)];
        auto& v = affiche[(size_t) i];
        // The shown value rises at once but falls at most 1.2 dB per call: shown -40 and new -50
        // give -41.2.
        v = std::max ({ v - chuteSpectre, s, plancherSpectre });
    }
}

void retomber (std::vector<float>& affiche)
{
    for (auto& v : affiche)
        v = std::max (v - chuteSpectre, plancherSpectre);
}

float hautSpectre (float niveau, float hauteur)
{
    // The 84 dB from -96 to -12 fill the height less 8 pixels: at height 352, -54 dB lands on row
    // 180.
    return hauteur - juce::jlimit (0.0f, 1.0f, (niveau - plancherSpectre) / 84.0f) * (hauteur - 8.0f);
}

void refaireCheminSpectre (juce::Path& chemin, const std::vector<float>& affiche, float largeur, float hauteur)
{
    chemin.clear();
    chemin.startNewSubPath (0.0f, hauteur);
    for (size_t i = 0; i < affiche.size(); ++i)
        chemin.lineTo ((float) i, hautSpectre (affiche[i], hauteur));
    chemin.lineTo (largeur, hauteur);
    chemin.closeSubPath();
}

juce::Path cheminSpectre (const std::vector<float>& affiche, float largeur, float hauteur)
{
    juce::Path chemin;
    refaireCheminSpectre (chemin, affiche, largeur, hauteur);
    return chemin;
}

void zonesSpectre (const std::vector<float>& affiche, std::vector<float>& peints, float hauteur,
                   std::vector<juce::Rectangle<int>>& zones)
{
    const int n = (int) affiche.size();
    // A size mismatch means nothing was painted yet, so the row cache is filled and one rectangle,
    // one column wider than n, covers the full height.
    if ((int) peints.size() != n)
    {
        peints.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
            peints[(size_t) i] = hautSpectre (affiche[(size_t) i], hauteur);
        zones.push_back ({ 0, 0, n + 1, (int) std::ceil (hauteur) });
        return;
    }

    constexpr int paquet = 128;
    for (int debut = 0; debut < n; debut += paquet)
    {
        const int fin = std::min (debut + paquet, n);
        float haut = hauteur, bas = 0.0f;
        int premier = -1, dernier = -1;
        for (int i = debut; i < fin; ++i)
        {
            const float neuf = hautSpectre (affiche[(size_t) i], hauteur);
            if (std::abs (neuf - peints[(size_t) i]) < 0.5f)
                continue;
            premier = premier < 0 ? i : premier;
            dernier = i;
            // The edge runs from each column's point to its neighbours': their rows count too.
            for (int j = std::max (i - 1, 0); j <= std::min (i + 1, n - 1); ++j)
            {
                const float avant = peints[(size_t) j], apres = hautSpectre (affiche[(size_t) j], hauteur);
                haut = std::min ({ haut, avant, apres });
                bas = std::max ({ bas, avant, apres });
            }
            peints[(size_t) i] = neuf;
        }
        if (premier >= 0)
        {
            const int y0 = (int) std::floor (haut) - 1, y1 = (int) std::ceil (bas) + 2;
            // The strip runs from one column before the first moved column to one after the last,
            // covering both neighbour segments, with 1 pixel above and 2 below.
            zones.push_back ({ premier - 1, y0, dernier - premier + 3, y1 - y0 });
        }
    }
}

juce::FillType remplissageSpectre (const Palette& p, float hauteur)
{
    const auto accent = p[CouleurPalette::accent];
    return juce::FillType (
        juce::ColourGradient (avecAlpha (accent, 0.22f), 0.0f, 0.0f, avecAlpha (accent, 0.04f), 0.0f, hauteur, false));
}
} // namespace vexalune
