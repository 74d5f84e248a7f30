#include "editor/Ecran.h"
#include "dsp/IdsParametres.h"
#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace ids = vexalune::ids;
using Gestes = std::vector<juce::String>;

struct EcranEssai : ::testing::Test
{
    VexaluneProcessor processeur;
    VexaluneEditor::Ecran ecran { processeur };
    std::vector<int> choix;

    EcranEssai()
    {
        ecran.setSize (1008, 352);
        ecran.onChoixBande = [this] (int k) { choix.push_back (k); };
    }

    void regler (const char* id, float valeur) { essai::regler (processeur, id, valeur); }
    float brut (const char* id) { return essai::brut (processeur, id); }
    juce::Point<float> poignee (int k)
    {
        return vexalune::positionPoignee (processeur.apvts, vexalune::tableBandes[(size_t) k], 1008.0f, 352.0f);
    }
    // Pressed on the handle's centre, out past the dead zone and back to the end point, released there.
    void glisser (int k, juce::Point<float> vers)
    {
        const auto depart = poignee (k);
        ecran.mouseDown (essai::souris (ecran, depart));
        ecran.mouseDrag (essai::souris (ecran, depart + juce::Point<float> (40.0f, 40.0f)));
        ecran.mouseDrag (essai::souris (ecran, vers));
        ecran.mouseUp (essai::souris (ecran, vers));
    }
    void molette (juce::Point<float> ou, float dy)
    {
        ecran.mouseWheelMove (essai::souris (ecran, ou), juce::MouseWheelDetails { 0.0f, dy, false, false, false });
    }
};
} // namespace

TEST (Axes, frequenceEtGain)
{
    EXPECT_FLOAT_EQ (vexalune::xDeFrequence (20.0, 1008.0f), 0.0f);
    EXPECT_FLOAT_EQ (vexalune::xDeFrequence (20000.0, 1008.0f), 1008.0f);
    EXPECT_NEAR (vexalune::frequenceDeX (504.0f, 1008), 632.456f, 0.01f);
    EXPECT_FLOAT_EQ (vexalune::frequenceDeX (-5.0f, 1008), 20.0f);
    EXPECT_FLOAT_EQ (vexalune::frequenceDeX (2000.0f, 1008), 20000.0f);
    EXPECT_FLOAT_EQ (vexalune::frequenceDeX (0.5f, 0), 20.0f * std::pow (1000.0f, 0.5f));
    EXPECT_FLOAT_EQ (vexalune::yDeGain (0.0, 352.0f), 176.0f);
    EXPECT_FLOAT_EQ (vexalune::yDeGain (18.0, 352.0f), 14.0f);
    EXPECT_FLOAT_EQ (vexalune::yDeGain (-18.0, 352.0f), 338.0f);
    EXPECT_DOUBLE_EQ (vexalune::gainDeY (14.0f, 352.0f), 18.0);
}

TEST (Axes, courbeDeReponse)
{
    auto points = [] (const juce::Path& chemin)
    {
        std::vector<juce::Point<float>> p;
        for (juce::Path::Iterator it (chemin); it.next();)
            p.push_back ({ it.x1, it.y1 });
        return p;
    };

    // Neutral: flat on the 0 dB line, one point every 2 pixels including the last.
    const vexalune::ReglagesEQ neutre;
    const auto plate = points (vexalune::courbeReponse (neutre, 48000.0, 1008, 352));
    ASSERT_EQ (plate.size(), 505u);
    EXPECT_EQ (plate.back().x, 1008.0f);
    for (auto p : plate)
        ASSERT_NEAR (p.y, 176.0f, 1.0e-3f);
    EXPECT_EQ (points (vexalune::courbeReponse (neutre, 48000.0, 1007, 352)).size(), 504u);
    EXPECT_TRUE (vexalune::courbeReponse (neutre, 48000.0, -4, 352).isEmpty());

    // Beyond 20 dB the curve stops at y (20): two ninths of the 18 dB span above the +18 dB mark.
    vexalune::ReglagesEQ fort;
    fort.graveGain = 15.0f;
    fort.cloches[0] = { 100.0f, 15.0f, 0.5f, false, -30.0f };
    const auto haute = points (vexalune::courbeReponse (fort, 48000.0, 1008, 352));
    float plusHaut = 1000.0f;
    for (auto p : haute)
        plusHaut = std::min (plusHaut, p.y);
    EXPECT_FLOAT_EQ (plusHaut, 14.0f - 162.0f * 2.0f / 18.0f);
}

