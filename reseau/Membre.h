#pragma once

#include "reseau/ConnexionReseau.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Member side of the instance network: finds the leader on the loopback ports and talks to it.
namespace morvell::reseau
{
// It knows nothing of the processor: whoever owns it installs the three callbacks, then starts the
// thread. Tests drive one directly against a Chef.
class Membre : public juce::Thread
{
public:
    class Connexion;

    Membre (const juce::String& plugin, const juce::String& role, const juce::String& version);
    ~Membre() override;

    // Thread "Reseau Morvell": connects, announces, reports the parameter list every 250 ms.
    void run() override;

    // Any thread: sends when connected, otherwise drops the message. Holds verrou for at most about
    // one second (a send that the leader does not take drops the connection).
    void envoyer (const juce::var& message);
    // Any thread: stores the track name and sends "piste" when it changed.
    void definirPiste (const juce::String& nom);
    // Member thread: the "bonjour" message.
    juce::var construireBonjour();
    // Message thread: applies a message from the leader.
    void recevoir (const juce::var& message);

    std::function<juce::var()> onParametres;                       // member thread
    std::function<void (const juce::String&, float)> onRegler;     // message thread, normalised value
    std::function<void (const juce::String&, float)> onReglerBrut; // message thread, value in its units
    juce::String logiciel;
    juce::String plugin;
    juce::String role;
    juce::String version;
    bool surFilMessages = true;
    juce::String id;
    std::unique_ptr<Connexion> connexion;
    std::mutex verrou; // guards connexion, piste and every send
    juce::String piste;
    juce::String derniersParametres; // member thread only
    std::atomic<bool> relie { false };

private:
    void chercherChef();
};

// The member's connection to the leader.
class Membre::Connexion : public ConnexionReseau
{
public:
    explicit Connexion (Membre& m);
    ~Connexion() override;

    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& charge) override;

    Membre& membre;
};
} // namespace morvell::reseau
