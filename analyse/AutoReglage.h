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
    ~Auto() override;

    void timerCallback() override;

    // The user's three operations; message thread.
    void lancer();
    void arreter();
    void restaurer();

    void appliquer (const std::vector<std::pair<juce::String, float>>& paires);
    void echouer (const juce::String& raison);
    void definirMessage (const juce::String& texte);

    std::function<Resultat (const juce::AudioBuffer<float>&, double)> analyse;
    // Guards message; prepareToPlay also holds it while it sizes the capture.
    std::mutex verrou;
    juce::AudioBuffer<float> capture;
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

private:
    // The worker's body.
    void calculer (double frequenceCopiee);
};
} // namespace morvell::autoreglage
