/*
 * Draws the logo from two SVG path strings parsed once into JUCE paths, placed by transforms that
 * work from a left edge, a vertical centre line and a size. placementIcone and placementMarque
 * share one scale so the wordmark sits at a fixed offset right of the icon. remplirIconeLogo fills
 * the icon with a two-colour gradient over its placed bounds. dessinerLogo draws both parts inside
 * a saved graphics state so the caller's colour and opacity survive.
 */
#include "editor/Logo.h"

#include <cmath>

namespace vexalune
{
namespace
{
// Written by outils/logo/chemins_logo.py.
constexpr const char* texteIcone =
    "M 4.5 71.5 L 4.5 86.5 Q 4.5 87.95 5.53 88.97 Q 6.55 90 8 90 Q 9.45 90 10.47 88.97 Q 11.5 87.95 11.5 "
    "86.5 L 11.5 71.5 Q 11.5 70.05 10.47 69.03 Q 9.45 68 8 68 Q 6.55 68 5.53 69.03 Q 4.5 70.05 4.5 71.5 Z "
    "M 15 43.5 L 15 86.5 Q 15 87.95 16.03 88.97 Q 17.05 90 18.5 90 Q 19.95 90 20.97 88.97 Q 22 87.95 22 "
    "86.5 L 22 43.5 Q 22 42.05 20.97 41.03 Q 19.95 40 18.5 40 Q 17.05 40 16.03 41.03 Q 15 42.05 15 43.5 Z "
    "M 25.5 27.5 L 25.5 86.5 Q 25.5 87.95 26.53 88.97 Q 27.55 90 29 90 Q 30.45 90 31.47 88.97 Q 32.5 "
    "87.95 32.5 86.5 L 32.5 27.5 Q 32.5 26.05 31.47 25.03 Q 30.45 24 29 24 Q 27.55 24 26.53 25.03 Q 25.5 "
    "26.05 25.5 27.5 Z M 36 13.5 L 36 86.5 Q 36 87.95 37.03 88.97 Q 38.05 90 39.5 90 Q 40.95 90 41.97 "
    "88.97 Q 43 87.95 43 86.5 L 43 13.5 Q 43 12.05 41.97 11.03 Q 40.95 10 39.5 10 Q 38.05 10 37.03 11.03 "
    "Q 36 12.05 36 13.5 Z M 46.5 29.5 L 46.5 86.5 Q 46.5 87.95 47.53 88.97 Q 48.55 90 50 90 Q 51.45 90 "
    "52.47 88.97 Q 53.5 87.95 53.5 86.5 L 53.5 29.5 Q 53.5 28.05 52.47 27.03 Q 51.45 26 50 26 Q 48.55 26 "
    "47.53 27.03 Q 46.5 28.05 46.5 29.5 Z M 57 57.5 L 57 86.5 Q 57 87.95 58.03 88.97 Q 59.05 90 60.5 90 Q "
    "61.95 90 62.97 88.97 Q 64 87.95 64 86.5 L 64 57.5 Q 64 56.05 62.97 55.03 Q 61.95 54 60.5 54 Q 59.05 "
    "54 58.03 55.03 Q 57 56.05 57 57.5 Z M 67.5 71.5 L 67.5 86.5 Q 67.5 87.95 68.53 88.97 Q 69.55 90 71 "
    "90 Q 72.45 90 73.47 88.97 Q 74.5 87.95 74.5 86.5 L 74.5 71.5 Q 74.5 70.05 73.47 69.03 Q 72.45 68 71 "
    "68 Q 69.55 68 68.53 69.03 Q 67.5 70.05 67.5 71.5 Z M 78 47.5 L 78 86.5 Q 78 87.95 79.03 88.97 Q "
    "80.05 90 81.5 90 Q 82.95 90 83.97 88.97 Q 85 87.95 85 86.5 L 85 47.5 Q 85 46.05 83.97 45.03 Q 82.95 "
    "44 81.5 44 Q 80.05 44 79.03 45.03 Q 78 46.05 78 47.5 Z M 88.5 27.5 L 88.5 86.5 Q 88.5 87.95 89.53 "
    "88.97 Q 90.55 90 92 90 Q 93.45 90 94.47 88.97 Q 95.5 87.95 95.5 86.5 L 95.5 27.5 Q 95.5 26.05 94.47 "
    "25.03 Q 93.45 24 92 24 Q 90.55 24 89.53 25.03 Q 88.5 26.05 88.5 27.5 Z";

constexpr const char* texteMarque =
    "M 50 0 L 50 -750 L 170 -750 L 480 -260 L 790 -750 L 910 -750 L 910 0 L 810 0 L 810 -604 L 480 -82 L "
    "150 -604 L 150 0 Z M 1870 -270 Q 1870 -151.53 1782.13 -67.77 Q 1694.26 16 1570 16 Q 1445.74 16 "
    "1357.87 -67.77 Q 1270 -151.53 1270 -270 Q 1270 -388.47 1357.87 -472.23 Q 1445.74 -556 1570 -556 Q "
    "1694.26 -556 1782.13 -472.23 Q 1870 -388.47 1870 -270 Z M 1770 -270 Q 1770 -351.19 1711.42 -408.59 Q "
    "1652.84 -466 1570 -466 Q 1487.16 -466 1428.58 -408.59 Q 1370 -351.19 1370 -270 Q 1370 -188.81 "
    "1428.58 -131.41 Q 1487.16 -74 1570 -74 Q 1652.84 -74 1711.42 -131.41 Q 1770 -188.81 1770 -270 Z M "
    "2230 0 L 2230 -540 L 2330 -540 L 2330 -470 Q 2390 -556 2590 -556 L 2590 -456 Q 2420 -456 2330 -350 L "
    "2330 0 Z M 2920 -540 L 3030 -540 L 3210 -110 L 3390 -540 L 3500 -540 L 3265 0 L 3155 0 Z M 4405.75 "
    "-105.96 Q 4390.69 -85.46 4372.13 -67.77 Q 4284.26 16 4160 16 Q 4035.74 16 3947.87 -67.77 Q 3860 "
    "-151.53 3860 -270 Q 3860 -388.47 3947.87 -472.23 Q 4035.74 -556 4160 -556 Q 4284.26 -556 4372.13 "
    "-472.23 Q 4460 -388.47 4460 -270 Q 4460 -252.43 4457.75 -235 L 3963.21 -235 Q 3974.38 -174.72 "
    "4018.58 -131.41 Q 4077.16 -74 4160 -74 Q 4242.84 -74 4301.42 -131.41 Q 4313.79 -143.53 4323.83 "
    "-157.58 Z M 4354.66 -315 Q 4341.61 -369.21 4301.42 -408.59 Q 4242.84 -466 4160 -466 Q 4077.16 -466 "
    "4018.58 -408.59 Q 3978.39 -369.21 3965.34 -315 Z M 4840 0 L 4840 -816 L 4940 -816 L 4940 0 Z M 5315 "
    "0 L 5315 -816 L 5415 -816 L 5415 0 Z";

// The two ends of the icon's gradient, fixed whatever the palette.
const juce::Colour clairIcone { 0xfffdba74 };
const juce::Colour fonceIcone { 0xffc2410c };
} // namespace

const std::pair<juce::Path, juce::Path>& cheminsLogo()
{
    // A function-local static: parsed on first use, and C++ guarantees that one-time
    // initialisation even when two threads arrive together.
    static const std::pair<juce::Path, juce::Path> chemins { juce::Drawable::parseSVGPath (texteIcone),
                                                             juce::Drawable::parseSVGPath (texteMarque) };
    return chemins;
}

juce::AffineTransform placementIcone (juce::Point<float> point, float taille)
{
    // The icon scale: for taille 15, s = 15 × 1.5 / 80 = 0.28125.
    const float s = taille * 1.5f / 80.0f;
    // Scaling then shifting puts the icon's point (4.5, 50) exactly on point, so the icon's left
    // edge meets the given x and its row 50 the centre line.
    return juce::AffineTransform::scale (s).translated (point.x - 4.5f * s, point.y - 50.0f * s);
}

juce::AffineTransform placementMarque (juce::Point<float> point, float taille)
{
    const float s = taille * 1.5f / 80.0f;
    // 750 glyph units become taille pixels: for taille 15, f = 0.02.
    const float f = taille / 750.0f;
    // The wordmark starts 91 icon units (scaled by s) plus 0.35 × taille right of point, less 50
    // glyph units; its baseline lies half a size below the centre line. For taille 15 that is
    // 25.59 + 5.25 − 1 ≈ 29.8 px right and 7.5 px down.
    return juce::AffineTransform::scale (f).translated (point.x + 91.0f * s + 0.35f * taille - 50.0f * f,
                                                        point.y + 0.5f * taille);
}

juce::Colour couleurMarque (juce::Colour couleur, float opacite)
{
    // nearbyint follows the default rounding mode, nearest with halves to even: alpha 255 at
    // opacity 0.5 gives 127.5, which becomes 128.
    const float alpha = std::nearbyint ((float) couleur.getAlpha() * opacite);
    return couleur.withAlpha ((juce::uint8) juce::jlimit (0.0f, 255.0f, alpha));
}

void remplirIconeLogo (juce::Graphics& g, juce::AffineTransform placement, float opacite)
{
    // A copy is transformed, so the shared parsed path stays in its own units for later calls.
    auto icone = cheminsLogo().first;
    icone.applyTransform (placement);
    const auto boite = icone.getBounds();
    // The gradient spans the placed icon's bounds from bottom-left to top-right, so it scales with
    // the icon.
    g.setGradientFill (
        juce::ColourGradient (clairIcone, boite.getBottomLeft(), fonceIcone, boite.getTopRight(), false));
    g.setOpacity (opacite);
    g.fillPath (icone);
}

void dessinerLogo (juce::Graphics& g, juce::Point<float> point, float taille, juce::Colour couleur, float opacite)
{
    // Restores the caller's fill and opacity when the logo is done.
    const juce::Graphics::ScopedSaveState etat (g);
    remplirIconeLogo (g, placementIcone (point, taille), opacite);
    g.setColour (couleurMarque (couleur, opacite));
    g.fillPath (cheminsLogo().second, placementMarque (point, taille));
}
} // namespace vexalune
