/*
 * Checks the logo's geometry and rendering: the box of each bar in the icon path, the icon and
 * wordmark bounds once placed at header size, where ink lands when drawn, the icon's diagonal
 * gradient, and how the wordmark colour takes an opacity. Paths are checked through boxes built
 * element by element, rectangles are compared edge by edge within 0.001, and drawings go into a
 * fresh transparent image so every pixel read back comes from the logo.
 */
#include "editor/Logo.h"

#include "OutilsEditeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Bounds of each sub-path, control points included.
std::vector<juce::Rectangle<float>> boitesSousChemins (const juce::Path& chemin)
{
    std::vector<juce::Rectangle<float>> boites;
    juce::Path::Iterator it (chemin);
    // Grows the last box to take in one point; every element is expected to follow a
    // startNewSubPath, which pushed the box being grown.
    auto etendre = [&] (float x, float y)
    {
        auto& b = boites.back();
        b = juce::Rectangle<float>::leftTopRightBottom (std::min (b.getX(), x), std::min (b.getY(), y),
                                                        std::max (b.getRight(), x), std::max (b.getBottom(), y));
    };
    while (it.next())
    {
        using E = juce::Path::Iterator;
        if (it.elementType == E::startNewSubPath)
            boites.push_back ({ it.x1, it.y1, 0.0f, 0.0f });
        if (it.elementType == E::lineTo || it.elementType == E::quadraticTo || it.elementType == E::cubicTo)
            etendre (it.x1, it.y1);
        // For quadraticTo the second point is the end and the first the control point; for cubicTo
        // the third is the end.
        if (it.elementType == E::quadraticTo || it.elementType == E::cubicTo)
            etendre (it.x2, it.y2);
        if (it.elementType == E::cubicTo)
            etendre (it.x3, it.y3);
    }
    return boites;
}

void attendreBoite (juce::Rectangle<float> b, float x0, float y0, float x1, float y1, const char* quoi)
{
    EXPECT_NEAR (b.getX(), x0, 1.0e-3) << quoi;
    EXPECT_NEAR (b.getY(), y0, 1.0e-3) << quoi;
    EXPECT_NEAR (b.getRight(), x1, 1.0e-3) << quoi;
    EXPECT_NEAR (b.getBottom(), y1, 1.0e-3) << quoi;
}

juce::Image dessiner (float taille, juce::Point<float> point, juce::Colour couleur, float opacite, int w, int h)
{
    // The last argument clears the image to transparent, so any pixel with alpha above 0 was drawn
    // by the logo.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    vexalune::dessinerLogo (g, point, taille, couleur, opacite);
    return image;
}
} // namespace

TEST (Logo, neufBarresDansLaBoiteDeLIcone)
{
    // Bar k spans x from 4.5 + 10.5k to 7 further, from hauts[k] - 3.5 down to 90; bar 3 gives
    // left 36, right 43, top 10, which is also the icon's top at 175.
    const float hauts[] = { 71.5f, 43.5f, 27.5f, 13.5f, 29.5f, 57.5f, 71.5f, 47.5f, 27.5f };
    const auto barres = boitesSousChemins (vexalune::cheminsLogo().first);
    // ASSERT stops the test before the loop could index past either array.
    ASSERT_EQ (barres.size(), std::size (hauts));
    for (size_t k = 0; k < barres.size(); ++k)
    {
        const float gauche = 4.5f + 10.5f * (float) k;
        attendreBoite (barres[k], gauche, hauts[k] - 3.5f, gauche + 7.0f, 90.0f, "barre");
    }
    attendreBoite (vexalune::cheminsLogo().first.getBounds(), 4.5f, 10.0f, 95.5f, 90.0f, "icone");
    attendreBoite (vexalune::cheminsLogo().second.getBounds(), 50.0f, -816.0f, 5415.0f, 16.0f, "marque");
}

