#pragma once

#include <netinet/in.h>

// Sockets on the loopback interface, shared by the server and the tests' raw peers.
namespace morvell::reseau
{
// 127.0.0.1:port as a socket address.
sockaddr_in adresseBoucleLocale (int port) noexcept;

// A close-on-exec TCP socket with SO_REUSEADDR listening on 127.0.0.1:port with the given backlog;
// port 0 takes a free port. Returns the descriptor and writes the bound port to portLie, or returns -1.
// tailleReception > 0 sets the receive buffer that accepted sockets inherit.
int ecouterBoucleLocale (int port, int file, int& portLie, int tailleReception = 0) noexcept;
} // namespace morvell::reseau
