#pragma once

#include "editor/Palette.h"

#include <vector>

// The screen's spectrum: a 4096-point magnitude spectrum turned into one level per pixel column, from
// 20 Hz to 20 kHz on a logarithmic axis. Message thread only.
namespace vexalune
{
constexpr int ordreFftSpectre = 12;
constexpr int tailleFftSpectre = 1 << ordreFftSpectre;
constexpr float plancherSpectre = -96.0f;
constexpr float chuteSpectre = 1.2f;

// Bin positions (fractional) of a column's frequency band: from b0 to b1.
struct BandeColonne
{
    double f0 = 0.0, f1 = 0.0;
    double b0 = 0.0, b1 = 0.0;

    // Narrower than a bin: the level is interpolated between the two bins around its centre.
    bool etroite() const { return b1 - b0 < 1.0; }
};

BandeColonne bandeColonne (int colonne, int colonnes, double frequence);

// Level in dB (not below -96) of one column, from the magnitudes of bins 0..2047.
float niveauColonne (const float* magnitudes, int colonne, int colonnes, double frequence);

// Each shown column rises at once to the new level smoothed across its neighbours, and falls by at most
// 1.2 dB per update.
void lisserEtRetomber (const std::vector<float>& neuf, std::vector<float>& affiche);

// One update without new audio: every column falls by 1.2 dB, not below -96.
void retomber (std::vector<float>& affiche);

// The filled area under the levels: -96 dB at the bottom edge, -12 dB 8 pixels below the top.
juce::Path cheminSpectre (const std::vector<float>& affiche, float largeur, float hauteur);

void dessinerSpectre (juce::Graphics& g, const std::vector<float>& affiche, float largeur, float hauteur,
                      const Palette& p);
} // namespace vexalune
