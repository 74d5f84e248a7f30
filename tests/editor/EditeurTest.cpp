/*
 * Exercises the plugin editor built by the processor's createEditor: its opening state, the layout
 * and creation order of its children, band selection re-binding the shared knobs, pills that write
 * parameters inside host gestures, the gain-reduction meter's ballistics, the instrument menu, and
 * theme switching. The fixture owns a processor, a test theme and the editor, and stands in for
 * the message loop by calling timerCallback directly, one call per 33 ms tick. Host traffic is
 * watched through essai::EcouteHote, whose gesture lists mark a begin with "+", an end with "-"
 * and, in its ordered trace, a value with "=". Host-side parameter changes only reach the widgets
 * on a tick, so several tests set a value and then call ticks before checking.
 */
#include "dsp/IdsParametres.h"
#include "editor/Bandes.h"
#include "editor/Bouton.h"
#include "editor/BoutonAuto.h"
#include "editor/Ecran.h"
#include "editor/Pilule.h"
#include "editor/VexaluneEditor.h"
#include "editor/VuReduction.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
namespace ids = vexalune::ids;
using Gestes = std::vector<juce::String>;

// Each test gets a fresh processor and a freshly opened editor; ouvrir can be called again to
// reopen under a different theme.
struct EditeurEssai : ::testing::Test
{
    // Built with true, the state under which the opening test expects the dark palette;
    // theme.regler switches it later in the theme tests.
    essai::ThemeEssai theme { true };
    VexaluneProcessor processeur;
    std::unique_ptr<VexaluneEditor> editeur;

    EditeurEssai() { ouvrir(); }
    // The editor is released explicitly in the destructor body, so it is gone before the processor
    // and theme members are destroyed.
    ~EditeurEssai() override { editeur.reset(); }

    void ouvrir()
    {
        // The old editor is destroyed before createEditor runs, so two editors never coexist on
        // the same processor.
        editeur.reset();
        // dynamic_cast gives null if createEditor returns some other editor type; the opening test
        // asserts it is not null.
        editeur.reset (dynamic_cast<VexaluneEditor*> (processeur.createEditor()));
    }

    void regler (const char* id, float valeur) { essai::regler (processeur, id, valeur); }
    float brut (const char* id) { return essai::brut (processeur, id); }
    // Clicks the component's centre through the shared helper, which is how the pills are pressed
    // in these tests.
    void cliquer (juce::Component& c) { essai::cliquer (c, c.getLocalBounds().getCentre().toFloat()); }
    // Each call stands for one 33 ms timer tick; no message loop runs in the tests, so this is the
    // only way host changes and meter falls reach the editor.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editeur->timerCallback();
    }
    // Block n of a loud sine (0.9 peak), on both channels: well over any compressor threshold.
    static void sinusFort (juce::AudioBuffer<float>& bloc, int n)
    {
        // The phase runs on across blocks: block n, sample i uses 0.05 * (n * 512 + i), so block 1
        // starts at 25.6 rad, right where block 0 ended.
        for (int i = 0; i < bloc.getNumSamples(); ++i)
            for (int canal = 0; canal < bloc.getNumChannels(); ++canal)
                bloc.setSample (canal, i, 0.9f * (float) std::sin (0.05 * (n * bloc.getNumSamples() + i)));
    }
};
} // namespace

// Opening state: Bell 1 (band 2) selected, so the shared knobs are bound to the cloche1
// parameters, and the dynamic section shows dimmed because the switch is off.
TEST_F (EditeurEssai, ouverture)
{
    ASSERT_NE (editeur, nullptr);
    auto& e = *editeur;
    EXPECT_EQ (e.getWidth(), 1040);
    EXPECT_EQ (e.getHeight(), 776);
    EXPECT_FALSE (e.isResizable());
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 33);
    EXPECT_EQ (e.infobulles.getParentComponent(), &e);

    EXPECT_EQ (e.bandeChoisie, 2);
    EXPECT_EQ (e.ecran->bandeChoisie, 2);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ (e.pilulesBandes[(size_t) k]->actif, k == 2) << k;
    EXPECT_STREQ (e.boutonFreq->idParametre, ids::cloche1Freq);
    EXPECT_STREQ (e.boutonGain->idParametre, ids::cloche1Gain);
    EXPECT_STREQ (e.boutonQ->idParametre, ids::cloche1Q);
    EXPECT_STREQ (e.boutonSeuil->idParametre, ids::cloche1Seuil);
    EXPECT_TRUE (e.piluleDynamique->isVisible());
    EXPECT_TRUE (e.boutonSeuil->isVisible());
    EXPECT_FALSE (e.pilulePente->isVisible());
    EXPECT_EQ (e.piluleDynamique->texte, "OFF");
    // 0.35 is the alpha used for a dimmed control throughout these tests; 1.0 means enabled.
    EXPECT_NEAR (e.boutonSeuil->getAlpha(), 0.35f, 0.005f);
    EXPECT_EQ (e.etatDynamique, 0);
    EXPECT_EQ (e.etatComp, 0);
    EXPECT_EQ (e.piluleComp->texte, "OFF");
    EXPECT_TRUE (e.piluleZeroLatence->actif);
    EXPECT_FALSE (e.pilulePhaseLineaire->actif);
    EXPECT_EQ (e.choixInstrument.getText(), "Instrument : Auto");
}

