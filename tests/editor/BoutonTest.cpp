/*
 * Tests the labelled knob: where its rotary slider sits inside it, the arc geometry derived from
 * the slider's value, range and origin, the arc's colours in both themes, the value texts, and how
 * attaching, detaching or re-attaching a parameter ID ties the slider to the processor's tree. The
 * fixture builds one 92 by 122 knob over a real processor. Tests set parameters with regler and
 * read them back raw with brut. geometrie recomputes the arc from the slider's current state, so
 * angles can be checked without rendering.
 */
#include "editor/Bouton.h"
#include "dsp/IdsParametres.h"
#include "editor/DessinBouton.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vexalune::CouleurPalette;
constexpr float pi = juce::MathConstants<float>::pi;

using essai::brut;
using essai::regler;

struct BoutonEssai : ::testing::Test
{
    VexaluneProcessor processeur;
    VexaluneEditor::Bouton bouton { processeur, "GAIN" };

    BoutonEssai() { bouton.setSize (92, 122); }

    vexalune::GeometrieBouton geometrie()
    {
        auto& c = bouton.curseur;
        const auto rotation = c.getRotaryParameters();
        // Rebuilds the geometry from the slider's local bounds, its value as a proportion of the
        // length, its rotary start and end angles and the origin proportion.
        return vexalune::geometrieBouton (
            c.getLocalBounds().toFloat(), (float) c.valueToProportionOfLength (c.getValue()),
            rotation.startAngleRadians, rotation.endAngleRadians, vexalune::proportionOrigine (c));
    }

    // The pixel of the arc at an angle, in the knob's coordinates.
    juce::Colour pixelArc (const juce::Image& image, float angle)
    {
        const auto geo = geometrie();
        const auto pos = bouton.curseur.getPosition();
        // Angles run clockwise from the top: sin gives the x offset and minus cos the y offset, so
        // 2π is straight up and 2.4π lies to its right. Adding the slider's position converts to
        // the knob's coordinates, and floor picks the pixel that holds the point.
        return image.getPixelAt ((int) std::floor (pos.x + geo.cx + std::sin (angle) * geo.r),
                                 (int) std::floor (pos.y + geo.cy - std::cos (angle) * geo.r));
    }
};
} // namespace

TEST_F (BoutonEssai, disposition)
{
    // The slider starts 18 px down, below the label row, and takes 86 of the 122 px. At 30 px high
    // its height clamps to 0 instead of going negative.
    EXPECT_EQ (bouton.curseur.getBounds(), juce::Rectangle<int> (0, 18, 92, 86));
    bouton.setSize (60, 30);
    EXPECT_EQ (bouton.curseur.getBounds(), juce::Rectangle<int> (0, 18, 60, 0));
    // A 92 by 86 box is centred at (46, 43); the radius of 37 is 6 less than half the smaller
    // side, 43.
    const auto geo = vexalune::geometrieBouton ({ 0.0f, 0.0f, 92.0f, 86.0f }, 0.0f, 1.25f * pi, 2.75f * pi, 0.0);
    EXPECT_FLOAT_EQ (geo.cx, 46.0f);
    EXPECT_FLOAT_EQ (geo.cy, 43.0f);
    EXPECT_FLOAT_EQ (geo.r, 37.0f);
}

