/*
 * Builds loopback IPv4 addresses and opens listening TCP sockets on them. ecouterBoucleLocale
 * binds with adresseBoucleLocale, then reads the bound address back, so a request for port 0
 * reports the port the system picked.
 */
#include "reseau/BoucleLocale.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvell::reseau
{
sockaddr_in adresseBoucleLocale (int port) noexcept
{
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    adresse.sin_port = htons ((uint16_t) port);
    return adresse;
}

int ecouterBoucleLocale (int port, int file, int& portLie, int tailleReception) noexcept
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int un = 1;
    ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &un, sizeof (un));
    if (tailleReception > 0)
        ::setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &tailleReception, sizeof (tailleReception));

    auto adresse = adresseBoucleLocale (port);
    socklen_t longueur = sizeof (adresse);
    // Each step runs only if the one before succeeded, and any failure closes the descriptor
    // before returning -1. getsockname overwrites adresse with the real bound address, which is
    // why its length goes by pointer.
    if (::bind (fd, reinterpret_cast<sockaddr*> (&adresse), sizeof (adresse)) != 0 || ::listen (fd, file) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&adresse), &longueur) != 0)
    {
        ::close (fd);
        return -1;
    }
    portLie = ntohs (adresse.sin_port);
    return fd;
}
} // namespace morvell::reseau