// Fixed pixel layout of a 1040 by 776 editor. Band pills step 88 pixels (82 wide plus a 6-pixel
// gap: 35, 123, 211, 299) in two rows 38 apart; compressor knobs step 96 pixels from 196.
TEST_F (EditeurEssai, bornesDesEnfants)
{
    auto& e = *editeur;
    struct Cas
    {
        juce::Component* enfant;
        juce::Rectangle<int> bornes;
    };
    const Cas cas[] = {
        { e.ecran.get(), { 16, 56, 1008, 352 } },
        { e.pilulePhaseLineaire.get(), { 902, 15, 120, 30 } },
        { e.piluleZeroLatence.get(), { 772, 15, 120, 30 } },
        { e.boutonAuto.get(), { 602, 15, 152, 30 } },
        { &e.choixInstrument, { 402, 15, 186, 30 } },
        { e.boutonVolume.get(), { 889, 416, 120, 122 } },
        { e.boutonPan.get(), { 889, 544, 120, 122 } },
        { e.pilulesBandes[0].get(), { 35, 430, 82, 30 } },
        { e.pilulesBandes[1].get(), { 123, 430, 82, 30 } },
        { e.pilulesBandes[2].get(), { 211, 430, 82, 30 } },
        { e.pilulesBandes[3].get(), { 299, 430, 82, 30 } },
        { e.pilulesBandes[4].get(), { 35, 468, 82, 30 } },
        { e.pilulesBandes[5].get(), { 123, 468, 82, 30 } },
        { e.pilulesBandes[6].get(), { 211, 468, 82, 30 } },
        { e.boutonFreq.get(), { 392, 430, 92, 122 } },
        { e.boutonGain.get(), { 484, 430, 92, 122 } },
        { e.boutonQ.get(), { 576, 430, 92, 122 } },
        { e.pilulePente.get(), { 570, 476, 104, 30 } },
        { e.piluleDynamique.get(), { 673, 477, 62, 28 } },
        { e.boutonSeuil.get(), { 740, 430, 92, 122 } },
        { e.piluleComp.get(), { 118, 586, 64, 28 } },
        { e.vuReduction.get(), { 782, 586, 66, 122 } },
        { e.boutonCompSeuil.get(), { 196, 586, 96, 122 } },
        { e.boutonCompRatio.get(), { 292, 586, 96, 122 } },
        { e.boutonCompAttaque.get(), { 388, 586, 96, 122 } },
        { e.boutonCompRelache.get(), { 484, 586, 96, 122 } },
        { e.boutonCompGain.get(), { 580, 586, 96, 122 } },
        { e.boutonCompMix.get(), { 676, 586, 96, 122 } },
    };
    for (const auto& c : cas)
        EXPECT_EQ (c.enfant->getBounds(), c.bornes) << c.enfant->getBounds().toString();
    // The zones are the panel rectangles behind the groups of controls, checked separately from
    // the children.
    EXPECT_EQ (e.zoneEntete, juce::Rectangle<int> (16, 10, 1008, 40));
    EXPECT_EQ (e.zoneBandes, juce::Rectangle<int> (16, 418, 848, 146));
    EXPECT_EQ (e.zoneComp, juce::Rectangle<int> (16, 574, 848, 146));
    EXPECT_EQ (e.zoneSortie, juce::Rectangle<int> (874, 418, 150, 302));
    EXPECT_EQ (e.zoneDynamique, juce::Rectangle<int> (668, 430, 72, 122));
}

