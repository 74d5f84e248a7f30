#pragma once

#include "analyse/Resultat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Automatic setting, the front end: captures a few seconds of the track, analyses them on a worker thread,
// applies the result with host gestures and can put the previous values back.
namespace morvell::autoreglage
{
enum class EtatAuto : int32_t
{
    repos = 0,
    ecoute = 1,
    calcul = 2,
    applique = 3,
    echec = 4
};

class Auto : public juce::Timer
{
public:
    Auto() = default;
    // Stops the timer, then waits for a running analysis.
    ~Auto() override;

    // Every 100 ms while listening or computing; message thread.
    void timerCallback() override;

    // The user's three operations; message thread.
    void lancer();
    void arreter();
    void restaurer();

    // Message thread. Each known pair is one complete host gesture; unknown IDs are skipped.
    void appliquer (const std::vector<std::pair<juce::String, float>>& paires);
    void echouer (const juce::String& raison);
    void definirMessage (const juce::String& texte);

    std::function<Resultat (const juce::AudioBuffer<float>&, double)> analyse;
    // Guards message; prepareToPlay holds it while it sizes the capture, the timer while it copies it.
    // The audio thread never takes it.
    std::mutex verrou;
    // Written by the audio thread while enCapture is true: the samples first, then captures.
    juce::AudioBuffer<float> capture;
    // The capture's length, stored under verrou by whoever sizes it: what readers on other threads use
    // instead of the buffer itself.
    std::atomic<int32_t> capacite { 0 };
    // What the worker analyses; nothing else touches it while the state is calcul.
    juce::AudioBuffer<float> tampon;
    double frequence = 0.0;
    double debut = 0.0;
    std::atomic<int32_t> captures { 0 };
    std::atomic<bool> enCapture { false };
    std::atomic<bool> resultatPret { false };
    std::atomic<int32_t> etat { (int32_t) EtatAuto::repos };
    juce::AudioProcessorValueTreeState* arbre = nullptr;
    std::thread fil;
    Resultat resultat;
    std::vector<std::pair<juce::String, float>> avant;
    juce::String message;
    // When message was last set, on horloge; guarded by verrou with it.
    double instantMessage = 0.0;

    // Seams for tests: the clock (milliseconds) and the start of the worker thread. A start that throws
    // (std::system_error when the system has no thread to give) fails the attempt.
    std::function<double()> horloge { [] { return juce::Time::getMillisecondCounterHiRes(); } };
    std::function<std::thread (std::function<void()>)> demarrerFil { [] (std::function<void()> corps)
                                                                     { return std::thread (std::move (corps)); } };

private:
    void finirEcoute();
    void finirCalcul();
    // The worker's body.
    void calculer (double frequenceCopiee);
};
} // namespace morvell::autoreglage
