/*
 * Exercises the pill button: a click counts only when press and release both fall inside it, hover
 * follows enter and exit, and its fill and outline colours are pinned under both palettes, plain,
 * hovered and active. Events go straight to the component and colours are read from snapshots, so
 * no window is needed.
 */
#include "editor/Pilule.h"

#include "OutilsEditeur.h"

#include <gtest/gtest.h>

namespace
{
using vexalune::CouleurPalette;
}

TEST (Pilule, unClicSeulementQuandLeBoutonEstRelacheDedans)
{
    VexaluneEditor::Pilule pilule ("Bell 1");
    pilule.setSize (82, 30);
    EXPECT_EQ (pilule.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Without an action a click does nothing.
    essai::cliquer (pilule, { 40.0f, 15.0f });

    int clics = 0;
    pilule.onClic = [&] { ++clics; };
    struct Cas
    {
        juce::Point<float> appui, relache;
        int clics;
    };
    // The pill is 82 by 30, so x 81 and y 29 are its last pixels while x 82, y 30 and y -1 are
    // outside and cancel the click.
    const Cas cas[] = {
        { { 40.0f, 15.0f }, { 40.0f, 15.0f }, 1 }, { { 1.0f, 1.0f }, { 81.0f, 29.0f }, 1 },
        { { 40.0f, 15.0f }, { 90.0f, 15.0f }, 0 }, { { 40.0f, 15.0f }, { 40.0f, -1.0f }, 0 },
        { { 40.0f, 15.0f }, { 82.0f, 15.0f }, 0 }, { { 40.0f, 15.0f }, { 40.0f, 30.0f }, 0 },
    };
    for (const auto& c : cas)
    {
        // Reset for each case so one click cannot carry into the next count.
        clics = 0;
        essai::cliquer (pilule, c.appui, c.relache);
        EXPECT_EQ (clics, c.clics) << c.relache.toString();
    }
}

TEST (Pilule, survolSuitLaSouris)
{
    VexaluneEditor::Pilule pilule ("OFF");
    pilule.setSize (64, 28);
    pilule.mouseEnter (essai::souris (pilule, { 10.0f, 10.0f }));
    EXPECT_TRUE (pilule.survol);
    pilule.mouseExit (essai::souris (pilule, { 70.0f, 10.0f }));
    EXPECT_FALSE (pilule.survol);
}

TEST (Pilule, couleursDesAplatsDansLesDeuxThemes)
{
    VexaluneEditor::Pilule pilule ("Bell 1");
    pilule.setSize (82, 30);
    // The active fill runs left to right across the pill's width, samples at x taking position x /
    // 81.
    const juce::ColourGradient orange (juce::Colour (0xffea580c), 0.5f, 0.0f, juce::Colour (0xff7c2d12), 81.5f, 0.0f,
                                       false);
    for (const auto& theme : essai::themes)
    {
        essai::PaletteEssai pal (*theme.palette);
        const auto& p = *theme.palette;
        struct Cas
        {
            bool actif, survol;
            juce::Colour remplissage, contour;
        };
        // Inactive only: plain draws panel fill with border outline, hovered draws the hover fill
        // with the accent outline.
        const Cas cas[] = {
            { false, false, p[CouleurPalette::panneau], p[CouleurPalette::bordure] },
            { false, true, p[CouleurPalette::survol], p[CouleurPalette::accent] },
        };
        for (const auto& c : cas)
        {
            pilule.actif = c.actif;
            pilule.survol = c.survol;
            const auto image = essai::cliche (pilule);
            // Points near each rounded end and mid top edge, clear of the label text.
            EXPECT_EQ (image.getPixelAt (4, 15), c.remplissage) << theme.nom << c.survol;
            EXPECT_EQ (image.getPixelAt (76, 22), c.remplissage) << theme.nom << c.survol;
            EXPECT_EQ (image.getPixelAt (41, 0), c.contour) << theme.nom << c.survol;
            // Half circles at both ends: the corners stay empty.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (81, 29).getAlpha(), 0);
            // With the fill as background, some pixel in the middle differs: the label was drawn.
            EXPECT_TRUE (essai::encre (image, { 20, 5, 42, 20 }, c.remplissage));
        }

        pilule.actif = true;
        pilule.survol = false;
        const auto image = essai::cliche (pilule);
        // The active gradient is the same in both themes; compared within the default tolerance of
        // 2 per channel.
        EXPECT_TRUE (essai::proche (image.getPixelAt (4, 15), orange.getColourAtPosition (4.0 / 81.0)));
        EXPECT_TRUE (essai::proche (image.getPixelAt (76, 22), orange.getColourAtPosition (76.0 / 81.0)));
        EXPECT_TRUE (essai::encre (image, { 20, 5, 42, 20 }, orange.getColourAtPosition (0.5)));
    }
}