// Children must be added in this exact order, since the index into getChildComponent is compared
// row by row.
TEST_F (EditeurEssai, enfantsDansLOrdreDeCreation)
{
    auto& e = *editeur;
    struct Cas
    {
        juce::Component* enfant;
        const char* legende;   // caption of a knob or pill
        const char* debutAide; // how its tooltip starts
        const char* parametre; // bound parameter of a knob
    };
    const Cas cas[] = {
        { e.ecran.get(), nullptr, nullptr, nullptr },
        { e.boutonFreq.get(), "FREQ", nullptr, ids::cloche1Freq },
        { e.boutonGain.get(), "GAIN", nullptr, ids::cloche1Gain },
        { e.boutonQ.get(), "Q", nullptr, ids::cloche1Q },
        { e.boutonVolume.get(), "VOLUME", "Volume : le niveau de sortie", ids::volume },
        { e.boutonPan.get(), "PAN", "Pan : la place de la piste", ids::pan },
        { e.pilulesBandes[0].get(), "Low Cut", "Low Cut : coupe le grave", nullptr },
        { e.pilulesBandes[1].get(), "Low Shelf", "Low Shelf : monte", nullptr },
        { e.pilulesBandes[2].get(), "Bell 1", "Bell : monte ou creuse", nullptr },
        { e.pilulesBandes[3].get(), "Bell 2", "Bell : monte ou creuse", nullptr },
        { e.pilulesBandes[4].get(), "Bell 3", "Bell : monte ou creuse", nullptr },
        { e.pilulesBandes[5].get(), "High Shelf", "High Shelf : monte", nullptr },
        { e.pilulesBandes[6].get(), "High Cut", "High Cut : coupe l'aigu", nullptr },
        { e.pilulePente.get(), "12 dB/oct", "La pente du filtre", nullptr },
        { e.piluleDynamique.get(), "OFF", "Dynamic : la cloche", nullptr },
        { e.boutonSeuil.get(), "THRESHOLD", "Threshold : le niveau de la zone de la cloche", ids::cloche1Seuil },
        { e.boutonAuto.get(), nullptr, "Auto : lance la lecture", nullptr },
        { &e.choixInstrument, nullptr, "Instrument : dis à Vexalune", nullptr },
        { e.piluleZeroLatence.get(), "Zero Latency", "Zero Latency : comme", nullptr },
        { e.pilulePhaseLineaire.get(), "Linear Phase", "Linear Phase : la même courbe", nullptr },
        { e.piluleComp.get(), "OFF", "Comp On / Off", nullptr },
        { e.boutonCompSeuil.get(), "THRESHOLD", "Threshold : le niveau à partir duquel le compresseur",
          ids::compSeuil },
        { e.boutonCompRatio.get(), "RATIO", "Ratio : la force", ids::compRatio },
        { e.boutonCompAttaque.get(), "ATTACK", "Attack : la vitesse", ids::compAttaque },
        { e.boutonCompRelache.get(), "RELEASE", "Release : le temps", ids::compRelache },
        { e.boutonCompGain.get(), "MAKE-UP", "Make-Up : remonte", ids::compGain },
        { e.boutonCompMix.get(), "MIX", "Mix : le mélange", ids::compMix },
        { e.vuReduction.get(), nullptr, "GR : de combien", nullptr },
    };
    // The tooltip window, always on top, stays above the children made after it.
    ASSERT_EQ (e.getNumChildComponents(), (int) std::size (cas) + 1);
    // The tooltip window is the last child, one more than the table.
    EXPECT_EQ (e.getChildComponent ((int) std::size (cas)), &e.infobulles);
    for (size_t i = 0; i < std::size (cas); ++i)
    {
        const auto& c = cas[i];
        EXPECT_EQ (e.getChildComponent ((int) i), c.enfant) << i;
        // Every child must take a tooltip; the assertion stops the test on the first that does
        // not.
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (c.enfant);
        ASSERT_NE (client, nullptr);
        // Only a prefix is compared, so the tooltip text may go on past it.
        if (c.debutAide != nullptr)
        {
            EXPECT_TRUE (client->getTooltip().startsWith (juce::String::fromUTF8 (c.debutAide))) << i;
        }
        // Captions are checked only on knobs and pills; for a knob the bound parameter id is
        // checked too, null where none is bound.
        if (auto* bouton = dynamic_cast<VexaluneEditor::Bouton*> (c.enfant))
        {
            EXPECT_EQ (bouton->legende, c.legende);
            EXPECT_STREQ (bouton->idParametre, c.parametre);
        }
        if (auto* pilule = dynamic_cast<VexaluneEditor::Pilule*> (c.enfant))
        {
            EXPECT_EQ (pilule->texte, c.legende);
        }
    }
    EXPECT_EQ (e.boutonAuto->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

// Clicking each band pill in turn must select that band in the editor and on the screen, light
// only that pill, and re-bind or hide the knobs according to the band's kind.
TEST_F (EditeurEssai, tableDesBandes)
{
    auto& e = *editeur;
    struct Cas
    {
        const char *freq, *gain, *q, *seuil;
        bool pente, dynamique;
    };
    // Cuts have only a frequency and a slope pill; shelves add gain; bells add Q, a dynamic switch
    // and a threshold.
    const Cas cas[] = {
        { ids::coupeBas, nullptr, nullptr, nullptr, true, false },
        { ids::graveFreq, ids::graveGain, nullptr, nullptr, false, false },
        { ids::cloche1Freq, ids::cloche1Gain, ids::cloche1Q, ids::cloche1Seuil, false, true },
        { ids::cloche2Freq, ids::cloche2Gain, ids::cloche2Q, ids::cloche2Seuil, false, true },
        { ids::cloche3Freq, ids::cloche3Gain, ids::cloche3Q, ids::cloche3Seuil, false, true },
        { ids::aiguFreq, ids::aiguGain, nullptr, nullptr, false, false },
        { ids::coupeHaut, nullptr, nullptr, nullptr, true, false },
    };
    for (int k = 0; k < 7; ++k)
    {
        const auto& c = cas[k];
        cliquer (*e.pilulesBandes[(size_t) k]);
        EXPECT_EQ (e.bandeChoisie, k);
        EXPECT_EQ (e.ecran->bandeChoisie, k);
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ (e.pilulesBandes[(size_t) j]->actif, j == k) << k;
        EXPECT_STREQ (e.boutonFreq->idParametre, c.freq) << k;
        EXPECT_STREQ (e.boutonGain->idParametre, c.gain) << k;
        EXPECT_STREQ (e.boutonQ->idParametre, c.q) << k;
        EXPECT_STREQ (e.boutonSeuil->idParametre, c.seuil) << k;
        EXPECT_TRUE (e.boutonFreq->isVisible());
        EXPECT_EQ (e.boutonGain->isVisible(), c.gain != nullptr) << k;
        EXPECT_EQ (e.boutonQ->isVisible(), c.q != nullptr) << k;
        EXPECT_EQ (e.pilulePente->isVisible(), c.pente) << k;
        EXPECT_EQ (e.piluleDynamique->isVisible(), c.dynamique) << k;
        EXPECT_EQ (e.boutonSeuil->isVisible(), c.dynamique) << k;
        // etatDynamique is -1 for bands with no dynamic switch and 0 for a bell whose switch is
        // off.
        EXPECT_EQ (e.etatDynamique, c.dynamique ? 0 : -1) << k;
    }

    // Bounds are clamped; a handle picked on the screen selects its band.
    e.choisirBande (-3);
    EXPECT_EQ (e.bandeChoisie, 0);
    e.choisirBande (9);
    EXPECT_EQ (e.bandeChoisie, 6);
    // The screen's band callback is wired to the same selection, so picking band 4 on the screen
    // binds the gain knob to Bell 3.
    e.ecran->onChoixBande (4);
    EXPECT_EQ (e.bandeChoisie, 4);
    EXPECT_STREQ (e.boutonGain->idParametre, ids::cloche3Gain);
}

// The slope pill on the High Cut toggles penteHaut between 0 and 1, and its text follows the
// value.
TEST_F (EditeurEssai, piluleDePente)
{
    auto& e = *editeur;
    essai::EcouteHote hote (processeur);
    e.choisirBande (6);
    EXPECT_EQ (e.pilulePente->texte, "12 dB/oct");
    cliquer (*e.pilulePente);
    // getValue reads the normalised value, 1.0 here, while brut reads the plain value; for this
    // parameter both read 1 at "24 dB/oct".
    EXPECT_FLOAT_EQ (processeur.apvts.getParameter (ids::penteHaut)->getValue(), 1.0f);
    EXPECT_EQ (e.pilulePente->texte, "24 dB/oct");
    cliquer (*e.pilulePente);
    EXPECT_FLOAT_EQ (brut (ids::penteHaut), 0.0f);
    EXPECT_EQ (e.pilulePente->texte, "12 dB/oct");
    // Each click is wrapped in its own begin and end gesture.
    EXPECT_EQ (hote.gestes, Gestes ({ "+penteHaut", "-penteHaut", "+penteHaut", "-penteHaut" }));

    // A host change shows at the next tick.
    regler (ids::penteHaut, 1.0f);
    // Without this tick the pill would still read "12 dB/oct": host-side changes are picked up
    // only by the timer.
    ticks (1);
    EXPECT_EQ (e.pilulePente->texte, "24 dB/oct");
}

// The two processing-mode pills act as radio buttons over the phase parameter: 1 for Linear Phase,
// 0 for Zero Latency.
TEST_F (EditeurEssai, modesDeTraitement)
{
    auto& e = *editeur;
    essai::EcouteHote hote (processeur);
    cliquer (*e.pilulePhaseLineaire);
    EXPECT_FLOAT_EQ (brut (ids::phase), 1.0f);
    EXPECT_TRUE (e.pilulePhaseLineaire->actif);
    EXPECT_FALSE (e.piluleZeroLatence->actif);

    // Clicking the active mode sets it again, without toggling.
    cliquer (*e.pilulePhaseLineaire);
    EXPECT_FLOAT_EQ (brut (ids::phase), 1.0f);
    EXPECT_TRUE (e.pilulePhaseLineaire->actif);
    EXPECT_FALSE (e.piluleZeroLatence->actif);
    // Re-clicking the active mode still sends a full gesture pair while leaving the value at 1.
    EXPECT_EQ (hote.gestes, Gestes ({ "+phase", "-phase", "+phase", "-phase" }));

    cliquer (*e.piluleZeroLatence);
    EXPECT_FLOAT_EQ (brut (ids::phase), 0.0f);
    EXPECT_TRUE (e.piluleZeroLatence->actif);
    EXPECT_FALSE (e.pilulePhaseLineaire->actif);

    // From the host: the timer brings the pills in line.
    regler (ids::phase, 1.0f);
    ticks (1);
    EXPECT_TRUE (e.pilulePhaseLineaire->actif);
    EXPECT_FALSE (e.piluleZeroLatence->actif);
}

// The dynamic pill writes the selected bell's own Dyn parameter, so switching bells changes what
// the pill shows.
TEST_F (EditeurEssai, piluleDynamique)
{
    auto& e = *editeur;
    essai::EcouteHote hote (processeur);
    e.choisirBande (3);
    cliquer (*e.piluleDynamique);
    EXPECT_FLOAT_EQ (brut (ids::cloche2Dyn), 1.0f);
    EXPECT_EQ (e.etatDynamique, 1);
    EXPECT_TRUE (e.piluleDynamique->actif);
    EXPECT_EQ (e.piluleDynamique->texte, "ON");
    // With the switch on, the threshold knob is no longer dimmed.
    EXPECT_NEAR (e.boutonSeuil->getAlpha(), 1.0f, 0.005f);

    // Another bell shows its own switch.
    e.choisirBande (2);
    EXPECT_EQ (e.etatDynamique, 0);
    EXPECT_EQ (e.piluleDynamique->texte, "OFF");
    EXPECT_NEAR (e.boutonSeuil->getAlpha(), 0.35f, 0.005f);
    e.choisirBande (3);
    cliquer (*e.piluleDynamique);
    EXPECT_FLOAT_EQ (brut (ids::cloche2Dyn), 0.0f);
    EXPECT_FALSE (e.piluleDynamique->actif);
    EXPECT_EQ (hote.gestes, Gestes ({ "+cloche2Dyn", "-cloche2Dyn", "+cloche2Dyn", "-cloche2Dyn" }));
}

// prochaineReduction is one meter step from the shown value towards the compressor's reading.
TEST (VuReduction, ballistiqueDuVu)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Cas
    {
        float ancienne, cible, attendue;
    };
    // From these cases: a rise is shown at once, a fall is at most 0.4 dB per step (6 to 0 gives
    // 5.6, but 6 to 5.9 lands on 5.9, and 0.3 to 0 lands on 0), the display is capped at 60 dB,
    // and a NaN, infinite or negative target is treated as a fall towards 0 (10 with NaN gives
    // 9.6).
    const Cas cas[] = {
        { 0.0f, 6.0f, 6.0f },   { 6.0f, 0.0f, 5.6f },    { 6.0f, 5.9f, 5.9f }, { 0.3f, 0.0f, 0.0f },
        { 0.0f, 75.0f, 60.0f }, { 10.0f, nan, 9.6f },    { 0.0f, nan, 0.0f },  { 0.0f, inf, 0.0f },
        { 0.0f, -3.0f, 0.0f },  { 60.0f, 75.0f, 60.0f },
    };
    for (const auto& c : cas)
        EXPECT_FLOAT_EQ (vexalune::prochaineReduction (c.ancienne, c.cible), c.attendue)
            << c.ancienne << " " << c.cible;
}

// Turning the compressor on and off, and how the meter follows its reading through majComp and the
// ticks.
TEST_F (EditeurEssai, compresseurEtVu)
{
    auto& e = *editeur;
    essai::EcouteHote hote (processeur);
    cliquer (*e.piluleComp);
    EXPECT_FLOAT_EQ (brut (ids::compActif), 1.0f);
    EXPECT_EQ (e.etatComp, 1);
    EXPECT_EQ (e.piluleComp->texte, "ON");
    EXPECT_TRUE (e.piluleComp->actif);
    EXPECT_EQ (hote.gestes, Gestes ({ "+compActif", "-compActif" }));

    // A loud block through the compressor: the meter shows the reduction at once.
    regler (ids::compSeuil, -40.0f);
    regler (ids::compRatio, 20.0f);
    // The processor must be prepared before processBlock; forty 512-sample blocks of the loud sine
    // drive the gain reduction well up.
    processeur.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> bloc (2, 512);
    juce::MidiBuffer midi;
    for (int n = 0; n < 40; ++n)
    {
        sinusFort (bloc, n);
        processeur.processBlock (bloc, midi);
    }
    const float reduction = processeur.compresseur.lireReduction();
    // Stops here if the compressor did not reduce by over 3 dB, since the fall checks below rely
    // on it.
    ASSERT_GT (reduction, 3.0f);
    e.majComp();
    // majComp copies the reading straight to the meter, capped at 60 dB.
    EXPECT_FLOAT_EQ (e.vuReduction->reductionDb, std::min (reduction, 60.0f));

    // Off: dimmed controls, and the meter falls 0.4 dB per tick to 0.
    cliquer (*e.piluleComp);
    EXPECT_EQ (e.etatComp, 0);
    EXPECT_EQ (e.piluleComp->texte, "OFF");
    for (auto* b : { e.boutonCompSeuil.get(), e.boutonCompRatio.get(), e.boutonCompAttaque.get(),
                     e.boutonCompRelache.get(), e.boutonCompGain.get(), e.boutonCompMix.get() })
        EXPECT_NEAR (b->getAlpha(), 0.35f, 0.005f);
    EXPECT_NEAR (e.vuReduction->getAlpha(), 0.35f, 0.005f);
    const float apresClic = e.vuReduction->reductionDb;
    // The click that turns the compressor off already moves the meter one 0.4 dB step down.
    EXPECT_NEAR (apresClic, reduction - 0.4f, 1.0e-4f);
    ticks (3);
    // Three more ticks make four steps: 1.6 dB below the reading.
    EXPECT_NEAR (e.vuReduction->reductionDb, reduction - 1.6f, 1.0e-3f);
    // ceil(reduction / 0.4) further ticks are enough to reach 0 from where it stands, and it must
    // land exactly on 0; with a 5 dB reading that is 13 ticks.
    ticks ((int) std::ceil (reduction / 0.4f));
    EXPECT_EQ (e.vuReduction->reductionDb, 0.0f);

    // On again while blocks come: the current reduction shows at once.
    cliquer (*e.piluleComp);
    processeur.processBlock (bloc, midi);
    ticks (1);
    // The compressor, on again, has processed a block, so there is a reading for the meter to
    // show.
    EXPECT_GT (processeur.compresseur.lireReduction(), 0.0f);
    // One tick after turning on, the meter shows the current reading directly rather than climbing
    // from where it stood.
    EXPECT_FLOAT_EQ (e.vuReduction->reductionDb, processeur.compresseur.lireReduction());
    EXPECT_NEAR (e.boutonCompMix->getAlpha(), 1.0f, 0.005f);
    processeur.releaseResources();
}

// The editor keeps its own hold count per tick: with no new blocks, the reading stays frozen at
// the last block's value.
TEST_F (EditeurEssai, leVuRetombeQuandLesBlocsSArretent)
{
    // The compressor's reading is that of the last block: when the host stops calling the processor the
    // meter holds about 300 ms (9 ticks), then falls 0.4 dB per tick to 0.
    auto& e = *editeur;
    regler (ids::compActif, 1.0f);
    regler (ids::compSeuil, -40.0f);
    regler (ids::compRatio, 20.0f);
    processeur.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> bloc (2, 512);
    juce::MidiBuffer midi;
    for (int n = 0; n < 60; ++n)
    {
        sinusFort (bloc, n);
        processeur.processBlock (bloc, midi);
        // A 512-sample block at 48 kHz lasts about 10.7 ms, so one tick every three blocks matches
        // the 33 ms timer.
        if (n % 3 == 2)
            ticks (1);
    }
    const float tenue = e.vuReduction->reductionDb;
    ASSERT_GT (tenue, 3.0f);
    // While blocks keep coming, the meter tracks the compressor's reading exactly.
    ASSERT_EQ (tenue, processeur.compresseur.lireReduction());

    // Eight ticks of holding leave the value unchanged; the ninth starts the 0.4 dB fall.
    ticks (8);
    EXPECT_EQ (e.vuReduction->reductionDb, tenue);
    ticks (1);
    EXPECT_NEAR (e.vuReduction->reductionDb, tenue - 0.4f, 1.0e-4f);
    ticks ((int) std::ceil (tenue / 0.4f));
    EXPECT_EQ (e.vuReduction->reductionDb, 0.0f);
    processeur.releaseResources();
}

// The menu's item ids run from 1 to 13 while the instrument parameter runs from 0 to 12, so id =
// value + 1 both ways.
TEST_F (EditeurEssai, choixDInstrumentDansLesDeuxSens)
{
    auto& e = *editeur;
    EXPECT_EQ (e.choixInstrument.getNumItems(), 13);
    EXPECT_EQ (e.choixInstrument.getItemText (0), "Instrument : Auto");
    EXPECT_EQ (e.choixInstrument.getItemText (1), "Kick");
    EXPECT_EQ (e.choixInstrument.getItemText (12), "Ne pas toucher");
    EXPECT_EQ (e.choixInstrument.getItemId (12), 13);

    // A host-side change shows in the menu without a tick.
    regler (ids::instrument, 12.0f);
    EXPECT_EQ (e.choixInstrument.getText(), "Ne pas toucher");
    regler (ids::instrument, 0.0f);
    EXPECT_EQ (e.choixInstrument.getText(), "Instrument : Auto");

    essai::EcouteHote hote (processeur);
    // Selecting id 6 from the menu writes 5 inside one gesture.
    e.choixInstrument.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (brut (ids::instrument), 5.0f);
    EXPECT_EQ (hote.gestes, Gestes ({ "+instrument", "-instrument" }));
}

// The theme reaches the editor both by notification and by polling; onChangement is wrapped to
// count how often the change is applied.
TEST_F (EditeurEssai, themeAppliqueUneFoisParBascule)
{
    auto& e = *editeur;
    EXPECT_EQ (vexalune::palette, &vexalune::paletteSombre);
    int appels = 0;
    auto applique = e.suivi.onChangement;
    e.suivi.onChangement = [&] (bool sombre)
    {
        ++appels;
        applique (sombre);
    };

    // The notification first, then the poll: one call.
    theme.regler (false);
    e.suivi.darkModeSettingChanged();
    ticks (60);
    EXPECT_EQ (appels, 1);
    EXPECT_EQ (vexalune::palette, &vexalune::paletteClaire);
    // Light mode puts the light look on the menu and a dedicated look on the tooltip window.
    EXPECT_EQ (&e.choixInstrument.getLookAndFeel(), &e.lookClair);
    EXPECT_EQ (&e.infobulles.getLookAndFeel(), &e.lookInfobulles);

    // No notification at all: the poll sees the change within 30 ticks, once.
    theme.regler (true);
    ticks (29);
    EXPECT_EQ (appels, 1);
    ticks (1);
    EXPECT_EQ (appels, 2);
    e.suivi.darkModeSettingChanged();
    ticks (60);
    EXPECT_EQ (appels, 2);
    EXPECT_EQ (vexalune::palette, &vexalune::paletteSombre);
    EXPECT_EQ (&e.choixInstrument.getLookAndFeel(), &e.lookSombre);
    // In dark mode the tooltip window stops using the dedicated look.
    EXPECT_NE (&e.infobulles.getLookAndFeel(), &e.lookInfobulles);
}

// The theme in force when the editor opens decides the palette and looks, whatever the previous
// editor left behind.
TEST_F (EditeurEssai, lookALOuvertureSelonLeTheme)
{
    using vexalune::CouleurPalette;
    const auto& clair = vexalune::paletteClaire;
    theme.regler (false);
    ouvrir();
    auto& e = *editeur;
    EXPECT_EQ (vexalune::palette, &clair);
    EXPECT_EQ (&e.choixInstrument.getLookAndFeel(), &e.lookClair);
    EXPECT_EQ (&e.infobulles.getLookAndFeel(), &e.lookInfobulles);
    // The tooltip look takes its background, text and outline from the light palette.
    EXPECT_EQ (e.lookInfobulles.findColour (juce::TooltipWindow::backgroundColourId), clair[CouleurPalette::panneau]);
    EXPECT_EQ (e.lookInfobulles.findColour (juce::TooltipWindow::textColourId), clair[CouleurPalette::textePrincipal]);
    EXPECT_EQ (e.lookInfobulles.findColour (juce::TooltipWindow::outlineColourId), clair[CouleurPalette::bordure]);

    // Dark at the next opening, whatever the last window left in force.
    theme.regler (true);
    ouvrir();
    EXPECT_EQ (vexalune::palette, &vexalune::paletteSombre);
    EXPECT_EQ (&editeur->choixInstrument.getLookAndFeel(), &editeur->lookSombre);
    EXPECT_NE (&editeur->infobulles.getLookAndFeel(), &editeur->lookInfobulles);
}

// Colour by colour, the dark and light looks of the instrument menu: mostly palette entries, with
// fixed orange highlights and white highlighted text in both.
TEST_F (EditeurEssai, couleursDesLooksDuChoix)
{
    using vexalune::CouleurPalette;
    auto& e = *editeur;
    const auto& s = vexalune::paletteSombre;
    const auto& c = vexalune::paletteClaire;
    struct Cas
    {
        int id;
        juce::Colour sombre, clair;
    };
    const Cas cas[] = {
        { juce::ComboBox::backgroundColourId, s[CouleurPalette::panneau], c[CouleurPalette::panneau] },
        { juce::ComboBox::outlineColourId, s[CouleurPalette::bordure], c[CouleurPalette::bordure] },
        { juce::ComboBox::textColourId, s[CouleurPalette::textePrincipal], c[CouleurPalette::textePrincipal] },
        { juce::ComboBox::arrowColourId, juce::Colour (0xfffb923c), c[CouleurPalette::accent] },
        { juce::ComboBox::focusedOutlineColourId, juce::Colour (0xfffb923c), c[CouleurPalette::accent] },
        { juce::PopupMenu::backgroundColourId, s[CouleurPalette::panneau], c[CouleurPalette::panneau] },
        { juce::PopupMenu::textColourId, s[CouleurPalette::textePrincipal], c[CouleurPalette::textePrincipal] },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffc2410c), juce::Colour (0xffc2410c) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white, juce::Colours::white },
    };
    for (const auto& k : cas)
    {
        EXPECT_EQ (e.lookSombre.findColour (k.id), k.sombre) << k.id;
        EXPECT_EQ (e.lookClair.findColour (k.id), k.clair) << k.id;
    }
    // A freshly built LookAndFeel_V4 gives the default, which the dark look keeps for the button
    // colour while the light look overrides it.
    const juce::LookAndFeel_V4 neuf;
    EXPECT_EQ (e.lookSombre.findColour (juce::ComboBox::buttonColourId),
               neuf.findColour (juce::ComboBox::buttonColourId));
    EXPECT_EQ (e.lookClair.findColour (juce::ComboBox::buttonColourId), c[CouleurPalette::panneau]);
    EXPECT_EQ (e.lookClair.findColour (juce::PopupMenu::headerTextColourId), c[CouleurPalette::texteDiscret]);
    EXPECT_EQ (e.lookClair.findColour (juce::ScrollBar::thumbColourId), c[CouleurPalette::bordure]);
}

// The auto-setting message is shared with the editor under a mutex, and the editor picks it up on
// a tick.
TEST_F (EditeurEssai, messageAutoRepeintEtOuverturesRepetees)
{
    {
        // The lock guards the write the way the processor side expects; the scope releases it
        // before the tick reads the message.
        const std::lock_guard<std::mutex> verrou (processeur.autoReglage.verrou);
        processeur.autoReglage.message = juce::String::fromUTF8 ("Auto arrêté.");
    }
    ticks (1);
    EXPECT_EQ (editeur->dernierMessage, juce::String::fromUTF8 ("Auto arrêté."));

    // Open and close again and again, the timer ticking in between.
    for (int i = 0; i < 5; ++i)
    {
        ouvrir();
        ticks (3);
        EXPECT_EQ (editeur->bandeChoisie, 2);
    }
}
