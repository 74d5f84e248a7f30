// POSIX sockets.
#include "reseau/SocketSysteme.h"

#include "reseau/BoucleLocale.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cmath>

namespace morvell::reseau::systeme
{
namespace
{
void sansDelaiNagle (Descripteur d)
{
    const int un = 1;
    ::setsockopt (d, IPPROTO_TCP, TCP_NODELAY, &un, sizeof (un));
}

Attente attendre (Descripteur d, short evenement, int delaiMs)
{
    const auto limite = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    for (;;)
    {
        const int reste = (int) std::ceil (limite - juce::Time::getMillisecondCounterHiRes());
        pollfd p { static_cast<int> (d), evenement, 0 };
        const int pret = ::poll (&p, 1, std::max (reste, 0));
        if (pret > 0)
            return Attente::prete;
        if (pret == 0)
            return Attente::delai;
        if (errno != EINTR)
            return Attente::erreur;
    }
}

long resultat (ssize_t n)
{
    if (n >= 0)
        return (long) n;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? ilFautAttendre : erreur;
}
} // namespace

Descripteur connecter (const char* adresse, int port, int delaiMs, int portLocal)
{
    sockaddr_in cible {};
    cible.sin_family = AF_INET;
    cible.sin_port = htons ((uint16_t) port);
    if (port <= 0 || port > 65535 || ::inet_pton (AF_INET, adresse, &cible.sin_addr) != 1)
        return aucun;

    const Descripteur d = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d < 0)
        return aucun;
    if (portLocal > 0)
    {
        const auto local = adresseBoucleLocale (portLocal);
        if (::bind (d, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0)
        {
            ::close (d);
            return aucun;
        }
    }

    int r = ::connect (d, reinterpret_cast<sockaddr*> (&cible), sizeof (cible));
    if (r != 0 && errno == EINPROGRESS && attendre (d, POLLOUT, delaiMs) == Attente::prete)
    {
        int erreurSocket = -1;
        socklen_t l = sizeof (erreurSocket);
        ::getsockopt (d, SOL_SOCKET, SO_ERROR, &erreurSocket, &l);
        r = erreurSocket == 0 ? 0 : -1;
    }
    if (r != 0)
    {
        ::close (d);
        return aucun;
    }
    ::fcntl (d, F_SETFL, ::fcntl (d, F_GETFL) & ~O_NONBLOCK);
    sansDelaiNagle (d);
    return d;
}

bool connecteASoiMeme (Descripteur d)
{
    sockaddr_in local {}, pair {};
    socklen_t ll = sizeof (local), lp = sizeof (pair);
    if (::getsockname (d, reinterpret_cast<sockaddr*> (&local), &ll) != 0
        || ::getpeername (d, reinterpret_cast<sockaddr*> (&pair), &lp) != 0)
        return false;
    return local.sin_port == pair.sin_port && local.sin_addr.s_addr == pair.sin_addr.s_addr;
}

Descripteur ecouter (int port, int& portLie)
{
    portLie = -1;
    if (port < 0 || port > 65535)
        return aucun;
    const Descripteur d = ecouterBoucleLocale (port, SOMAXCONN, portLie);
    // Non-blocking, so that accepter never waits for a connection that went away after poll.
    if (d != aucun)
        ::fcntl (d, F_SETFL, ::fcntl (d, F_GETFL) | O_NONBLOCK);
    return d;
}

// Linux gives the accepted socket none of the listening socket's flags: it is blocking.
Descripteur accepter (Descripteur ecoute)
{
    const Descripteur d = ::accept4 (ecoute, nullptr, nullptr, SOCK_CLOEXEC);
    if (d < 0)
        return aucun;
    sansDelaiNagle (d);
    return d;
}

Attente attendreLecture (Descripteur d, int delaiMs)
{
    return attendre (d, POLLIN, delaiMs);
}

Attente attendreEcriture (Descripteur d, int delaiMs)
{
    return attendre (d, POLLOUT, delaiMs);
}

long recevoir (Descripteur d, void* destination, size_t n)
{
    return resultat (::recv (d, destination, n, MSG_DONTWAIT));
}

long envoyer (Descripteur d, const void* source, size_t n)
{
    return resultat (::send (d, source, n, MSG_NOSIGNAL | MSG_DONTWAIT));
}

void couper (Descripteur d)
{
    if (d != aucun)
        ::shutdown (d, SHUT_RDWR);
}

void fermer (Descripteur d)
{
    if (d != aucun)
        ::close (d);
}

void abandonner (Descripteur d)
{
    const linger sansAttente { 1, 0 };
    ::setsockopt (d, SOL_SOCKET, SO_LINGER, &sansAttente, sizeof (sansAttente));
    fermer (d);
}
} // namespace morvell::reseau::systeme
