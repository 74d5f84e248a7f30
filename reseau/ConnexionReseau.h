#pragma once

#include "reseau/SocketSysteme.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace morvell::reseau
{
// Framed TCP connection on the loopback address, with the interface of juce::InterprocessConnection.
// Each frame is a header number and a payload length (both 32-bit little-endian) and then the payload.
// Unlike JUCE 7's class: writes never raise SIGPIPE, a send that the peer does not take within
// delaiEnvoiMs drops the connection, a payload over tailleMaxCharge is read and discarded without being
// stored, a peer that closes at any point of a frame is reported lost, a connection that reaches itself
// is refused, and at most fileMax frames wait for the message thread: the reader then stops reading, and
// TCP holds the peer back.
class ConnexionReseau
{
public:
    static constexpr juce::uint32 numeroReseau = 0x4D4F5256; // "MORV"
    static constexpr int tailleMaxCharge = 1 << 20;
    static constexpr int delaiEnvoiMs = 1000;
    static constexpr int fileMax = 4;

    enum class Notifier
    {
        non,
        oui
    };

    explicit ConnexionReseau (bool rappelsSurFilMessages = true, juce::uint32 numeroEntete = numeroReseau);
    // Derived classes call disconnect (Notifier::non) in their destructor, so that no callback reaches
    // a half-destroyed object.
    virtual ~ConnexionReseau();

    // Connects to a numeric IPv4 address (no name lookup) within the time-out; any previous
    // connection is closed first. portLocal > 0 binds the local end to that port first (tests).
    bool connectToSocket (const juce::String& adresse, int port, int delaiMs, int portLocal = 0);
    // Closes the socket and waits for the reader thread (it polls every 100 ms, so this is short).
    void disconnect (Notifier notifier = Notifier::oui);
    bool isConnected() const;
    // Any thread: header and payload in one write. False when not connected, on a socket error, or when
    // the peer did not take the whole frame within delaiEnvoiMs; a frame cut short leaves the stream
    // out of step, so the connection is then dropped and its loss reported.
    bool sendMessage (const juce::MemoryBlock& charge);

    // Header and payload as they go on the wire.
    static juce::MemoryBlock construireTrame (juce::uint32 numeroEntete, const juce::MemoryBlock& charge);

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;
    // A frame as it came, queued by the default trameRecue.
    virtual void messageReceived (const juce::MemoryBlock& charge);

protected:
    // Reader thread: one whole frame, or one cut short by the close (zero-filled). The default queues it
    // for messageReceived. A class that decodes its frames does it here instead, off the message thread,
    // and queues only what the message thread needs with mettreEnFile.
    virtual void trameRecue (juce::MemoryBlock charge);
    // Reader thread: fn is called on the message thread (at once when the callbacks are not on it), unless
    // the connection has been disconnected or deleted by then. Waits while fileMax calls are queued;
    // false when the reader is stopped meanwhile.
    bool mettreEnFile (std::function<void()> fn);

private:
    friend class ServeurReseau;
    class Lecteur;
    struct Garde;
    struct Rappel;
    enum class Lecture
    {
        complete,
        fermee,
        arret
    };

    void initialiserAvecSocket (systeme::Descripteur descripteur);
    void lire();
    Lecture lireExactement (void* destination, size_t n, size_t& lus);
    Lecture ignorer (size_t n);
    Lecture viderJusquALaFin();
    void signalerConnexion();
    void signalerPerte();
    void poster (std::function<void()> fn, bool compte);

    const bool surFilMessages;
    const juce::uint32 numeroEntete;
    std::shared_ptr<Garde> garde;
    std::unique_ptr<Lecteur> lecteur;
    std::atomic<systeme::Descripteur> socket { systeme::aucun };
    std::atomic<bool> ouverte { false };
    std::atomic<bool> rappelConnexion { false };
    std::mutex verrouEnvoi;
    std::mutex verrouDeconnexion;

    JUCE_DECLARE_NON_COPYABLE (ConnexionReseau)
};
} // namespace morvell::reseau
