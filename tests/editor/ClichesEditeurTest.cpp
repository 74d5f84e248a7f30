/*
 * Renders the whole editor headless in each theme, dark and light, and checks chosen pixels
 * against the palette. The checks cover panel fills and outlines, the curve, the EQ handles, the
 * dynamic bell's live dot, the dimmed compressor knobs, controls hidden per band, ink in the texts
 * and the status line. Each test instance owns a processor and its editor. cliche runs the
 * editor's timer once before each picture, so the state set just before is drawn. fondEcran and
 * poignee map screen coordinates to editor pixels for a 1008 by 352 screen placed at (16, 56).
 */
#include "dsp/IdsParametres.h"
#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "editor/Ecran.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
namespace ids = vexalune::ids;
using essai::proche;
using essai::sur;
using vexalune::CouleurPalette;

// The editor opened in one theme, its pictures taken headless.
struct ClichesEditeur : ::testing::TestWithParam<bool>
{
    // Members are built in declaration order, so the theme is set before the processor and the
    // editor exist, and the editor opens in the tested theme.
    essai::ThemeEssai theme { GetParam() };
    VexaluneProcessor processeur;
    std::unique_ptr<VexaluneEditor> editeur { dynamic_cast<VexaluneEditor*> (processeur.createEditor()) };
    const vexalune::Palette& p = GetParam() ? vexalune::paletteSombre : vexalune::paletteClaire;

    ~ClichesEditeur() override { editeur.reset(); }

    void regler (const char* id, float valeur) { essai::regler (processeur, id, valeur); }
    juce::Image cliche()
    {
        editeur->timerCallback();
        auto image = essai::cliche (*editeur);
        // When VEXALUNE_CLICHES names a folder, each picture is also saved there as the test's
        // name with '/' replaced by '-' plus .png. The old file is deleted first because JUCE's
        // FileOutputStream appends to an existing file.
        if (auto* dossier = std::getenv ("VEXALUNE_CLICHES"))
        {
            const auto nom = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            juce::File f (juce::File (dossier).getChildFile (juce::String (nom).replace ("/", "-") + ".png"));
            f.deleteFile();
            juce::FileOutputStream sortie (f);
            juce::PNGImageFormat().writeImageToStream (image, sortie);
        }
        return image;
    }
    // The screen's background at a row of the editor.
    juce::Colour fondEcran (int y) const
    {
        const juce::ColourGradient degrade (p[CouleurPalette::ecranHaut], 0.0f, 0.0f, p[CouleurPalette::ecranBas], 0.0f,
                                            352.0f, false);
        // Editor row y is row y - 56 of the 352-px screen gradient, sampled at the pixel's centre:
        // y = 57 reads at 1.5 / 352.
        return degrade.getColourAtPosition ((y - 56 + 0.5) / 352.0);
    }
    juce::Point<int> poignee (int k)
    {
        const auto pos =
            vexalune::positionPoignee (processeur.apvts, vexalune::tableBandes[(size_t) k], 1008.0f, 352.0f);
        // positionPoignee works in the 1008 by 352 screen; the offsets and floor turn that into
        // the editor pixel containing the handle's point.
        return { 16 + (int) std::floor (pos.x), 56 + (int) std::floor (pos.y) };
    }
};

std::string nomTheme (const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "sombre" : "clair";
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Themes, ClichesEditeur, ::testing::Bool(), nomTheme);

