#include "reseau/ServeurReseau.h"

#include "reseau/BoucleLocale.h"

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

    const int fd = ecouterBoucleLocale (port, SOMAXCONN, portLie);
    if (fd < 0)
        return false;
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
