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
float niveauColonne (const float* magnitudes, const BandeColonne& bande, double frequence);
float niveauColonne (const float* magnitudes, int colonne, int colonnes, double frequence);

// Each shown column rises at once to the new level smoothed across its neighbours, and falls by at most
// 1.2 dB per update.
void lisserEtRetomber (const std::vector<float>& neuf, std::vector<float>& affiche);

// One update without new audio: every column falls by 1.2 dB, not below -96.
void retomber (std::vector<float>& affiche);

// The row of a level's edge: -96 dB at the bottom edge, -12 dB 8 pixels below the top.
float hautSpectre (float niveau, float hauteur);

// The filled area under the levels, one point per column.
juce::Path cheminSpectre (const std::vector<float>& affiche, float largeur, float hauteur);
// The same, made again in a path that keeps its storage.
void refaireCheminSpectre (juce::Path& chemin, const std::vector<float>& affiche, float largeur, float hauteur);

// The areas that change when the drawn levels become `affiche`: the columns whose edge moved by half a pixel
// or more since it was last repainted, from the highest to the lowest row of the edge around them, gathered
// in up to eight strips across the screen (a repaint's cost grows with the number of its rectangles). `peints` holds the edge rows as last repainted and is brought up to date; when its
// size differs from the columns', nothing was drawn yet: the whole spectrum area.
void zonesSpectre (const std::vector<float>& affiche, std::vector<float>& peints, float hauteur,
                   std::vector<juce::Rectangle<int>>& zones);

// The area's fill: a vertical gradient of the accent colour.
juce::FillType remplissageSpectre (const Palette& p, float hauteur);
} // namespace vexalune
