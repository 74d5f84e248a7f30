/*
 * Tests the Auto button on its own. First come the functions that turn the Auto state, the
 * captured sample count and the capture capacity into a label and a progress fraction. Then a
 * button is bound to a processor whose autoReglage state and counters the tests set directly,
 * before calling actualiser or taking a picture. Clicks go through the helper that drives the
 * mouse handlers. One test races a host thread calling prepareToPlay against the button reading
 * the published capacity.
 */
#include "editor/BoutonAuto.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using morvell::autoreglage::EtatAuto;
using vexalune::CouleurPalette;

juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

struct BoutonAutoEssai : ::testing::Test
{
    VexaluneProcessor processeur;
    VexaluneEditor::BoutonAuto bouton { processeur };
    static constexpr int capacite = 288000; // six seconds at 48 kHz

    BoutonAutoEssai() { bouton.setSize (152, 30); }

    // Sets the state and the capture count together, so that each step shows the button a
    // consistent pair. It leaves capacite alone, and tests set that separately.
    void etat (EtatAuto e, int captures = 0)
    {
        processeur.autoReglage.etat.store ((int) e);
        processeur.autoReglage.captures.store (captures);
    }
};
} // namespace

TEST (TexteAuto, regleDesTextes)
{
    constexpr int cap = 288000;
    struct Cas
    {
        int etat, captures, capacite;
        const char* texte;
    };
    // States are given as raw ints: 0, 4, 7 and -1 give AUTO, 3 offers the undo, 2 is computing
    // and 1 counts down. With a capacity of 288000, 1 capture shows 6 s, 48001 shows 5 s, and
    // 240001 or cap - 1 shows 1 s, so the seconds left are rounded up. Zero captures, even with
    // zero capacity, ask for playback, and reaching or passing the capacity already shows CALCUL….
    const Cas cas[] = {
        { 0, 0, cap, "AUTO" },
        { 4, 0, cap, "AUTO" },
        { 7, 0, cap, "AUTO" },
        { -1, 0, 0, "AUTO" },
        { 3, cap, cap, "ANNULER L'AUTO" },
        { 2, 100, cap, "CALCUL…" },
        { 1, 0, cap, "LANCE LA LECTURE…" },
        { 1, 1, cap, "ÉCOUTE… 6 s" },
        { 1, 48001, cap, "ÉCOUTE… 5 s" },
        { 1, 240001, cap, "ÉCOUTE… 1 s" },
        { 1, cap - 1, cap, "ÉCOUTE… 1 s" },
        { 1, cap, cap, "CALCUL…" },
        { 1, cap + 10, cap, "CALCUL…" },
        { 1, 0, 0, "LANCE LA LECTURE…" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (vexalune::texteAuto (c.etat, c.captures, c.capacite), utf8 (c.texte)) << c.etat << " " << c.captures;
    // Progress is captures over capacity: 144000 / 288000 = 0.5. A zero capacity gives 0 instead
    // of a division by zero.
    EXPECT_FLOAT_EQ (vexalune::progressionAuto (144000, cap), 0.5f);
    EXPECT_FLOAT_EQ (vexalune::progressionAuto (10, 0), 0.0f);
}

TEST_F (BoutonAutoEssai, sequenceDUneEcoute)
{
    processeur.autoReglage.capacite.store (capacite);
    bouton.actualiser();
    EXPECT_EQ (bouton.texte, "AUTO");
    EXPECT_FLOAT_EQ (bouton.derniereProgression, 0.0f);

    std::vector<juce::String> vus;
    // Records a label only when it changes, so the expected list holds distinct labels in order,
    // not one entry per step.
    auto noter = [&]
    {
        bouton.actualiser();
        if (vus.empty() || vus.back() != bouton.texte)
            vus.push_back (bouton.texte);
    };
    etat (EtatAuto::ecoute, 0);
    noter();
    EXPECT_EQ (bouton.dernierEtat, (int) EtatAuto::ecoute);
    // Steps of 4800 from 1200 cross every whole-second boundary of the 288000-sample capacity, so
    // each countdown value from 6 s to 1 s appears; progress is checked at each step as captures
    // divided by capacity.
    for (int captures = 1200; captures <= capacite; captures += 4800)
    {
        etat (EtatAuto::ecoute, captures);
        noter();
        EXPECT_FLOAT_EQ (bouton.derniereProgression, (float) captures / (float) capacite);
    }
    // At full capacity the label is already CALCUL… while still listening, so the later calcul
    // state adds no new entry to the list.
    etat (EtatAuto::ecoute, capacite);
    noter();
    etat (EtatAuto::calcul, capacite);
    noter();
    etat (EtatAuto::applique, capacite);
    noter();
    etat (EtatAuto::repos, 0);
    noter();

    const std::vector<juce::String> attendus { utf8 ("LANCE LA LECTURE…"), utf8 ("ÉCOUTE… 6 s"),
                                               utf8 ("ÉCOUTE… 5 s"),       utf8 ("ÉCOUTE… 4 s"),
                                               utf8 ("ÉCOUTE… 3 s"),       utf8 ("ÉCOUTE… 2 s"),
                                               utf8 ("ÉCOUTE… 1 s"),       utf8 ("CALCUL…"),
                                               "ANNULER L'AUTO",           "AUTO" };
    EXPECT_EQ (vus, attendus);
}

TEST_F (BoutonAutoEssai, unClicPendantLeCalculNeChangeRien)
{
    processeur.autoReglage.capacite.store (capacite);
    // A click while computing leaves the state at calcul, though the click does bind autoReglage's
    // arbre to the processor's tree; a press released outside does not.
    etat (EtatAuto::calcul, capacite);
    essai::cliquer (bouton, { 76.0f, 15.0f });
    EXPECT_EQ (processeur.autoReglage.etat.load(), (int) EtatAuto::calcul);
    EXPECT_EQ (processeur.autoReglage.arbre, &processeur.apvts);
    EXPECT_EQ (bouton.texte, utf8 ("CALCUL…"));
}

TEST_F (BoutonAutoEssai, unAppuiRelacheDehorsNeFaitRien)
{
    etat (EtatAuto::calcul, 0);
    // The press is at the centre and the release 200 px to the right, outside the 152-px button,
    // so the click never fires. arbre stays null, and with actualiser never called the label is
    // still empty.
    essai::cliquer (bouton, { 76.0f, 15.0f }, { 200.0f, 15.0f });
    EXPECT_EQ (processeur.autoReglage.arbre, nullptr);
    EXPECT_TRUE (bouton.texte.isEmpty());
}

TEST_F (BoutonAutoEssai, remplissageSelonLEtatDansLesDeuxThemes)
{
    processeur.autoReglage.capacite.store (capacite);
    for (const auto& theme : essai::themes)
    {
        essai::PaletteEssai pal (*theme.palette);
        const auto& p = *theme.palette;
        const auto orange = juce::Colour (0xffea580c);

        // At rest, (114, 8) inside the body shows the panel fill and (76, 0) on the top edge shows
        // the accent. Hovering switches them to the hover fill and the bright accent, and the
        // label box must hold ink over the panel.
        etat (EtatAuto::repos);
        bouton.survol = false;
        auto image = essai::cliche (bouton);
        EXPECT_EQ (image.getPixelAt (114, 8), p[CouleurPalette::panneau]) << theme.nom;
        EXPECT_EQ (image.getPixelAt (76, 0), p[CouleurPalette::accent]) << theme.nom;
        EXPECT_TRUE (essai::encre (image, { 50, 6, 52, 18 }, p[CouleurPalette::panneau]));

        bouton.survol = true;
        image = essai::cliche (bouton);
        EXPECT_EQ (image.getPixelAt (114, 8), p[CouleurPalette::survol]) << theme.nom;
        EXPECT_EQ (image.getPixelAt (76, 0), p[CouleurPalette::accentVif]) << theme.nom;
        bouton.survol = false;

        // Half-way through the listening: the left half is tinted, with an orange strip along the bottom.
        etat (EtatAuto::ecoute, capacite / 2);
        image = essai::cliche (bouton);
        const auto teinte =
            essai::sur (p[CouleurPalette::panneau], vexalune::avecAlpha (p[CouleurPalette::accent], 0.22f));
        EXPECT_TRUE (essai::proche (image.getPixelAt (30, 8), teinte)) << theme.nom;
        EXPECT_EQ (image.getPixelAt (114, 8), p[CouleurPalette::panneau]) << theme.nom;
        EXPECT_EQ (image.getPixelAt (30, 27), orange) << theme.nom;
        EXPECT_EQ (image.getPixelAt (114, 27), p[CouleurPalette::panneau]) << theme.nom;
        EXPECT_EQ (image.getPixelAt (76, 0), p[CouleurPalette::accentVif]) << theme.nom;

        // Analysing: filled all along.
        etat (EtatAuto::calcul, capacite);
        image = essai::cliche (bouton);
        EXPECT_TRUE (essai::proche (image.getPixelAt (130, 8), teinte)) << theme.nom;
        EXPECT_EQ (image.getPixelAt (130, 27), orange) << theme.nom;

        // Applied: the orange gradient, whatever the theme.
        etat (EtatAuto::applique, capacite);
        image = essai::cliche (bouton);
        // The gradient runs from x = 0.5 to 151.5 across the 152-px width, so column 20 is
        // compared with its colour at 20 / 151; the label must still show ink against the
        // gradient's middle colour.
        const juce::ColourGradient degrade (orange, 0.5f, 0.0f, juce::Colour (0xff7c2d12), 151.5f, 0.0f, false);
        EXPECT_TRUE (essai::proche (image.getPixelAt (20, 8), degrade.getColourAtPosition (20.0 / 151.0)));
        EXPECT_TRUE (essai::encre (image, { 30, 6, 92, 18 }, degrade.getColourAtPosition (0.5), 60));
    }
}

// Twenty preparations alternating between 48 kHz and 44.1 kHz run on a second thread while the
// main thread keeps calling actualiser. The last one, i = 19, uses 44100 Hz, so the capacity ends
// at 264600 (six seconds at that rate), and 26460 captures give exactly 0.1.
TEST (CapaciteCapture, lueSansCourseAvecUnePreparation)
{
    // A host may prepare the processor on another thread while the window is open and the Auto listens: the
    // button reads the capacity that the preparation publishes, never the buffer it resizes.
    VexaluneProcessor processeur;
    VexaluneEditor::BoutonAuto bouton (processeur);
    processeur.autoReglage.etat.store ((int) EtatAuto::ecoute);
    std::atomic<bool> fin { false };
    std::thread hote (
        [&]
        {
            for (int i = 0; i < 20; ++i)
                processeur.prepareToPlay (i % 2 == 0 ? 48000.0 : 44100.0, 512);
            fin.store (true);
        });
    while (! fin.load())
        bouton.actualiser();
    hote.join();

    processeur.autoReglage.captures.store (26460);
    bouton.actualiser();
    EXPECT_EQ (processeur.autoReglage.capacite.load(), 264600);
    EXPECT_FLOAT_EQ (bouton.derniereProgression, 0.1f);
    processeur.releaseResources();
}
