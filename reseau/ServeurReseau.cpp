#include "reseau/ServeurReseau.h"

#include "reseau/SocketSysteme.h"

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
    int lie = -1;
    const auto d = systeme::ecouter (port, lie);
    if (d == systeme::aucun)
        return false;
    portLie = lie;
    ecoute = d;
    startThread();
    return true;
}

void ServeurReseau::stop()
{
    signalThreadShouldExit();
    const auto d = ecoute.load();
    systeme::couper (d);
    stopThread (-1);
    systeme::fermer (d);
    ecoute = systeme::aucun;
    portLie = -1;
}

void ServeurReseau::run()
{
    const auto d = ecoute.load();
    while (! threadShouldExit())
    {
        const auto etat = systeme::attendreLecture (d, 100);
        if (etat == systeme::Attente::delai || threadShouldExit())
            continue;
        const auto client = etat == systeme::Attente::prete ? systeme::accepter (d) : systeme::aucun;
        if (client == systeme::aucun)
        {
            wait (20); // out of descriptors or similar: do not spin
            continue;
        }
        if (auto* connexion = createConnectionObject())
            connexion->initialiserAvecSocket (client);
        else
            systeme::fermer (client);
    }
}
} // namespace morvell::reseau