TEST_F (EcranEssai, poigneesAuxValeursParDefaut)
{
    const float x[] = { 14.0f, 234.854f, 368.562f, 570.854f, 773.146f, 874.292f, 994.0f };
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_NEAR (poignee (k).x, x[k], 0.01f) << k;
        EXPECT_FLOAT_EQ (poignee (k).y, 176.0f) << k;
    }
    regler (ids::cloche2Gain, 9.0f);
    EXPECT_FLOAT_EQ (poignee (3).y, 95.0f);
}

TEST_F (EcranEssai, bandeSousLePointeur)
{
    EXPECT_EQ (ecran.bandeSous (poignee (2)), 2);
    EXPECT_EQ (ecran.bandeSous (poignee (2) + juce::Point<float> (0.0f, 15.9f)), 2);
    EXPECT_EQ (ecran.bandeSous (poignee (2) + juce::Point<float> (0.0f, 16.0f)), -1);
    EXPECT_EQ (ecran.bandeSous ({ 500.0f, 20.0f }), -1);

    // Two handles on one point: the one drawn on top, the later row.
    regler (ids::cloche2Freq, 250.0f);
    EXPECT_EQ (ecran.bandeSous (poignee (2)), 3);

    // 11.2 pixels apart: inside the later disc (10 pixels) it wins, even nearer the other's centre; outside
    // it, the disc that holds the point.
    regler (ids::cloche2Freq, 270.0f);
    EXPECT_EQ (ecran.bandeSous (poignee (2) + juce::Point<float> (2.0f, 0.0f)), 3);
    EXPECT_EQ (ecran.bandeSous (poignee (2)), 2);
    EXPECT_EQ (ecran.bandeSous (poignee (2) + juce::Point<float> (-11.0f, 0.0f)), 2);

    // Outside every disc, the nearest within 16 pixels.
    EXPECT_EQ (ecran.bandeSous (poignee (3) + juce::Point<float> (0.0f, 14.0f)), 3);
}

TEST_F (EcranEssai, glisserEnPasDeUnDixiemeAvecGestes)
{
    essai::EcouteHote hote (processeur);
    ecran.bandeChoisie = 0;
    glisser (2, { 504.0f, 0.0f });
    EXPECT_EQ (choix, std::vector<int> ({ 2 }));
    EXPECT_EQ (ecran.bandeChoisie, 2);
    EXPECT_EQ (ecran.bandeTiree, -1);
    EXPECT_EQ (hote.gestes, Gestes ({ "+cloche1Freq", "+cloche1Gain", "-cloche1Freq", "-cloche1Gain" }));
    EXPECT_NEAR (brut (ids::cloche1Freq), 632.456f, 0.01f);
    EXPECT_FLOAT_EQ (brut (ids::cloche1Gain), 15.0f); // the top edge reads 19.6 dB

    struct Cas
    {
        float y, gain;
    };
    const Cas cas[] = {
        { 352.0f, -15.0f }, { 176.0f, 0.0f },
        { 178.25f, -0.3f }, // -0.25 rounds away from zero
        { 173.75f, 0.3f },  { 176.0f - 31.4f * 9.0f / 10.0f, 3.1f },
    };
    for (const auto& c : cas)
    {
        glisser (2, { poignee (2).x, c.y });
        EXPECT_NEAR (brut (ids::cloche1Gain), c.gain, 1.0e-5f) << c.y;
    }
}

TEST_F (EcranEssai, glisserUneCoupure)
{
    essai::EcouteHote hote (processeur);
    regler (ids::coupeBas, 200.0f);
    glisser (0, { -50.0f, 100.0f });
    EXPECT_FLOAT_EQ (brut (ids::coupeBas), 20.0f);
    EXPECT_EQ (hote.gestes, Gestes ({ "+coupeBas", "-coupeBas" }));

    // At its end stop the handle sits at x 14, 14 pixels right of 20 Hz: a vertical drag leaves the cut off,
    // and a drag to the right moves it by the pointer's movement from 20 Hz.
    hote.changements.clear();
    glisser (0, { 14.0f, 60.0f });
    EXPECT_FLOAT_EQ (brut (ids::coupeBas), 20.0f);
    EXPECT_EQ (hote.changements, std::vector<juce::String> ({ "coupeBas", "coupeBas" })); // out and back
    glisser (0, { 34.0f, 176.0f });
    EXPECT_NEAR (brut (ids::coupeBas), vexalune::frequenceDeX (20.0f, 1008), 0.01f);

    // The high cut is held to its range's start (1 kHz) however far left it goes.
    glisser (6, { 10.0f, 176.0f });
    EXPECT_FLOAT_EQ (brut (ids::coupeHaut), 1000.0f);
}

