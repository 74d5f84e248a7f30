#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The host tool on the built bundle, in a child process whose output goes to a file that a test can read
// while it runs.
namespace essai
{
class HoteEnFond
{
public:
    // The arguments follow the tool's and the bundle's paths.
    explicit HoteEnFond (const juce::StringArray& arguments);
    // Kills the tool if it still runs.
    ~HoteEnFond();

    juce::String texte() const { return sortie.loadFileAsString(); }
    bool enCours() const { return processus.isRunning(); }
    // The exit code once it has ended.
    juce::uint32 codeSortie() { return processus.getExitCode(); }

private:
    juce::ChildProcess processus;
    juce::File sortie;
};

// Runs the message loop until the condition holds or the deadline passes.
bool attendre (std::function<bool()> condition, double ms);
} // namespace essai
