#pragma once

// Test helpers for the instance network: waiting with the message loop live, and raw sockets that
// play a peer byte by byte.
#include "outils/MargeTemps.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace essai
{
// Runs the message loop until the condition holds or the delay has passed; returns the condition.
bool attendre (const std::function<bool()>& condition, int delaiMs = (int) (5000 * margeTemps));
// The same, giving the longest single turn of the loop in this thread's processor time: how much work the
// message thread did at once, whatever else the machine was doing meanwhile.
bool attendreEnMesurant (const std::function<bool()>& condition, int delaiMs, double& plusLongTourMs);

// Memory this process holds, in MiB: its resident memory; under AddressSanitizer, its heap in use.
double memoireTenueMo();

// One raw TCP connection. Writes use MSG_NOSIGNAL: the tests leave SIGPIPE as it is.
class SocketBrut
{
public:
    explicit SocketBrut (int descripteur) : fd (descripteur) {}
    ~SocketBrut();

    static std::unique_ptr<SocketBrut> connecter (int port);

    bool ecrire (const std::string& octets);
    bool ecrireTrame (const std::string& charge);
    // Exactly n bytes, or nothing when the peer closed or the delay passed (message loop kept live).
    std::optional<std::string> lire (size_t n, int delaiMs = (int) (5000 * margeTemps));
    // The next frame's payload parsed as JSON; void when the connection ended or the delay passed.
    juce::var lireMessage (int delaiMs = (int) (5000 * margeTemps));
    // Reads frames until one of this type comes.
    juce::var attendreType (const juce::String& type, int delaiMs = (int) (5000 * margeTemps));
    // True once the peer has closed (anything it still sends is read and dropped).
    bool attendreFermeture (int delaiMs = (int) (5000 * margeTemps));
    void fermer();

    int fd;
};

// Raw listening socket on 127.0.0.1.
class EcouteBrute
{
public:
    // Port 0 takes a free port. tailleReception > 0 shrinks the receive buffer of accepted sockets;
    // file is the listen backlog.
    explicit EcouteBrute (int port, int tailleReception = 0, int file = 8);
    ~EcouteBrute();

    bool ouverte() const { return fd >= 0; }
    std::unique_ptr<SocketBrut> accepter (int delaiMs = (int) (5000 * margeTemps));

    int fd = -1;
    int port = -1;
};

// Header number, little-endian length, payload.
std::string trame (const std::string& charge);
std::string entete (juce::uint32 numero, juce::uint32 longueur);
} // namespace essai