TEST_F (EcranEssai, sansPoigneeRienNeBouge)
{
    essai::EcouteHote hote (processeur);
    ecran.mouseDown (essai::souris (ecran, { 500.0f, 30.0f }));
    ecran.mouseDrag (essai::souris (ecran, { 100.0f, 0.0f }));
    ecran.mouseUp (essai::souris (ecran, { 100.0f, 0.0f }));
    ecran.mouseDoubleClick (essai::souris (ecran, { 500.0f, 30.0f }, 2));
    EXPECT_TRUE (choix.empty());
    EXPECT_TRUE (hote.gestes.empty());
    EXPECT_TRUE (hote.changements.empty());
}

TEST_F (EcranEssai, doubleClicRemetANeutre)
{
    essai::EcouteHote hote (processeur);
    struct Cas
    {
        int bande;
        const char* id;
        float avant, apres;
    };
    const Cas cas[] = {
        { 2, ids::cloche1Gain, 6.0f, 0.0f }, { 1, ids::graveGain, -4.0f, 0.0f },       { 5, ids::aiguGain, 3.0f, 0.0f },
        { 0, ids::coupeBas, 300.0f, 20.0f }, { 6, ids::coupeHaut, 5000.0f, 20000.0f },
    };
    for (const auto& c : cas)
    {
        regler (c.id, c.avant);
        hote.suite.clear();
        ecran.mouseDoubleClick (essai::souris (ecran, poignee (c.bande), 2));
        EXPECT_FLOAT_EQ (brut (c.id), c.apres) << c.id;
        // One gesture of its own, so that a host in touch mode records it.
        const juce::String id (c.id);
        EXPECT_EQ (hote.suite, Gestes ({ "+" + id, "=" + id, "-" + id })) << c.id;
    }
}

TEST_F (EcranEssai, moletteSelonLeGenre)
{
    regler (ids::cloche1Q, 1.0f);
    molette (poignee (2), 0.25f);
    EXPECT_NEAR (brut (ids::cloche1Q), 1.25f, 1.0e-4f);
    molette (poignee (2), -0.25f);
    molette (poignee (2), -0.25f);
    EXPECT_NEAR (brut (ids::cloche1Q), 0.8f, 1.0e-4f);
    molette (poignee (2), 20.0f);
    EXPECT_FLOAT_EQ (brut (ids::cloche1Q), 8.0f);
    molette (poignee (2), -20.0f);
    EXPECT_FLOAT_EQ (brut (ids::cloche1Q), 0.3f);

    struct Cas
    {
        float dy, pente;
    };
    for (auto c : { Cas { 0.25f, 1.0f }, Cas { 0.01f, 1.0f }, Cas { -0.01f, 1.0f }, Cas { -0.25f, 0.0f } })
    {
        molette (poignee (6), c.dy);
        EXPECT_FLOAT_EQ (brut (ids::penteHaut), c.pente) << c.dy;
    }

    // A shelf changes nothing; away from every handle the wheel acts on the selected band.
    essai::EcouteHote hote (processeur);
    molette (poignee (1), 0.5f);
    molette (poignee (6), 0.01f);
    EXPECT_TRUE (hote.suite.empty());
    ecran.bandeChoisie = 3;
    molette ({ 500.0f, 30.0f }, 0.25f);
    EXPECT_NEAR (brut (ids::cloche2Q), 1.25f, 1.0e-4f);
    EXPECT_EQ (hote.suite, Gestes ({ "+cloche2Q", "=cloche2Q", "-cloche2Q" }));
}

TEST_F (EcranEssai, chaqueCranDeMoletteEstUnGeste)
{
    // A host in touch mode records what comes inside a gesture: begin, the value, end.
    struct Cas
    {
        int bande;
        const char* id;
        float dy;
    };
    const Cas cas[] = { { 2, ids::cloche1Q, 0.25f },
                        { 4, ids::cloche3Q, -0.25f },
                        { 0, ids::penteBas, 0.25f },
                        { 6, ids::penteHaut, 0.25f } };
    for (const auto& c : cas)
    {
        essai::EcouteHote hote (processeur);
        molette (poignee (c.bande), c.dy);
        const juce::String id (c.id);
        EXPECT_EQ (hote.suite, Gestes ({ "+" + id, "=" + id, "-" + id })) << c.id;
    }
}

