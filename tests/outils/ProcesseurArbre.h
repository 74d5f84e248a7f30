#pragma once

// A processor that does nothing but own a parameter tree built from a layout: for tests of code that
// works on any processor's parameters, with layouts the product does not have.
#include <juce_audio_processors/juce_audio_processors.h>

namespace essai
{
class ProcesseurArbre : public juce::AudioProcessor
{
public:
    explicit ProcesseurArbre (juce::AudioProcessorValueTreeState::ParameterLayout disposition,
                              const juce::Identifier& type = "ESSAI")
        : arbre (*this, nullptr, type, std::move (disposition))
    {
    }

    const juce::String getName() const override { return "Essai"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState arbre;
};
} // namespace essai
