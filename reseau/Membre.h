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

    // How long a peer that accepted the connection has to greet as the leader does ("bienvenue") before
    // the member drops it and tries the next port.
    static constexpr int delaiAccueilMs = 2000;

    // Test seams, empty in the product; set before the thread starts. portLocal: the local port of an
    // attempt on a given port (0: the system's choice). avantLiaison: called on the member thread with a
    // connection whose peer has greeted, just before it becomes the current one.
    struct Essais
    {
        std::function<int (int port)> portLocal;
        std::function<void (Connexion&)> avantLiaison;
    } essais;

private:
    void chercherChef();
    void oublierConnexion();

    std::atomic<Connexion*> courante { nullptr }; // connexion's object, for the message thread to compare
};

// The member's connection to the leader. Frames are parsed on its reader thread: the message thread
// only ever gets a "regler" cut down to the members that recevoir reads, and nothing before the peer
// has greeted.
class Membre::Connexion : public ConnexionReseau
{
public:
    explicit Connexion (Membre& m);
    ~Connexion() override;

    // Member thread: waits until the peer has greeted, or has gone, or delaiMs have passed, or the
    // member's thread is asked to exit. True when it has greeted.
    bool attendreAccueil (int delaiMs);

    void connectionMade() override {}
    void connectionLost() override;

    Membre& membre;
    std::atomic<bool> accueillie { false }; // the peer's "bienvenue" has arrived
    std::atomic<bool> perdue { false };     // the loss has been handled on the message thread

protected:
    void trameRecue (juce::MemoryBlock charge) override;

private:
    juce::WaitableEvent accueil;
};
} // namespace morvell::reseau
