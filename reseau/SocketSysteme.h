#pragma once

#include <cstddef>
#include <cstdint>

// Every call that the network makes to the system's sockets, in one place. TCP on 127.0.0.1 only;
// nothing here raises SIGPIPE or changes the process's signal handling.
namespace morvell::reseau::systeme
{
using Descripteur = std::intptr_t; // a Winsock SOCKET fits, as a POSIX descriptor does
constexpr Descripteur aucun = -1;

// Connects to a numeric IPv4 address within delaiMs. portLocal > 0 binds the local end to that port
// first. aucun on failure.
Descripteur connecter (const char* adresse, int port, int delaiMs, int portLocal = 0);
// Whether both ends of a connected socket are the same address and port: a connection to itself,
// which TCP makes when the system picks the destination port as the source port and nobody listens.
bool connecteASoiMeme (Descripteur d);

// Listening socket on 127.0.0.1 (port 0: a free port, given back in portLie). aucun on failure.
Descripteur ecouter (int port, int& portLie);
// The next pending connection, without waiting; aucun when there is none.
Descripteur accepter (Descripteur ecoute);

enum class Attente
{
    prete,
    delai,
    erreur
};
// Waits until the socket can be read (or has been closed) / written, at most delaiMs.
Attente attendreLecture (Descripteur d, int delaiMs);
Attente attendreEcriture (Descripteur d, int delaiMs);

// Without blocking. Bytes moved; 0 when the peer has closed (recevoir only); ilFautAttendre when
// nothing can be moved now; erreur when the connection is broken.
constexpr long ilFautAttendre = -1;
constexpr long erreur = -2;
long recevoir (Descripteur d, void* destination, size_t n);
long envoyer (Descripteur d, const void* source, size_t n);

// Ends both directions at once (a blocked reader or writer returns); the descriptor stays valid.
void couper (Descripteur d);
void fermer (Descripteur d);
// Closes with a reset: nothing is left behind (no TIME_WAIT) that would keep the port from a listener.
void abandonner (Descripteur d);
} // namespace morvell::reseau::systeme
