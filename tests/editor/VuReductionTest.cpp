/*
 * Checks the gain-reduction meter: where its bar and tick rows fall for a given size, how a
 * reduction in dB is written, and how the painted bar fills and colours in each theme. The
 * rendering test reuses one meter sized 66 by 122, sets its reduction and reads single pixels from
 * snapshots.
 */
#include "editor/VuReduction.h"

#include "OutilsEditeur.h"

#include <gtest/gtest.h>

namespace
{
using vexalune::CouleurPalette;
}

TEST (VuReduction, geometrieDansLaDispositionDeLEditeur)
{
    // At 66 by 122 the bar spans rows 22 to 100 (78 px); the five ticks split it in steps of 78 /
    // 4 = 19.5.
    const auto geo = vexalune::geometrieVu (66, 122);
    EXPECT_EQ (geo.barre, juce::Rectangle<int> (35, 22, 12, 78));
    const float lignes[] = { 22.0f, 41.5f, 61.0f, 80.5f, 100.0f };
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_FLOAT_EQ (geo.graduees[k], lignes[k]);
    }

    // Too small for a bar: nothing negative.
    const auto petit = vexalune::geometrieVu (10, 30);
    // At height 30 the bar height is held at 0 rather than going negative.
    EXPECT_EQ (petit.barre, juce::Rectangle<int> (7, 22, 12, 0));
}

TEST (VuReduction, texteDeLaValeur)
{
    // The reduction is given as a positive number and shown negated; 0.049 rounds to "0,0 dB" with
    // no minus, 0.06 to "-0,1 dB".
    const std::pair<float, const char*> cas[] = { { 0.0f, "0,0 dB" },    { 0.03f, "0,0 dB" },  { 0.049f, "0,0 dB" },
                                                  { 0.06f, "-0,1 dB" },  { 3.0f, "-3,0 dB" },  { 7.26f, "-7,3 dB" },
                                                  { 25.0f, "-25,0 dB" }, { 60.0f, "-60,0 dB" } };
    for (auto [db, texte] : cas)
        EXPECT_EQ (vexalune::texteReduction (db), juce::String (texte)) << db;
}

TEST (VuReduction, barreEtGraduationsDansLesDeuxThemes)
{
    VexaluneEditor::VuReduction vu;
    vu.setSize (66, 122);
    for (const auto& theme : essai::themes)
    {
        essai::PaletteEssai pal (*theme.palette);
        const auto& p = *theme.palette;

        vu.reductionDb = 0.0f;
        const auto zero = essai::cliche (vu);
        // Column 41 lies inside the bar (x 35 to 47), so with no reduction its top, middle and
        // bottom show only the background.
        EXPECT_EQ (zero.getPixelAt (41, 24), p[CouleurPalette::fond]) << theme.nom;
        EXPECT_EQ (zero.getPixelAt (41, 60), p[CouleurPalette::fond]) << theme.nom;
        EXPECT_EQ (zero.getPixelAt (41, 97), p[CouleurPalette::fond]) << theme.nom;
        // Ticks on their rows, left of the bar; "GR" on top, the value underneath, the numbers on the left.
        for (int ligne : { 22, 41, 61, 80, 100 })
            EXPECT_EQ (zero.getPixelAt (32, ligne), p[CouleurPalette::bordure]) << theme.nom << ligne;
        // Row 50 falls between two ticks, so nothing is drawn there left of the bar.
        EXPECT_EQ (zero.getPixelAt (32, 50).getAlpha(), 0);
        const auto transparent = juce::Colours::transparentBlack;
        EXPECT_TRUE (essai::encre (zero, { 0, 0, 66, 16 }, transparent));
        EXPECT_TRUE (essai::encre (zero, { 0, 106, 66, 16 }, transparent));
        EXPECT_TRUE (essai::encre (zero, { 7, 95, 22, 12 }, transparent));

        // The fill needs more than 0.01 dB: 0.005 leaves the top row as it is, 0.03 tints it.
        vu.reductionDb = 0.005f;
        EXPECT_EQ (essai::cliche (vu).getPixelAt (41, 22), zero.getPixelAt (41, 22)) << theme.nom;
        vu.reductionDb = 0.03f;
        EXPECT_NE (essai::cliche (vu).getPixelAt (41, 22), zero.getPixelAt (41, 22)) << theme.nom;

        // Half-way at 10 dB, full at 25 dB; the gradient reaches orange at the bottom.
        const juce::ColourGradient degrade (p[CouleurPalette::accentVif], 0.0f, 22.0f, juce::Colour (0xffea580c), 0.0f,
                                            100.0f, false);
        // Half-way puts the fill edge near row 22 + 39 = 61: row 40 is filled, row 70 is not.
        vu.reductionDb = 10.0f;
        auto image = essai::cliche (vu);
        // Row 40's pixel centre 40.5 sits 18.5 px below the bar top, hence 18.5 / 78.
        EXPECT_TRUE (essai::proche (image.getPixelAt (41, 40), degrade.getColourAtPosition (18.5 / 78.0)));
        EXPECT_EQ (image.getPixelAt (41, 70), p[CouleurPalette::fond]) << theme.nom;
        vu.reductionDb = 25.0f;
        image = essai::cliche (vu);
        // At 25 dB the bar is full; row 96's centre, 96.5, gives 74.5 / 78, near the bottom
        // colour.
        EXPECT_TRUE (essai::proche (image.getPixelAt (41, 96), degrade.getColourAtPosition (74.5 / 78.0)))
            << essai::hex (image.getPixelAt (41, 96));
    }
}