TEST_F (BoutonEssai, arcsSelonLaGammeEtLaValeur)
{
    struct Cas
    {
        const char* id;
        float valeur;
        float a, a0; // angles attendus
    };
    // Angles span 1.25π at the start to 2.75π at the end, with 2π at the top. A range centred on
    // zero keeps its origin a0 at the top, so a is 2π at 0 dB. compSeuil, whose maximum is not
    // above 0, and compMix start from 1.25π, so a mix of 50 % lands at the top.
    const Cas cas[] = {
        { vexalune::ids::cloche1Gain, 0.0f, 2.0f * pi, 2.0f * pi },    // bipolar: empty at 0 dB
        { vexalune::ids::cloche1Gain, 15.0f, 2.75f * pi, 2.0f * pi },  // from the top to the end
        { vexalune::ids::cloche1Gain, -15.0f, 1.25f * pi, 2.0f * pi }, // from the start to the top
        { vexalune::ids::pan, 0.0f, 2.0f * pi, 2.0f * pi },
        { vexalune::ids::compSeuil, 0.0f, 2.75f * pi, 1.25f * pi },   // maximum not above 0: from the start
        { vexalune::ids::compSeuil, -40.0f, 1.25f * pi, 1.25f * pi }, // empty at the start
        { vexalune::ids::compMix, 50.0f, 2.0f * pi, 1.25f * pi },
    };
    for (const auto& c : cas)
    {
        bouton.attacher (c.id);
        regler (processeur, c.id, c.valeur);
        const auto geo = geometrie();
        EXPECT_NEAR (geo.a, c.a, 1.0e-4) << c.id << " " << c.valeur;
        EXPECT_NEAR (geo.a0, c.a0, 1.0e-4) << c.id << " " << c.valeur;
    }

    // The volume's zero lies off the middle of its skewed range, and its arc starts there.
    bouton.attacher (vexalune::ids::volume);
    regler (processeur, vexalune::ids::volume, 0.0f);
    const auto geo = geometrie();
    EXPECT_NEAR (geo.a, geo.a0, 1.0e-4);
    EXPECT_GT (geo.a0, 2.0f * pi);
}

TEST_F (BoutonEssai, arcDessineDansLesDeuxThemes)
{
    for (const auto& theme : essai::themes)
    {
        essai::PaletteEssai pal (*theme.palette);
        const auto& p = *theme.palette;
        bouton.attacher (vexalune::ids::cloche1Gain);

        // At 0 dB both the top and 2.4π show only the track. At +15 dB the arc covers 2.4π but not
        // 1.6π, which is left of the top.
        regler (processeur, vexalune::ids::cloche1Gain, 0.0f);
        auto image = essai::cliche (bouton);
        EXPECT_EQ (pixelArc (image, 2.0f * pi), p[CouleurPalette::pisteBouton]) << theme.nom;
        EXPECT_EQ (pixelArc (image, 2.4f * pi), p[CouleurPalette::pisteBouton]) << theme.nom;

        regler (processeur, vexalune::ids::cloche1Gain, 15.0f);
        image = essai::cliche (bouton);
        EXPECT_EQ (pixelArc (image, 2.4f * pi), p[CouleurPalette::accent]) << theme.nom;
        EXPECT_EQ (pixelArc (image, 1.6f * pi), p[CouleurPalette::pisteBouton]) << theme.nom;

        bouton.attacher (vexalune::ids::compSeuil);
        // A threshold of -30 dB fills the arc from the start, so 1.35π is accent and 2.4π is still
        // track.
        regler (processeur, vexalune::ids::compSeuil, -30.0f);
        image = essai::cliche (bouton);
        EXPECT_EQ (pixelArc (image, 1.35f * pi), p[CouleurPalette::accent]) << theme.nom;
        EXPECT_EQ (pixelArc (image, 2.4f * pi), p[CouleurPalette::pisteBouton]) << theme.nom;
    }
}

TEST_F (BoutonEssai, textesDeValeur)
{
    struct Cas
    {
        const char* id;
        float valeur;
        const char* texte;
    };
    // Texts use a comma as decimal separator and a plus sign for positive gains but none at zero.
    // Q and kHz show two decimals, a pan of -40 reads L 40, and a low cut at 20 Hz reads Off.
    const Cas cas[] = {
        { vexalune::ids::cloche1Gain, 3.0f, "+3,0 dB" },  { vexalune::ids::cloche1Gain, 0.0f, "0,0 dB" },
        { vexalune::ids::cloche1Gain, -4.5f, "-4,5 dB" }, { vexalune::ids::cloche1Q, 1.0f, "1,00" },
        { vexalune::ids::compRatio, 4.0f, "4,0:1" },      { vexalune::ids::compAttaque, 2.5f, "2,5 ms" },
        { vexalune::ids::compMix, 100.0f, "100 %" },      { vexalune::ids::pan, -40.0f, "L 40" },
        { vexalune::ids::coupeBas, 20.0f, "Off" },        { vexalune::ids::cloche2Freq, 2500.0f, "2,50 kHz" },
    };
    for (const auto& c : cas)
    {
        bouton.attacher (c.id);
        regler (processeur, c.id, c.valeur);
        EXPECT_EQ (bouton.texteValeur(), juce::String (c.texte)) << c.id;
    }
}

