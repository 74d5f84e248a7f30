#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

// Member side of the instance network: finds the leader on the loopback ports and talks to it.
namespace morvell::reseau
{
class Membre : public juce::Thread
{
public:
    Membre (const juce::String& plugin, const juce::String& role, const juce::String& version);
    ~Membre() override;

    void run() override;

    // Any thread: sends when connected, otherwise drops the message.
    void envoyer (const juce::var& message);
    // Any thread: stores the track name and sends "piste" when it changed.
    void definirPiste (const juce::String& nom);

    std::function<juce::var()> onParametres;
    std::function<void (const juce::String&, float)> onRegler;
    std::function<void (const juce::String&, float)> onReglerBrut;
    juce::String logiciel;
    const juce::String plugin, role, version;
    std::mutex verrou;
    juce::String piste;
    std::atomic<bool> relie { false };
};
} // namespace morvell::reseau
