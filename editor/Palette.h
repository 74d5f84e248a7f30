#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's two colour tables and the one in force. Message thread only.
namespace vexalune
{
enum class CouleurPalette : int
{
    fond,
    panneau,
    bordurePanneau,
    bordure,
    survol,
    pisteBouton,
    textePrincipal,
    texteSecondaire,
    texteDiscret,
    texteGrille,
    vert,
    rouge,
    ambre,
    ecranHaut,
    ecranBas,
    grille,
    ligneZero,
    accent,
    accentVif,
    accentFonce,
    fondAlt,
    ombre,
    boutonHaut,
    boutonBas,
    contourBouton,
    logo
};

constexpr int nombreCouleursPalette = 26;

struct Palette
{
    std::array<juce::Colour, nombreCouleursPalette> couleurs;

    juce::Colour operator[] (CouleurPalette role) const { return couleurs[(size_t) role]; }
};

extern const Palette paletteSombre;
extern const Palette paletteClaire;

// The colour with its alpha replaced by alpha × 255 to the nearest integer.
juce::Colour avecAlpha (juce::Colour couleur, float alpha);

// Shared by every editor of the process; each component reads it when it paints.
extern const Palette* palette;

// True when the system is in dark mode. Reads through lectureSombre, which tests may point elsewhere.
bool estSombre();
extern bool (*lectureSombre)();
bool sombreDuBureau();
} // namespace vexalune