TEST_F (BoutonEssai, sansParametrePasDeTexteDeValeur)
{
    essai::PaletteEssai pal (vexalune::paletteSombre);
    const auto fond = juce::Colours::transparentBlack;
    bouton.attacher (vexalune::ids::cloche1Gain);
    auto image = essai::cliche (bouton);
    // The value row (y 106 to 122) has ink while a parameter is attached and is blank after
    // attacher (nullptr); the label row at the top keeps its ink either way.
    EXPECT_TRUE (essai::encre (image, { 0, 0, 92, 16 }, fond));
    EXPECT_TRUE (essai::encre (image, { 0, 106, 92, 16 }, fond));

    bouton.attacher (nullptr);
    EXPECT_EQ (bouton.idParametre, nullptr);
    EXPECT_TRUE (bouton.texteValeur().isEmpty());
    image = essai::cliche (bouton);
    EXPECT_TRUE (essai::encre (image, { 0, 0, 92, 16 }, fond));
    EXPECT_FALSE (essai::encre (image, { 0, 106, 92, 16 }, fond));

    // Unbound, the slider no longer moves the parameter.
    bouton.curseur.setValue (bouton.curseur.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (brut (processeur, vexalune::ids::cloche1Gain), 0.0f);
}

TEST_F (BoutonEssai, rattacherSuitLeNouveauParametre)
{
    regler (processeur, vexalune::ids::cloche1Freq, 300.0f);
    regler (processeur, vexalune::ids::cloche2Freq, 2000.0f);
    bouton.attacher (vexalune::ids::cloche1Freq);
    EXPECT_NEAR (bouton.curseur.getValue(), 300.0, 0.01);
    bouton.attacher (vexalune::ids::cloche2Freq);
    EXPECT_NEAR (bouton.curseur.getValue(), 2000.0, 0.01);

    // After re-attaching, setting the slider to 5000 writes cloche2Freq to within 0.5 Hz while
    // cloche1Freq keeps its 300.
    bouton.curseur.setValue (5000.0, juce::sendNotificationSync);
    EXPECT_NEAR (brut (processeur, vexalune::ids::cloche2Freq), 5000.0f, 0.5f);
    EXPECT_NEAR (brut (processeur, vexalune::ids::cloche1Freq), 300.0f, 0.01f);

    // A host change moves the knob.
    regler (processeur, vexalune::ids::cloche2Freq, 800.0f);
    EXPECT_NEAR (bouton.curseur.getValue(), 800.0, 0.5);
}

TEST_F (BoutonEssai, doubleClicRemetLaValeurParDefaut)
{
    struct Cas
    {
        const char* id;
        float ailleurs, defaut;
    };
    const Cas cas[] = {
        { vexalune::ids::volume, -10.0f, 0.0f },
        { vexalune::ids::cloche1Q, 4.0f, 1.0f },
        { vexalune::ids::compRelache, 500.0f, 120.0f },
        { vexalune::ids::coupeHaut, 5000.0f, 20000.0f },
    };
    for (const auto& c : cas)
    {
        bouton.attacher (c.id);
        regler (processeur, c.id, c.ailleurs);
        auto& curseur = bouton.curseur;
        // A double-click at the slider's centre (46, 43) resets both the parameter and the slider
        // to the default, for example compRelache from 500 back to 120 ms.
        curseur.mouseDoubleClick (essai::souris (curseur, { 46.0f, 43.0f }, 2));
        EXPECT_NEAR (brut (processeur, c.id), c.defaut, 1.0e-3) << c.id;
        EXPECT_NEAR (curseur.getValue(), c.defaut, 1.0e-3) << c.id;
    }
}
