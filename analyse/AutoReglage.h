#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Automatic setting: captures a few seconds of the track and sets the EQ and compressor.
namespace morvell::autoreglage
{
struct Resultat
{
    std::vector<std::pair<juce::String, float>> valeurs;
    juce::String resume;
    juce::String erreur;
};

class Auto : public juce::Timer
{
public:
    Auto() = default;
    ~Auto() override;

    void timerCallback() override;

    std::function<Resultat (const juce::AudioBuffer<float>&, double)> analyse;
    // Guards message; prepareToPlay also holds it while it sizes the capture.
    std::mutex verrou;
    juce::AudioBuffer<float> capture;
    double frequence = 0.0;
    std::atomic<int32_t> captures { 0 };
    std::atomic<bool> enCapture { false };
};
} // namespace morvell::autoreglage
