#include "reseau/ServeurReseau.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace morvell::reseau
{
ServeurReseau::ServeurReseau() : juce::Thread ("Reseau Morvell serveur") {}

ServeurReseau::~ServeurReseau()
{
    stop();
}

bool ServeurReseau::beginWaitingForSocket (int port)
{
    stop();
    if (port < 0 || port > 65535)
        return false;

    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int un = 1;
    ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &un, sizeof (un));

    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    adresse.sin_port = htons ((uint16_t) port);
    socklen_t longueur = sizeof (adresse);
    if (::bind (fd, reinterpret_cast<sockaddr*> (&adresse), sizeof (adresse)) != 0 || ::listen (fd, SOMAXCONN) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&adresse), &longueur) != 0)
    {
        ::close (fd);
        return false;
    }

    portLie = ntohs (adresse.sin_port);
    ecoute = fd;
    startThread();
    return true;
}

void ServeurReseau::stop()
{
    signalThreadShouldExit();
    const int fd = ecoute.load();
    if (fd >= 0)
        ::shutdown (fd, SHUT_RDWR);
    stopThread (-1);
    if (fd >= 0)
        ::close (fd);
    ecoute = -1;
    portLie = -1;
}

void ServeurReseau::run()
{
    const int fd = ecoute.load();
    while (! threadShouldExit())
    {
        pollfd p { fd, POLLIN, 0 };
        const int pret = ::poll (&p, 1, 100);
        if (pret <= 0 || threadShouldExit())
            continue;
        const int client = ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
        {
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                wait (100); // out of descriptors or similar: do not spin
            continue;
        }
        const int un = 1;
        ::setsockopt (client, IPPROTO_TCP, TCP_NODELAY, &un, sizeof (un));
        if (auto* connexion = createConnectionObject())
            connexion->initialiserAvecSocket (client);
        else
            ::close (client);
    }
}
} // namespace morvell::reseau
