#pragma once

#include "analyse/AutoReglage.h"
#include "analyse/BilanMesure.h"
#include "analyse/FilMesure.h"
#include "dsp/Compresseur.h"
#include "dsp/Egaliseur.h"
#include "dsp/PhaseLineaire.h"
#include "plugin/Reglages.h"
#include "reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The object the host creates for every instance; every subsystem reaches the others through it.
class VexaluneProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorValueTreeState::Listener,
                          private juce::Timer
{
public:
    VexaluneProcessor();
    ~VexaluneProcessor() override;

    const juce::String getName() const override { return "Vexalune"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Any thread, the audio thread included: only raises latenceAJour.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Message thread: the latency update after a "phase" change.
    void timerCallback() override;
    static constexpr int intervalleLatenceMs = 20;

    vexalune::ReglagesEQ lireReglagesEQ() const;
    vexalune::ReglagesComp lireReglagesComp() const;
    vexalune::BilanMesure lireMesures() const;

    // The automatic setting's analysis of a capture with this instance's instrument choice, EQ settings and
    // track name; the worker thread runs it.
    morvell::autoreglage::Resultat analyseAuto (const juce::AudioBuffer<float>& audio, double frequence);

    // Runs one engine (0 zero latency, 1 linear phase) over the first n samples of a buffer.
    void traiterMoteur (int mode, juce::AudioBuffer<float>& tampon, int canaux, int n,
                        const vexalune::ReglagesEQ& reglages);

    using AnneauMesure = vexalune::AnneauMesure;
    using FilMesure = vexalune::FilMesure;

    // What the measuring loop reads from this instance and where it publishes.
    FilMesure::Liens liensMesure();

    juce::AudioProcessorValueTreeState apvts;
    vexalune::Egaliseur egaliseur { false };
    vexalune::PhaseLineaire phaseLineaire;
    vexalune::Compresseur compresseur;
    morvell::reseau::Membre membre { "Vexalune", "plugin", "1.0.0" };
    // Relaxed atomics: the editor reads while the audio thread writes (plain moves on x86-64).
    std::array<std::atomic<float>, 8192> fifoSpectre {};
    // Samples written to fifoSpectre so far; the next one goes to slot compteSpectre % 8192. A count, not the
    // slot, so that a reader tells new audio even when a whole number of rings went by.
    std::atomic<std::int64_t> compteSpectre { 0 };
    std::atomic<float>* brutPhase = nullptr;
    std::atomic<float>* brutPan = nullptr;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> lissagePan;
    std::array<std::atomic<float>, 3> gainsDynamiques {};
    int modeCourant = -1;
    juce::AudioBuffer<float> tamponFondu;
    AnneauMesure anneauMesure;
    std::atomic<double> frequenceMesure { 0.0 };
    std::atomic<int> canauxMesure { 2 };
    std::atomic<int> compteurPreparation { 0 };
    mutable juce::SpinLock verrouBilan;
    vexalune::BilanMesure bilan;
    std::unique_ptr<FilMesure> filMesure;
    vexalune::ValeursBrutes valeursBrutes;
    // "phase" changed: the message thread's timer applies the latency rule.
    std::atomic<bool> latenceAJour { false };
    morvell::autoreglage::Auto autoReglage;

private:
    int canauxPrincipaux() const;
    void appliquerLatence();
    void relierReseau (morvell::reseau::Membre& m, juce::AudioProcessorValueTreeState& arbre);
    void ecrireAnneau (const juce::AudioBuffer<float>& tampon, int canaux, int n);
    void ecrireSpectre (const juce::AudioBuffer<float>& tampon, int canaux, int n);
    void appliquerPan (juce::AudioBuffer<float>& tampon, int canaux, int n);
    void capturer (const juce::AudioBuffer<float>& tampon, int n);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaluneProcessor)
};