TEST (Logo, boitesDEncreALaTailleDeLEntete)
{
    const juce::Point<float> point (16.0f, 30.0f);
    auto icone = vexalune::cheminsLogo().first;
    icone.applyTransform (vexalune::placementIcone (point, 15.0f));
    // The icon is 1.5 times the size high and centred on the point's y: 22.5 high from 18.75 to
    // 41.25, and 91 × 22.5 / 80 = 25.59375 wide from x 16.
    attendreBoite (icone.getBounds(), 16.0f, 18.75f, 41.59375f, 41.25f, "icone");
    auto marque = vexalune::cheminsLogo().second;
    marque.applyTransform (vexalune::placementMarque (point, 15.0f));
    attendreBoite (marque.getBounds(), 46.84375f, 21.18f, 154.14375f, 37.82f, "marque");

    // Drawn: ink in both boxes, none outside them (one pixel of smoothing aside).
    const auto image = dessiner (15.0f, point, juce::Colour (0xff17151f), 1.0f, 180, 60);
    const auto vide = juce::Colours::transparentBlack;
    // The float bounds above, rounded outward to whole pixels.
    const juce::Rectangle<int> boiteIcone (16, 18, 26, 24), boiteMarque (46, 21, 109, 17);
    // Tolerance 0 against transparent: a single drawn pixel counts as ink.
    EXPECT_TRUE (essai::encre (image, boiteIcone, vide, 0));
    EXPECT_TRUE (essai::encre (image, boiteMarque, vide, 0));
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! boiteIcone.expanded (1).contains (x, y) && ! boiteMarque.expanded (1).contains (x, y))
            {
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }
        }
    }
}

TEST (Logo, degradeDeLIconeDuBasGaucheAuHautDroit)
{
    // Large enough for whole pixels inside the bars: scale 1 puts the icon box at (0, 0).
    const float taille = 80.0f / 1.5f;
    const auto image = dessiner (taille, { 4.5f, 50.0f }, juce::Colours::black, 1.0f, 400, 100);
    const juce::ColourGradient degrade (juce::Colour (0xfffdba74), 4.5f, 90.0f, juce::Colour (0xffc2410c), 95.5f, 10.0f,
                                        false);
    auto attendu = [&] (float x, float y)
    {
        // Projects the point onto the axis (91, -80) over its squared length, giving 0 at the
        // bottom-left corner and 1 at the top-right; pixel (6, 85) samples (6.5, 85.5): (182 +
        // 360) / 14681 ≈ 0.037.
        const float t = ((x - 4.5f) * 91.0f + (y - 90.0f) * -80.0f) / (91.0f * 91.0f + 80.0f * 80.0f);
        return degrade.getColourAtPosition (t);
    };
    const juce::Point<int> points[] = { { 6, 85 }, { 39, 20 }, { 93, 30 }, { 60, 70 } };
    for (auto p : points)
        EXPECT_TRUE (essai::proche (image.getPixelAt (p.x, p.y), attendu (p.x + 0.5f, p.y + 0.5f), 3))
            << p.x << "," << p.y << " " << essai::hex (image.getPixelAt (p.x, p.y));
}

TEST (Logo, opaciteDeMoitie)
{
    // Each case is source colour, opacity, expected alpha; halves go to the even neighbour here
    // (127.5 gives 128, 0.5 gives 0, 1.5 gives 2), and opacity 2 still gives 255.
    const std::tuple<juce::uint32, float, int> cas[] = {
        { 0xff17151f, 0.5f, 128 }, { 0xffffffff, 1.0f, 255 }, { 0x8ceae4dc, 0.5f, 70 },
        { 0x01000000, 0.5f, 0 },   { 0x03000000, 0.5f, 2 },   { 0xffffffff, 2.0f, 255 },
    };
    for (auto [argb, opacite, alpha] : cas)
        EXPECT_EQ (vexalune::couleurMarque (juce::Colour (argb), opacite).getAlpha(), alpha) << opacite;

    // At size 150 the stems of the two l's are 20 pixels wide.
    const float taille = 150.0f;
    // Same address before and after drawing: dessinerLogo reuses the shared paths rather than
    // building new ones.
    const auto* avant = &vexalune::cheminsLogo();
    const auto image = dessiner (taille, { 0.0f, 120.0f }, juce::Colour (0xff17151f), 0.5f, 1400, 240);
    EXPECT_EQ (avant, &vexalune::cheminsLogo());
    auto marque = vexalune::cheminsLogo().second;
    marque.applyTransform (vexalune::placementMarque ({ 0.0f, 120.0f }, taille));
    const auto fin = marque.getBounds();
    // Ten pixels in from the right edge at mid-height sits inside the last 20-pixel stem, where
    // coverage is full, so the alpha is the opacity alone.
    const auto tige = image.getPixelAt ((int) fin.getRight() - 10, (int) fin.getCentreY());
    EXPECT_EQ (tige.getAlpha(), 128);
    // Forced to full alpha, the colour itself must match the one passed in.
    EXPECT_TRUE (essai::proche (tige.withAlpha ((juce::uint8) 255), juce::Colour (0xff17151f), 3));
    const auto barre = image.getPixelAt (98, 120);
    // The icon takes the same half opacity, allowing one step of rounding.
    EXPECT_NEAR (barre.getAlpha(), 128, 1);
}
