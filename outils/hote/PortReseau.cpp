#include "PortReseau.h"

#include "Sortie.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace hote
{
namespace
{
int portLibre()
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t l = sizeof (a);
    int port = 0;
    if (::bind (s, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0
        && ::getsockname (s, reinterpret_cast<sockaddr*> (&a), &l) == 0)
        port = ntohs (a.sin_port);
    ::close (s);
    return port;
}
} // namespace

bool appliquerPortReseau (const juce::String& choix, juce::String& erreur)
{
    if (choix.isEmpty())
        return true;
    int port = choix == "libre" ? portLibre() : choix.getIntValue();
    // The five ports above the base must exist too.
    if (port > 65530)
        port = 40000 + port % 1000;
    if (port <= 1024)
    {
        erreur = "aucun port libre pour le reseau";
        return false;
    }
    ::setenv ("MORVELL_PORT_ESSAI", juce::String (port).toRawUTF8(), 1);
    ecrire ("reseau: port de base " + juce::String (port));
    return true;
}
} // namespace hote