TEST_F (EcranEssai, survolInfobulleEtCurseur)
{
    ecran.mouseMove (essai::souris (ecran, poignee (1)));
    EXPECT_EQ (ecran.getTooltip(),
               juce::String::fromUTF8 ("Low Shelf : monte ou baisse tout le grave sous cette fréquence. (glisser, "
                                       "molette, double-clic = remise à zéro)"));
    EXPECT_EQ (ecran.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    ecran.mouseMove (essai::souris (ecran, { 500.0f, 30.0f }));
    EXPECT_TRUE (ecran.getTooltip().isEmpty());
    EXPECT_EQ (ecran.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (EcranEssai, unePoigneeSuitLaMainDepuisOuElleEstPrise)
{
    regler (ids::cloche1Freq, 1000.0f);
    regler (ids::cloche1Gain, 3.0f);
    const auto centre = poignee (2);
    const auto prise = centre + juce::Point<float> (6.0f, -8.0f); // 10 pixels off the centre, inside the disc
    essai::EcouteHote hote (processeur);

    // Pressed and released without moving, or within the dead zone: nothing moves, nothing reaches the host.
    for (const auto vers : { prise, prise + juce::Point<float> (2.0f, 2.0f), prise + juce::Point<float> (-3.0f, 0.0f) })
    {
        ecran.mouseDown (essai::souris (ecran, prise));
        ecran.mouseDrag (essai::souris (ecran, vers));
        ecran.mouseUp (essai::souris (ecran, vers));
    }
    EXPECT_TRUE (hote.changements.empty());
    EXPECT_FLOAT_EQ (brut (ids::cloche1Freq), 1000.0f);
    EXPECT_FLOAT_EQ (brut (ids::cloche1Gain), 3.0f);

    // 20 pixels right and 20 up from the grab: the band moves 20 pixels along each scale, wherever it was
    // grabbed.
    ecran.mouseDown (essai::souris (ecran, prise));
    ecran.mouseDrag (essai::souris (ecran, prise + juce::Point<float> (20.0f, -20.0f)));
    ecran.mouseUp (essai::souris (ecran, prise + juce::Point<float> (20.0f, -20.0f)));
    EXPECT_NEAR (brut (ids::cloche1Freq), vexalune::frequenceDeX (centre.x + 20.0f, 1008), 0.05f);
    EXPECT_FLOAT_EQ (brut (ids::cloche1Gain), 3.0f + 2.2f); // 20 pixels of 9 per dB: 2.22, on the 0.1 dB grid
    EXPECT_NEAR (poignee (2).x, centre.x + 20.0f, 0.01f);
}

TEST_F (EcranEssai, remiseAZeroTenueMalgreUnTremblement)
{
    // JUCE calls mouseDoubleClick after the second release; a host may see it while the button is still
    // down. Either way a 1-pixel tremor of the hand leaves the band reset.
    struct Cas
    {
        const char* nom;
        bool pendantLAppui;
    };
    for (const auto c : { Cas { "after the release", false }, Cas { "while pressed", true } })
    {
        regler (ids::cloche2Gain, 6.0f);
        const auto p = poignee (3) + juce::Point<float> (4.0f, 3.0f);
        const auto tremble = p + juce::Point<float> (1.0f, 1.0f);
        essai::EcouteHote hote (processeur);
        ecran.mouseDown (essai::souris (ecran, p));
        ecran.mouseUp (essai::souris (ecran, p));
        ecran.mouseDown (essai::souris (ecran, p, 2));
        if (c.pendantLAppui)
            ecran.mouseDoubleClick (essai::souris (ecran, p, 2));
        ecran.mouseDrag (essai::souris (ecran, tremble, 2));
        ecran.mouseUp (essai::souris (ecran, tremble, 2));
        if (! c.pendantLAppui)
            ecran.mouseDoubleClick (essai::souris (ecran, tremble, 2));

        EXPECT_FLOAT_EQ (brut (ids::cloche2Gain), 0.0f) << c.nom;
        EXPECT_EQ (hote.changements, std::vector<juce::String> ({ "cloche2Gain" })) << c.nom;
        for (const auto& [id, ouverts] : hote.gestesOuverts())
            EXPECT_EQ (ouverts, 0) << c.nom << " " << id;
    }
}

TEST_F (EcranEssai, poigneesSuperposeesCelleDuDessus)
{
    // Bell 2 drawn over Bell 1, 5 pixels to its right: pressed on Bell 1's centre, the pointer is on Bell 2's
    // disc. The tooltip, the grab and the band chosen all name Bell 2.
    ecran.bandeChoisie = 0;
    const float f = vexalune::frequenceDeX (poignee (2).x + 5.0f, 1008);
    regler (ids::cloche2Freq, f);
    const auto point = poignee (2);

    ecran.mouseMove (essai::souris (ecran, point));
    EXPECT_EQ (ecran.getTooltip(), vexalune::aidePoignee (vexalune::tableBandes[3]));
    essai::EcouteHote hote (processeur);
    ecran.mouseDown (essai::souris (ecran, point));
    EXPECT_EQ (choix, std::vector<int> ({ 3 }));
    EXPECT_EQ (ecran.bandeTiree, 3);
    EXPECT_EQ (hote.gestes, Gestes ({ "+cloche2Freq", "+cloche2Gain" }));
    ecran.mouseUp (essai::souris (ecran, point));
}
