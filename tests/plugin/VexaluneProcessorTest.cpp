/*
 * Tests the Vexalune processor through both its public interface and its internal members. The
 * areas covered are its identity, the bus layouts it accepts, the latency it announces for each
 * sample rate and phase setting, the buffers sized in prepareToPlay, when a running capture
 * survives a second preparation, and the text formatters on non-finite values. Latency tests write
 * the phase parameter and then call timerCallback directly, so the update is applied without a
 * running timer.
 */
#include "plugin/VexaluneProcessor.h"
#include "outils/Parametres.h"
#include "plugin/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using essai::reglerPhase;

namespace
{
using Set = juce::AudioChannelSet;

// Counts only the notifications whose details flag a latency change, so a test can see how often
// the host would be told.
struct EcouteLatence : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        if (d.latencyChanged)
            ++changements;
    }
    int changements = 0;
};

// With avecEntree false the input list stays empty, which models a missing input bus rather than a
// disabled one.
juce::AudioProcessor::BusesLayout disposition (Set entree, Set sortie, bool avecEntree = true)
{
    juce::AudioProcessor::BusesLayout l;
    if (avecEntree)
        l.inputBuses.add (entree);
    l.outputBuses.add (sortie);
    return l;
}
} // namespace

TEST (Processeur, identiteEtProgrammes)
{
    VexaluneProcessor p;
    EXPECT_EQ (p.getName(), "Vexalune");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    // The test expects program 0 to stay current after an out-of-range index.
    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Entree");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Sortie");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (Processeur, dispositionsDeBus)
{
    VexaluneProcessor p;
    struct Cas
    {
        juce::AudioProcessor::BusesLayout l;
        bool accepte;
        const char* nom;
    };
    // Only matching mono or stereo pairs are accepted; mixed widths, a disabled or absent input,
    // and 5.1 are refused.
    const Cas cas[] = {
        { disposition (Set::mono(), Set::mono()), true, "mono vers mono" },
        { disposition (Set::stereo(), Set::stereo()), true, "stereo vers stereo" },
        { disposition (Set::mono(), Set::stereo()), false, "mono vers stereo" },
        { disposition (Set::stereo(), Set::mono()), false, "stereo vers mono" },
        { disposition (Set::disabled(), Set::stereo()), false, "entree desactivee" },
        { disposition (Set::stereo(), Set::stereo(), false), false, "sans bus d'entree" },
        { disposition (Set::create5point1(), Set::create5point1()), false, "5.1 vers 5.1" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (p.isBusesLayoutSupported (c.l), c.accepte) << c.nom;
}

TEST (Processeur, latenceSelonLaFrequence)
{
    struct Cas
    {
        double fs;
        int latence;
    };
    // Latency doubles with each doubling of the rate band: 44.1 and 48 kHz give 8192 samples, 88.2
    // and 96 kHz give 16384, and 192 kHz gives 32768.
    const Cas cas[] = {
        { 44100.0, 8192 }, { 48000.0, 8192 }, { 88200.0, 16384 }, { 96000.0, 16384 }, { 192000.0, 32768 }
    };
    for (const auto& c : cas)
    {
        VexaluneProcessor p;
        // The phase is set before preparation, so prepareToPlay alone yields the latency; going
        // back to 0 needs a timerCallback to drop it.
        reglerPhase (p, 1);
        p.prepareToPlay (c.fs, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latence) << c.fs;
        reglerPhase (p, 0);
        p.timerCallback();
        EXPECT_EQ (p.getLatencySamples(), 0) << c.fs;
    }
}

TEST (Processeur, phaseStrictementAuDessusDeUnDemi)
{
    VexaluneProcessor p;
    p.prepareToPlay (48000.0, 512);
    // The raw parameter is written directly, so latenceAJour is raised by hand before each
    // timerCallback; 0.5 keeps latency at 0 while 0.51 gives 8192, so the threshold is strictly
    // above one half.
    p.brutPhase->store (0.5f);
    p.latenceAJour.store (true);
    p.timerCallback();
    EXPECT_EQ (p.getLatencySamples(), 0);
    p.brutPhase->store (0.51f);
    p.latenceAJour.store (true);
    p.timerCallback();
    EXPECT_EQ (p.getLatencySamples(), 8192);
}

TEST (Processeur, plusieursChangementsRapidesUneSeuleMiseAJour)
{
    VexaluneProcessor p; // never prepared: the FIR length from construction applies
    EcouteLatence ecoute;
    p.addListener (&ecoute);
    reglerPhase (p, 1);
    reglerPhase (p, 0);
    reglerPhase (p, 1);
    // Three phase writes before any timer call produce no notification; the single timerCallback
    // then reports once.
    EXPECT_EQ (ecoute.changements, 0);
    p.timerCallback();
    EXPECT_EQ (ecoute.changements, 1);
    EXPECT_EQ (p.getLatencySamples(), 8192);
    p.latenceAJour.store (true);
    p.timerCallback(); // same latency: the host is not told again
    EXPECT_EQ (ecoute.changements, 1);
    p.removeListener (&ecoute);
}

TEST (Processeur, petitBlocAnnonceDonneTrenteDeux)
{
    VexaluneProcessor p;
    // A 16-sample announced block still gives tamponFondu 32 samples on each of its 2 channels.
    p.prepareToPlay (48000.0, 16);
    EXPECT_EQ (p.tamponFondu.getNumChannels(), 2);
    EXPECT_EQ (p.tamponFondu.getNumSamples(), 32);
    EXPECT_EQ (p.modeCourant, 0);
    EXPECT_EQ (p.compteurPreparation.load(), 1);
    EXPECT_EQ (p.frequenceMesure.load(), 48000.0);
}

TEST (Processeur, reglesDeRemiseAZeroDeLaCapture)
{
    struct Cas
    {
        double fs;
        bool garde;
        int longueur;
    };
    // Expected lengths are six seconds of samples rounded up: 48000.3 × 6 = 288001.8 becomes
    // 288002, which differs from 288000, so that capture is reset although it is under 0.5 Hz
    // away; 47999.9 × 6 = 287999.4 rounds to 288000 and is kept.
    const Cas cas[] = {
        { 48000.0, true, 288000 },  // same format: a running capture continues
        { 48000.7, false, 288005 }, // more than 0.5 Hz away
        { 48000.3, false, 288002 }, // under 0.5 Hz, but six seconds no longer fit the same length
        { 47999.9, true, 288000 },  // under 0.5 Hz, same length
    };
    for (const auto& c : cas)
    {
        VexaluneProcessor p;
        p.prepareToPlay (48000.0, 512);
        ASSERT_EQ (p.autoReglage.capture.getNumSamples(), 288000);
        ASSERT_EQ (p.autoReglage.capture.getNumChannels(), 2);
        p.autoReglage.enCapture = true;
        p.autoReglage.captures = 100;
        // A kept capture keeps enCapture and its count of 100; otherwise both go back to false and
        // 0, and capacite follows the new buffer length.
        p.prepareToPlay (c.fs, 512);
        EXPECT_EQ (p.autoReglage.enCapture.load(), c.garde) << c.fs;
        EXPECT_EQ (p.autoReglage.captures.load(), c.garde ? 100 : 0) << c.fs;
        EXPECT_EQ (p.autoReglage.capture.getNumSamples(), c.longueur) << c.fs;
        EXPECT_EQ (p.autoReglage.capacite.load(), c.longueur) << c.fs;
    }
}

TEST (Processeur, frequenceInutilisableSansTailleIndefinie)
{
    // Zero, negative, NaN and infinite rates each leave an empty capture, capacite 0, and no
    // capture running.
    for (double fs :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        VexaluneProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.autoReglage.enCapture = true;
        p.prepareToPlay (fs, 512);
        EXPECT_EQ (p.autoReglage.capture.getNumSamples(), 0) << fs;
        EXPECT_EQ (p.autoReglage.capacite.load(), 0) << fs;
        EXPECT_FALSE (p.autoReglage.enCapture.load()) << fs;

        // The pan then jumps without a ramp instead of using an undefined length.
        p.brutPan->store (100.0f);
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        juce::MidiBuffer midi;
        // A silent two-channel block is enough to apply the pan jump to 100.
        p.processBlock (b, midi);
        EXPECT_FALSE (p.lissagePan.isSmoothing()) << fs;
    }
}

TEST (Processeur, texteDefiniPourUneValeurNonNumerique)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each formatter must return defined text for NaN or infinity; a NaN pan reads "C" and an
    // infinite integer reads "0".
    EXPECT_EQ (vexalune::textePan (nan, 0), "C");
    EXPECT_EQ (vexalune::texteEntier (std::numeric_limits<float>::infinity(), 0), "0");
    EXPECT_TRUE (vexalune::texteFrequence (nan, 0).isNotEmpty());
    EXPECT_TRUE (vexalune::texteAttaque (nan, 0).isNotEmpty());
}

TEST (Processeur, editeurGeneriqueEnAttendant)
{
    VexaluneProcessor p;
    EXPECT_TRUE (p.hasEditor());
    // e is declared after p, so the editor is destroyed before the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> e (p.createEditor());
    EXPECT_NE (e, nullptr);
}
