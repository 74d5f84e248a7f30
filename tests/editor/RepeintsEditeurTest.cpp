#include "dsp/IdsParametres.h"
#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "editor/Ecran.h"
#include "editor/PeintureEditeur.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// What the open window repaints on its own, tick after tick: only what changed.
namespace
{
namespace ids = vexalune::ids;

double aire (const juce::RectangleList<int>& zones)
{
    double a = 0.0;
    for (const auto& r : zones)
        a += (double) r.getWidth() * r.getHeight();
    return a;
}

// The processor is never prepared: its measuring thread then publishes nothing and the status line stays
// as it is. The audio reaches the screen's FIFO as the audio thread would write it.
struct EditeurEspionne : ::testing::Test
{
    essai::ThemeEssai theme { true };
    VexaluneProcessor processeur;
    std::unique_ptr<VexaluneEditor> editeur { dynamic_cast<VexaluneEditor*> (processeur.createEditor()) };
    essai::EspionRepeints& espion = essai::EspionRepeints::installer (*editeur);
    double phase = 0.0;

    // One tick's worth of a 1125 Hz tone at 48 kHz (1536 samples: 36 whole periods, so that a held tone
    // gives the same frames), then the tick.
    void tick (float amplitude)
    {
        const auto compte = processeur.compteSpectre.load();
        for (int i = 0; i < 1536; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 1125.0 / 48000.0)
            processeur.fifoSpectre[(size_t) ((compte + i) & 8191)].store (amplitude * (float) std::sin (phase));
        processeur.compteSpectre.store (compte + 1536);
        editeur->timerCallback();
    }
    juce::RectangleList<int> prendre()
    {
        auto zones = espion.zones;
        espion.zones.clear();
        return zones;
    }
    juce::Rectangle<int> poignee (int k) const
    {
        const auto p = vexalune::positionPoignee (processeur.apvts, vexalune::tableBandes[(size_t) k], 1008.0f, 352.0f);
        return juce::Rectangle<float> (p.x - 12.0f, p.y - 12.0f, 24.0f, 24.0f).translated (16.0f, 56.0f).toNearestInt();
    }
};
} // namespace

TEST_F (EditeurEspionne, silenceOuArretRienNEstRepeint)
{
    for (int t = 0; t < 10; ++t)
        tick (0.0f);
    prendre();
    // Over two seconds, the theme polls included: silence playing, then the host stopped.
    for (int t = 0; t < 40; ++t)
        tick (0.0f);
    for (int t = 0; t < 30; ++t)
        editeur->timerCallback();
    EXPECT_TRUE (espion.zones.isEmpty()) << espion.zones.getBounds().toString();
}

TEST_F (EditeurEspionne, unSinusTenuSeRepeintPuisSeTait)
{
    // A tone coming in repaints part of the screen. Held, its spectrum stops moving once what its onset
    // lifted has fallen back (1.2 dB per tick), and so do the repaints; once it stops, the fall repaints
    // again.
    for (int t = 0; t < 5; ++t)
        tick (0.0f);
    prendre();
    tick (0.5f);
    const auto zones = prendre();
    EXPECT_FALSE (zones.isEmpty());
    EXPECT_TRUE (editeur->zoneEcran.contains (zones.getBounds())) << zones.getBounds().toString();
    for (int t = 0; t < 80; ++t)
        tick (0.5f);
    prendre();
    for (int t = 0; t < 5; ++t)
        tick (0.5f);
    EXPECT_TRUE (prendre().isEmpty());
    for (int t = 0; t < 5; ++t)
        tick (0.0f);
    EXPECT_FALSE (prendre().isEmpty());
}

TEST_F (EditeurEspionne, unReglageRepeintAutourDeLuiSeulement)
{
    essai::regler (processeur, ids::cloche2Q, 4.0f);
    for (int t = 0; t < 5; ++t)
        tick (0.0f);
    prendre();

    const auto avant = poignee (3);
    essai::regler (processeur, ids::cloche2Gain, 6.0f);
    tick (0.0f);
    const auto zones = prendre();
    EXPECT_TRUE (zones.containsRectangle (avant)) << zones.getBounds().toString();
    EXPECT_TRUE (zones.containsRectangle (poignee (3))) << zones.getBounds().toString();
    EXPECT_TRUE (editeur->zoneEcran.contains (zones.getBounds()));
    EXPECT_LT (aire (zones), 0.25 * 1008 * 352);
}

TEST_F (EditeurEspionne, laLegendeDuCompSuitLeLien)
{
    essai::regler (processeur, ids::compActif, 1.0f);
    for (int t = 0; t < 5; ++t)
        tick (0.0f);
    prendre();
    const auto legende = vexalune::zoneLegendeComp (editeur->zoneComp);
    const auto sans = essai::cliche (*editeur).getClippedImage (legende);

    // The link alone changes: the next tick repaints the caption, which now names the leader.
    processeur.membre.relie.store (true);
    tick (0.0f);
    EXPECT_TRUE (prendre().containsRectangle (legende));
    const auto avec = essai::cliche (*editeur).getClippedImage (legende);
    bool differe = false;
    for (int y = 0; y < legende.getHeight() && ! differe; ++y)
        for (int x = 0; x < legende.getWidth() && ! differe; ++x)
            differe = avec.getPixelAt (x, y) != sans.getPixelAt (x, y);
    EXPECT_TRUE (differe);

    processeur.membre.relie.store (false);
    tick (0.0f);
    EXPECT_TRUE (prendre().containsRectangle (legende));
    tick (0.0f);
    EXPECT_FALSE (prendre().intersectsRectangle (legende));
}
