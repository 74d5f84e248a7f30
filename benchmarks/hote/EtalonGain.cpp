// The yardstick for the host comparison: a plain gain with one parameter, built with the same JUCE
// wrapper and flags as the product. Its cost in a host is the wrapper's and the host's, nearly all of it.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class EtalonGain : public juce::AudioProcessor
{
public:
    EtalonGain()
        : AudioProcessor (BusesProperties()
                              .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain =
                          new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                         juce::NormalisableRange<float> (-24.0f, 24.0f, 0.01f), -0.1f,
                                                         juce::AudioParameterFloatAttributes().withLabel ("dB")));
    }

    const juce::String getName() const override { return "EtalonGain"; }
    void prepareToPlay (double, int) override { precedent = facteur(); }
    void releaseResources() override {}

    // Audio thread: a ramp over the block when the gain moved since the last one (JUCE applies a flat gain
    // when both ends match).
    void processBlock (juce::AudioBuffer<float>& tampon, juce::MidiBuffer&) override
    {
        const auto cible = facteur();
        tampon.applyGainRamp (0, tampon.getNumSamples(), precedent, cible);
        precedent = cible;
    }
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& dispositions) const override
    {
        const auto entree = dispositions.getMainInputChannelSet();
        return entree == dispositions.getMainOutputChannelSet()
               && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
    }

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

    void getStateInformation (juce::MemoryBlock& donnees) override
    {
        juce::MemoryOutputStream (donnees, false).writeFloat (gain->get());
    }

    void setStateInformation (const void* donnees, int taille) override
    {
        if (taille >= 4)
            *gain = juce::MemoryInputStream (donnees, static_cast<size_t> (taille), false).readFloat();
    }

private:
    float facteur() const { return juce::Decibels::decibelsToGain (gain->get()); }

    juce::AudioParameterFloat* gain = nullptr;
    float precedent = 1.0f;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EtalonGain();
}
