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
    b.f0 = (double) (20.0f * std::pow (1000.0f, t0));
    b.f1 = (double) (20.0f * std::pow (1000.0f, t1));
    b.b0 = b.f0 * tailleFftSpectre / frequence;
    b.b1 = b.f1 * tailleFftSpectre / frequence;
    return b;
}

float niveauColonne (const float* magnitudes, int colonne, int colonnes, double frequence)
{
    const auto b = bandeColonne (colonne, colonnes, frequence);
    double m = 0.0;
    if (b.etroite())
    {
        const double c = juce::jlimit (1.0, 2046.0, std::sqrt (b.f0 * b.f1) * tailleFftSpectre / frequence);
        const int k = (int) c;
        const double a = c - k;
        const double mk = magnitudes[k], mk1 = magnitudes[k + 1];
        m = std::sqrt ((1.0 - a) * mk * mk + a * mk1 * mk1);
    }
    else
    {
        const int j0 = juce::jlimit (1, 2047, (int) std::floor (b.b0));
        const int j1 = juce::jlimit (1, 2047, (int) std::ceil (b.b1));
        for (int j = j0; j <= j1; ++j)
            m = std::max (m, (double) magnitudes[j]);
    }
    return std::max ((float) (20.0 * std::log10 (m / 1024.0 + 1.0e-9)), plancherSpectre);
}

void lisserEtRetomber (const std::vector<float>& neuf, std::vector<float>& affiche)
{
    const int n = (int) neuf.size();
    for (int i = 0; i < n; ++i)
    {
        const float s = 0.25f * neuf[(size_t) std::max (i - 1, 0)] + 0.5f * neuf[(size_t) i]
                        + 0.25f * neuf[(size_t) std::min (i + 1, n - 1)];
        auto& v = affiche[(size_t) i];
        v = std::max ({ v - chuteSpectre, s, plancherSpectre });
    }
}

void retomber (std::vector<float>& affiche)
{
    for (auto& v : affiche)
        v = std::max (v - chuteSpectre, plancherSpectre);
}

juce::Path cheminSpectre (const std::vector<float>& affiche, float largeur, float hauteur)
{
    juce::Path chemin;
    chemin.startNewSubPath (0.0f, hauteur);
    for (size_t i = 0; i < affiche.size(); ++i)
    {
        const float niveau = juce::jlimit (0.0f, 1.0f, (affiche[i] - plancherSpectre) / 84.0f);
        chemin.lineTo ((float) i, hauteur - niveau * (hauteur - 8.0f));
    }
    chemin.lineTo (largeur, hauteur);
    chemin.closeSubPath();
    return chemin;
}

void dessinerSpectre (juce::Graphics& g, const std::vector<float>& affiche, float largeur, float hauteur,
                      const Palette& p)
{
    if (affiche.empty())
        return;
    const auto accent = p[CouleurPalette::accent];
    g.setGradientFill (
        juce::ColourGradient (avecAlpha (accent, 0.22f), 0.0f, 0.0f, avecAlpha (accent, 0.04f), 0.0f, hauteur, false));
    g.fillPath (cheminSpectre (affiche, largeur, hauteur));
}
} // namespace vexalune
