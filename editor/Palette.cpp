/*
 * Builds the editor's dark and light colour tables from packed ARGB words and holds the one in
 * force as a shared pointer, dark by default. Dark mode is read through a function pointer that
 * starts at the desktop query, so it can be redirected. avecAlpha replaces a colour's alpha with a
 * rounded byte.
 */
#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace vexalune
{
namespace
{
// The words must come in CouleurPalette order: word i becomes the colour for role i.
Palette depuisMots (const std::array<juce::uint32, nombreCouleursPalette>& mots)
{
    Palette p;
    for (size_t i = 0; i < mots.size(); ++i)
        p.couleurs[i] = juce::Colour (mots[i]);
    return p;
}
} // namespace

// Exactly nombreCouleursPalette words each, one per role in enum order; a missing word would leave
// its role a default colour.
const Palette paletteSombre = depuisMots (
    { 0xff0c0a09, 0xff17130f, 0xff2a221b, 0xff3a2f25, 0xff3a2f25, 0xff3a2f25, 0xffeae4dc, 0xffcbc2b7, 0x8ceae4dc,
      0x66eae4dc, 0xff22c55e, 0xffef4444, 0xfffbbf24, 0xff15110d, 0xff0a0807, 0x14fdba74, 0x33fdba74, 0xfffb923c,
      0xfffdba74, 0xffea580c, 0xff0c0a09, 0x59000000, 0xff3b3129, 0xff0d0a08, 0x99000000, 0xffffffff });

const Palette paletteClaire = depuisMots (
    { 0xfff4f3f8, 0xffffffff, 0xffdddbe6, 0xffcbc8d8, 0xfff3f1f7, 0xffe6e4ee, 0xff17151f, 0xff4b485e, 0xff6d6a80,
      0xff76738a, 0xff177a43, 0xffc93a45, 0xff9a5a08, 0xffffffff, 0xfffaf9fc, 0x1f17151f, 0x59c2410c, 0xffea580c,
      0xffc2410c, 0xffc2410c, 0xffffffff, 0x14000000, 0xffffffff, 0xffe9e6ef, 0xffb3afc2, 0xff17151f });

// Starts on the dark table; the editor may point it at the other one.
const Palette* palette = &paletteSombre;

juce::Colour avecAlpha (juce::Colour couleur, float alpha)
{
    // The product in single precision, halves to even: 0.7 gives 178 and 0.9 gives 230.
    const float octet = std::nearbyint (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
    return couleur.withAlpha ((juce::uint8) octet);
}

bool sombreDuBureau()
{
    return juce::Desktop::getInstance().isDarkModeActive();
}

// Points at the desktop query by default; estSombre always goes through this pointer.
bool (*lectureSombre)() = sombreDuBureau;

bool estSombre()
{
    return lectureSombre();
}
} // namespace vexalune
