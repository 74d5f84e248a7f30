#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The host's transport as the plug-in reads it: playing or stopped, or no position at all.
namespace hote
{
class TeteLecture : public juce::AudioPlayHead
{
public:
    // Audio thread: the position of the next block, in samples.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! presente.load())
            return {};
        const auto echantillons = position.load();
        const double secondes = frequence > 0.0 ? (double) echantillons / frequence : 0.0;
        PositionInfo p;
        p.setTimeInSamples (echantillons);
        p.setTimeInSeconds (secondes);
        p.setBpm (120.0);
        p.setTimeSignature (TimeSignature { 4, 4 });
        p.setPpqPosition (secondes * 2.0);
        p.setIsPlaying (enLecture.load());
        return p;
    }

    // The transport moves on only while it plays.
    void avancer (int n)
    {
        if (enLecture.load())
            position.fetch_add (n);
    }

    std::atomic<bool> presente { true }, enLecture { true };
    std::atomic<juce::int64> position { 0 };
    double frequence = 48000.0;
};
} // namespace hote