TEST_P (ClichesEditeur, aplatsEtContours)
{
    // Building the fixture's ThemeEssai has pointed the global palette at the tested one.
    EXPECT_EQ (vexalune::palette, &p);
    regler (ids::volume, 12.0f); // the output volume leaves the curve alone
    const auto image = cliche();
    EXPECT_EQ (image.getWidth(), 1040);
    EXPECT_EQ (image.getHeight(), 776);
    struct Cas
    {
        int x, y;
        CouleurPalette role;
        const char* quoi;
    };
    // Every point lies in a flat area or on an outline, so it must match its palette colour
    // exactly; only the screen's gradient is compared with a tolerance.
    const Cas cas[] = {
        { 5, 770, CouleurPalette::fond, "fond" },
        { 1035, 5, CouleurPalette::fond, "fond" },
        { 840, 500, CouleurPalette::panneau, "panneau des bandes" },
        { 400, 418, CouleurPalette::bordurePanneau, "contour des bandes" },
        { 188, 690, CouleurPalette::panneau, "panneau du comp" },
        { 400, 719, CouleurPalette::bordurePanneau, "contour du comp" },
        { 878, 600, CouleurPalette::panneau, "panneau de sortie" },
        { 950, 719, CouleurPalette::bordurePanneau, "contour de sortie" },
        { 16 + 300, 56 + 175, CouleurPalette::accentVif, "courbe sur 0 dB" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (image.getPixelAt (c.x, c.y), p[c.role]) << c.quoi;
    EXPECT_TRUE (proche (image.getPixelAt (16 + 700, 57), fondEcran (57)));
    EXPECT_TRUE (proche (image.getPixelAt (16 + 700, 400), fondEcran (400)));
}

TEST_P (ClichesEditeur, poigneesPalesOuPleines)
{
    regler (ids::cloche2Gain, 6.0f);
    const auto image = cliche();

    // Bell 2 at +6 dB: an orange body.
    const auto bell2 = poignee (3);
    EXPECT_EQ (image.getPixelAt (bell2.x + 6, bell2.y), juce::Colour (0xffea580c));

    // Low Shelf at 0 dB: pale, the background through it.
    const auto grave = poignee (1);
    // A neutral handle is filled with the background at 85 % alpha, so the expected pixel is that
    // fill blended over the screen gradient at the same row, with a tolerance of 3.
    const auto pale = vexalune::avecAlpha (p[CouleurPalette::fond], 0.85f);
    EXPECT_TRUE (proche (image.getPixelAt (grave.x + 6, grave.y + 3), sur (fondEcran (grave.y + 3), pale), 3));

    // Bell 1, selected and neutral: pale too, over its glow.
    const auto bell1 = poignee (2);
    // The selected handle adds an accent glow at 25 % under the pale fill, so the layers are
    // blended in that order.
    const auto lueur = vexalune::avecAlpha (p[CouleurPalette::accent], 0.25f);
    EXPECT_TRUE (
        proche (image.getPixelAt (bell1.x + 7, bell1.y + 4), sur (sur (fondEcran (bell1.y + 4), lueur), pale), 3))
        << essai::hex (image.getPixelAt (bell1.x + 7, bell1.y + 4));
}

TEST_P (ClichesEditeur, clocheDynamiqueEtValeurVive)
{
    const juce::Rectangle<int> valeurVive (668, 536, 72, 16);
    auto image = cliche();
    // The box at y 430 has ink from the start, while the box at y 536 stays blank until bell 1
    // turns dynamic.
    EXPECT_TRUE (essai::encre (image, { 668, 430, 72, 16 }, p[CouleurPalette::panneau]));
    EXPECT_FALSE (essai::encre (image, valeurVive, p[CouleurPalette::panneau]));

    regler (ids::cloche1Gain, -6.0f);
    regler (ids::cloche1Dyn, 1.0f);
    // Sets the live gain that bell 1 reports to -2 dB, apart from its -6 dB setting.
    processeur.gainsDynamiques[0].store (-2.0f);
    image = cliche();
    EXPECT_TRUE (essai::encre (image, valeurVive, p[CouleurPalette::panneau]));

    // The handle stays at -6 dB; the white live dot sits at -2 dB, over the solid curve.
    const auto bell1 = poignee (2);
    // At -6 dB the handle sits at screen row 230, while the live dot at -2 dB sits at row 194.
    EXPECT_EQ (bell1.y, 56 + 230);
    EXPECT_EQ (image.getPixelAt (bell1.x + 7, bell1.y + 4), juce::Colour (0xffea580c));
    EXPECT_EQ (image.getPixelAt (bell1.x, 56 + 194), juce::Colours::white);

    // The solid curve follows the live gain: away from the handle it lies where -2 dB puts it.
    auto reglages = processeur.lireReglagesEQ();
    reglages.volume = 0.0f;
    reglages.cloches[0].gain = -2.0f;
    const auto courbe = vexalune::courbeReponse (reglages, 48000.0, 1008, 352);
    juce::Path::Iterator it (courbe);
    float y = 0.0f;
    for (int i = 0; it.next(); ++i)
        if (i == 150)
            y = it.y1;
    ASSERT_GT (y, 177.5f);
    EXPECT_EQ (image.getPixelAt (16 + 300, 56 + (int) std::floor (y)), p[CouleurPalette::accentVif]);
}

TEST_P (ClichesEditeur, boutonsDuCompAttenues)
{
    const juce::Point<int> piste (281, 647); // the THRESHOLD knob's track, right of its centre
    auto image = cliche();
    // With the compressor off, its knob tracks are drawn at 35 % alpha over the panel; turning
    // compActif on restores the full track colour.
    const auto attenue = sur (p[CouleurPalette::panneau], p[CouleurPalette::pisteBouton].withMultipliedAlpha (0.35f));
    EXPECT_TRUE (proche (image.getPixelAt (piste.x, piste.y), attenue, 2))
        << essai::hex (image.getPixelAt (piste.x, piste.y));

    regler (ids::compActif, 1.0f);
    image = cliche();
    EXPECT_EQ (image.getPixelAt (piste.x, piste.y), p[CouleurPalette::pisteBouton]);
}

TEST_P (ClichesEditeur, commandesCacheesSelonLaBande)
{
    // Band 0 is the low cut: its panel shows no GAIN or THRESHOLD knob, puts a slope pill where Q
    // would be, and has no DYNAMIC box.
    editeur->choisirBande (0);
    const auto image = cliche();
    const auto panneau = p[CouleurPalette::panneau];
    EXPECT_EQ (image.getPixelAt (530, 491), panneau);                    // no GAIN knob
    EXPECT_EQ (image.getPixelAt (786, 491), panneau);                    // no THRESHOLD knob
    EXPECT_EQ (image.getPixelAt (620, 476), p[CouleurPalette::bordure]); // the slope pill where Q was
    EXPECT_FALSE (essai::encre (image, { 676, 430, 64, 122 }, panneau)); // no DYNAMIC box
}

TEST_P (ClichesEditeur, encreDansLesTextes)
{
    const auto image = cliche();
    const auto fond = p[CouleurPalette::fond], panneau = p[CouleurPalette::panneau];
    struct Cas
    {
        juce::Rectangle<int> boite;
        juce::Colour dessous;
        const char* quoi;
    };
    const Cas cas[] = {
        { { 16, 18, 140, 24 }, fond, "logo" },
        { { 170, 10, 224, 40 }, fond, "sous-titre" },
        { { 35, 510, 346, 42 }, panneau, "description" },
        { { 35, 586, 70, 28 }, panneau, "COMP" },
        { { 35, 626, 147, 82 }, panneau, "legende du comp" },
        { { 884, 672, 130, 32 }, panneau, "legende de sortie" },
    };
    for (const auto& c : cas)
        EXPECT_TRUE (essai::encre (image, c.boite, c.dessous)) << c.quoi;
    // No message and no loudness yet: an empty status line (left of the 30 Hz grid line).
    EXPECT_FALSE (essai::encre (image, { 16 + 12, 56 + 7, 40, 18 }, fondEcran (60)));
}

TEST_P (ClichesEditeur, ligneDeStatut)
{
    // Setting the message alone, without changing the Auto's state, puts it on the status line.
    // With no loudness to add, the area further right stays blank.
    processeur.autoReglage.definirMessage (juce::String::fromUTF8 ("Auto arrêté."));
    const auto image = cliche();
    EXPECT_TRUE (essai::encre (image, { 16 + 12, 56 + 7, 40, 18 }, fondEcran (60)));
    EXPECT_FALSE (essai::encre (image, { 16 + 340, 56 + 7, 120, 18 }, fondEcran (60)));
}
