// Winsock. Sockets stay non-blocking once connected: Winsock has no per-call MSG_DONTWAIT, and
// every read and write here is meant not to block. Windows raises no signal on a closed peer.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include "reseau/SocketSysteme.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace morvell::reseau::systeme
{
namespace
{
// Winsock counts its users; the count is taken once for the life of the process.
bool winsockPret()
{
    static const bool pret = []
    {
        WSADATA donnees {};
        return ::WSAStartup (MAKEWORD (2, 2), &donnees) == 0;
    }();
    return pret;
}

SOCKET versSocket (Descripteur d)
{
    return (SOCKET) d;
}

sockaddr_in adresseBoucle (int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    a.sin_port = htons ((u_short) port);
    return a;
}

// Not inherited by child processes, and non-blocking.
SOCKET nouveauSocket()
{
    if (! winsockPret())
        return INVALID_SOCKET;
    const SOCKET s = ::WSASocketW (AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    u_long nonBloquant = 1;
    if (s != INVALID_SOCKET && ::ioctlsocket (s, static_cast<long> (FIONBIO), &nonBloquant) != 0)
    {
        ::closesocket (s);
        return INVALID_SOCKET;
    }
    return s;
}

void sansDelaiNagle (SOCKET s)
{
    const BOOL oui = TRUE;
    ::setsockopt (s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*> (&oui), sizeof (oui));
}

enum class Sens
{
    lecture,
    ecriture
};

// select, not WSAPoll: WSAPoll does not report a refused connection on older Windows. A failed
// connection shows in the exception set.
Attente attendre (SOCKET s, Sens sens, int delaiMs)
{
    const auto limite = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    for (;;)
    {
        const int reste = std::max ((int) std::ceil (limite - juce::Time::getMillisecondCounterHiRes()), 0);
        fd_set ensemble, exceptions;
        FD_ZERO (&ensemble);
        FD_ZERO (&exceptions);
        FD_SET (s, &ensemble);
        FD_SET (s, &exceptions);
        timeval delai { reste / 1000, (reste % 1000) * 1000 };
        const int pret = sens == Sens::lecture ? ::select (0, &ensemble, nullptr, &exceptions, &delai)
                                               : ::select (0, nullptr, &ensemble, &exceptions, &delai);
        if (pret > 0)
            return FD_ISSET (s, &ensemble) || sens == Sens::lecture ? Attente::prete : Attente::erreur;
        if (pret == 0)
            return Attente::delai;
        if (::WSAGetLastError() != WSAEINTR)
            return Attente::erreur;
    }
}

long resultat (int n)
{
    if (n >= 0)
        return (long) n;
    const int e = ::WSAGetLastError();
    return e == WSAEWOULDBLOCK || e == WSAEINTR ? ilFautAttendre : erreur;
}

// At most what one call can move: Winsock counts in int.
int plafond (size_t n)
{
    return (int) std::min (n, (size_t) (1 << 30));
}
} // namespace

Descripteur connecter (const char* adresse, int port, int delaiMs, int portLocal)
{
    sockaddr_in cible {};
    cible.sin_family = AF_INET;
    cible.sin_port = htons ((u_short) port);
    if (port <= 0 || port > 65535 || ! winsockPret() || ::inet_pton (AF_INET, adresse, &cible.sin_addr) != 1)
        return aucun;

    const SOCKET s = nouveauSocket();
    if (s == INVALID_SOCKET)
        return aucun;
    if (portLocal > 0)
    {
        const auto local = adresseBoucle (portLocal);
        if (::bind (s, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0)
        {
            ::closesocket (s);
            return aucun;
        }
    }

    int r = ::connect (s, reinterpret_cast<const sockaddr*> (&cible), sizeof (cible));
    if (r != 0 && ::WSAGetLastError() == WSAEWOULDBLOCK && attendre (s, Sens::ecriture, delaiMs) == Attente::prete)
    {
        int erreurSocket = -1;
        int l = sizeof (erreurSocket);
        ::getsockopt (s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*> (&erreurSocket), &l);
        r = erreurSocket == 0 ? 0 : -1;
    }
    if (r != 0)
    {
        ::closesocket (s);
        return aucun;
    }
    sansDelaiNagle (s);
    return (Descripteur) s;
}

bool connecteASoiMeme (Descripteur d)
{
    sockaddr_in local {}, pair {};
    int ll = sizeof (local), lp = sizeof (pair);
    if (::getsockname (versSocket (d), reinterpret_cast<sockaddr*> (&local), &ll) != 0
        || ::getpeername (versSocket (d), reinterpret_cast<sockaddr*> (&pair), &lp) != 0)
        return false;
    return local.sin_port == pair.sin_port && local.sin_addr.s_addr == pair.sin_addr.s_addr;
}

Descripteur ecouter (int port, int& portLie)
{
    portLie = -1;
    if (port < 0 || port > 65535)
        return aucun;
    const SOCKET s = nouveauSocket();
    if (s == INVALID_SOCKET)
        return aucun;
    // SO_REUSEADDR would let a second listener take the same port on Windows: ask for the opposite.
    const BOOL oui = TRUE;
    ::setsockopt (s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*> (&oui), sizeof (oui));

    auto adresse = adresseBoucle (port);
    int longueur = sizeof (adresse);
    if (::bind (s, reinterpret_cast<const sockaddr*> (&adresse), sizeof (adresse)) != 0 || ::listen (s, SOMAXCONN) != 0
        || ::getsockname (s, reinterpret_cast<sockaddr*> (&adresse), &longueur) != 0)
    {
        ::closesocket (s);
        return aucun;
    }
    portLie = ntohs (adresse.sin_port);
    return (Descripteur) s;
}

// The accepted socket inherits the listening socket's non-blocking mode.
Descripteur accepter (Descripteur ecoute)
{
    const SOCKET s = ::accept (versSocket (ecoute), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return aucun;
    ::SetHandleInformation ((HANDLE) s, HANDLE_FLAG_INHERIT, 0);
    sansDelaiNagle (s);
    return (Descripteur) s;
}

Attente attendreLecture (Descripteur d, int delaiMs)
{
    return attendre (versSocket (d), Sens::lecture, delaiMs);
}

Attente attendreEcriture (Descripteur d, int delaiMs)
{
    return attendre (versSocket (d), Sens::ecriture, delaiMs);
}

long recevoir (Descripteur d, void* destination, size_t n)
{
    return resultat (::recv (versSocket (d), static_cast<char*> (destination), plafond (n), 0));
}

long envoyer (Descripteur d, const void* source, size_t n)
{
    return resultat (::send (versSocket (d), static_cast<const char*> (source), plafond (n), 0));
}

void couper (Descripteur d)
{
    if (d != aucun)
        ::shutdown (versSocket (d), SD_BOTH);
}

void fermer (Descripteur d)
{
    if (d != aucun)
        ::closesocket (versSocket (d));
}

void abandonner (Descripteur d)
{
    const linger sansAttente { 1, 0 };
    ::setsockopt (versSocket (d), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*> (&sansAttente),
                  sizeof (sansAttente));
    fermer (d);
}
} // namespace morvell::reseau::systeme
