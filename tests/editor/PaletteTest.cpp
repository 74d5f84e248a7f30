/*
 * Pins both palettes colour by colour, the rounding of fractional alphas to bytes, and how the
 * theme follower reports dark-mode changes. ThemeEssai replaces the dark-mode reading, so each
 * follower test sets what the system reports before calling darkModeSettingChanged.
 */
#include "editor/Palette.h"
#include "editor/SuiviTheme.h"

#include "OutilsEditeur.h"

#include <gtest/gtest.h>

#include <vector>

using vexalune::CouleurPalette;

TEST (Palette, lesDeuxTablesMotPourMot)
{
    // One row per role: the role, then its ARGB in the dark and in the light palette.
    struct Ligne
    {
        CouleurPalette role;
        juce::uint32 sombre, clair;
    };
    const Ligne table[] = {
        { CouleurPalette::fond, 0xff0c0a09, 0xfff4f3f8 },
        { CouleurPalette::panneau, 0xff17130f, 0xffffffff },
        { CouleurPalette::bordurePanneau, 0xff2a221b, 0xffdddbe6 },
        { CouleurPalette::bordure, 0xff3a2f25, 0xffcbc8d8 },
        { CouleurPalette::survol, 0xff3a2f25, 0xfff3f1f7 },
        { CouleurPalette::pisteBouton, 0xff3a2f25, 0xffe6e4ee },
        { CouleurPalette::textePrincipal, 0xffeae4dc, 0xff17151f },
        { CouleurPalette::texteSecondaire, 0xffcbc2b7, 0xff4b485e },
        { CouleurPalette::texteDiscret, 0x8ceae4dc, 0xff6d6a80 },
        { CouleurPalette::texteGrille, 0x66eae4dc, 0xff76738a },
        { CouleurPalette::vert, 0xff22c55e, 0xff177a43 },
        { CouleurPalette::rouge, 0xffef4444, 0xffc93a45 },
        { CouleurPalette::ambre, 0xfffbbf24, 0xff9a5a08 },
        { CouleurPalette::ecranHaut, 0xff15110d, 0xffffffff },
        { CouleurPalette::ecranBas, 0xff0a0807, 0xfffaf9fc },
        { CouleurPalette::grille, 0x14fdba74, 0x1f17151f },
        { CouleurPalette::ligneZero, 0x33fdba74, 0x59c2410c },
        { CouleurPalette::accent, 0xfffb923c, 0xffea580c },
        { CouleurPalette::accentVif, 0xfffdba74, 0xffc2410c },
        { CouleurPalette::accentFonce, 0xffea580c, 0xffc2410c },
        { CouleurPalette::fondAlt, 0xff0c0a09, 0xffffffff },
        { CouleurPalette::ombre, 0x59000000, 0x14000000 },
        { CouleurPalette::boutonHaut, 0xff3b3129, 0xffffffff },
        { CouleurPalette::boutonBas, 0xff0d0a08, 0xffe9e6ef },
        { CouleurPalette::contourBouton, 0x99000000, 0xffb3afc2 },
        { CouleurPalette::logo, 0xffffffff, 0xff17151f },
    };
    // ASSERT so a role added without a row stops the test before comparing.
    ASSERT_EQ (std::size (table), (size_t) vexalune::nombreCouleursPalette);
    for (size_t i = 0; i < std::size (table); ++i)
    {
        const auto& l = table[i];
        // A role's value must equal its row index, so the table lists roles in enum order with
        // none skipped.
        EXPECT_EQ ((size_t) l.role, i);
        EXPECT_EQ (vexalune::paletteSombre[l.role].getARGB(), l.sombre) << "sombre " << i;
        EXPECT_EQ (vexalune::paletteClaire[l.role].getARGB(), l.clair) << "clair " << i;
    }
}

TEST (Palette, alphasFractionnairesAuPlusProche)
{
    const auto noir = juce::Colour (0xff000000);
    // The palette's alpha bytes come from fractions rounded to the nearest: 0.4 × 255 = 102
    // (0x66), 0.35 × 255 = 89.25 gives 89 (0x59), 0.08 × 255 = 20.4 gives 20 (0x14).
    EXPECT_EQ (vexalune::avecAlpha (juce::Colour (0xffeae4dc), 0.4f),
               vexalune::paletteSombre[CouleurPalette::texteGrille]);
    EXPECT_EQ (vexalune::avecAlpha (noir, 0.35f), vexalune::paletteSombre[CouleurPalette::ombre]);
    EXPECT_EQ (vexalune::avecAlpha (noir, 0.6f), vexalune::paletteSombre[CouleurPalette::contourBouton]);
    EXPECT_EQ (vexalune::avecAlpha (noir, 0.08f), vexalune::paletteClaire[CouleurPalette::ombre]);
    // Fraction and expected byte: 0.25 × 255 = 63.75 gives 64, 0.22 gives 56.1 down to 56, 0.04
    // gives 10.2 down to 10.
    const std::pair<float, int> alphas[] = { { 0.25f, 64 }, { 0.7f, 178 }, { 0.85f, 217 }, { 0.9f, 230 },
                                             { 0.22f, 56 }, { 0.04f, 10 }, { 0.0f, 0 },    { 1.0f, 255 } };
    for (auto [a, octet] : alphas)
        EXPECT_EQ (vexalune::avecAlpha (noir, a).getAlpha(), octet) << a;
}

// The follower reads the mode at construction, so a change call with the same reading reports
// nothing, and two calls after one switch report it once.
TEST (SuiviTheme, unChangementRapporteUneFoisLesDoublonsIgnores)
{
    essai::ThemeEssai theme (false);
    std::vector<bool> recus;
    morvell::theme::Suivi suivi ([&] (bool sombre) { recus.push_back (sombre); });
    EXPECT_FALSE (suivi.dernierSombre);

    suivi.darkModeSettingChanged();
    EXPECT_TRUE (recus.empty());

    theme.regler (true);
    suivi.darkModeSettingChanged();
    suivi.darkModeSettingChanged();
    EXPECT_EQ (recus, std::vector<bool> ({ true }));
    EXPECT_TRUE (suivi.dernierSombre);

    theme.regler (false);
    suivi.darkModeSettingChanged();
    EXPECT_EQ (recus, std::vector<bool> ({ true, false }));
}

TEST (SuiviTheme, etatInitialEtSansRappel)
{
    essai::ThemeEssai theme (true);
    // With no callback the follower still keeps dernierSombre up to date.
    morvell::theme::Suivi suivi (nullptr);
    EXPECT_TRUE (suivi.dernierSombre);
    theme.regler (false);
    suivi.darkModeSettingChanged();
    EXPECT_FALSE (suivi.dernierSombre);
}
