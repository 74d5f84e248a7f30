/*
 * Keeps the leader's record of each member. Every accepted connection becomes a Client owned by
 * clients, and its decoded frames reach recevoir, which fills that member's FicheMembre in fiches.
 * A lost connection erases the record at once and queues the Client's deletion for a later turn of
 * the message loop. The shared vivant flag lets those queued deletions see whether the Chef still
 * exists.
 */
#include "reseau/Chef.h"

#include "reseau/Json.h"
#include "reseau/Messages.h"

#include <algorithm>

namespace morvell::reseau
{
Chef::Chef() : vivant (std::make_shared<bool> (true)) {}

Chef::~Chef()
{
    vivant.reset(); // removals still queued now do nothing
    onChangement = nullptr;
    stop();
    std::lock_guard<std::mutex> l (verrouClients);
    // Destroying each Client runs its destructor, which disconnects without reporting a loss.
    clients.clear();
}

ConnexionReseau* Chef::createConnectionObject()
{
    auto client = std::make_unique<Client> (*this);
    auto* brut = client.get();
    std::lock_guard<std::mutex> l (verrouClients);
    clients.push_back (std::move (client));
    return brut;
}

void Chef::recevoir (Client& client, const juce::var& message)
{
    // operator[] creates an empty record on a client's first message. Index 0 marks it as new, so
    // each member draws the next number exactly once, starting at 1.
    auto& fiche = fiches[&client];
    if (fiche.index == 0)
        fiche.index = prochainIndex++;
    fiche.derniereActivite = juce::Time::getMillisecondCounter();

    const auto type = message["type"].toString();
    if (type == "bonjour")
    {
        // A greeting replaces every field. A field missing from the message reads as a void var,
        // so its string becomes empty.
        fiche.id = message["id"].toString();
        fiche.plugin = message["plugin"].toString();
        fiche.role = message["role"].toString();
        fiche.version = message["version"].toString();
        fiche.piste = message["piste"].toString();
        fiche.logiciel = message["logiciel"].toString();
        fiche.parametres = message["parametres"];
    }
    else if (type == "parametres")
    {
        fiche.parametres = message["parametres"];
    }
    else if (type == "piste")
    {
        fiche.piste = message["piste"].toString();
    }
    else
    {
        // Any other type is kept whole as the latest unclassified message.
        fiche.dernierMessage = message;
    }

    if (onChangement)
        onChangement();
}

void Chef::retirer (Client* client)
{
    // Moved out so the Client is destroyed at the end of the function, after the lock is released,
    // while its destructor disconnects.
    std::unique_ptr<Client> perdu;
    {
        std::lock_guard<std::mutex> l (verrouClients);
        auto it = std::find_if (clients.begin(), clients.end(), [client] (const auto& c) { return c.get() == client; });
        // Already gone, for instance cleared by the destructor: nothing to do.
        if (it == clients.end())
            return;
        perdu = std::move (*it);
        clients.erase (it);
    }
}

Chef::Client::Client (Chef& c) : ConnexionReseau (true, numeroReseau), chef (c) {}

Chef::Client::~Client()
{
    disconnect (Notifier::non);
}

void Chef::Client::connectionMade()
{
    // Every new member is greeted before it has sent anything.
    sendMessage (jsonVersBloc (messageBienvenue()));
}

void Chef::Client::connectionLost()
{
    chef.fiches.erase (this);
    if (chef.onChangement)
        chef.onChangement();

    // Never deleted from inside its own callback: the removal runs at the next turn of the loop.
    auto* leader = &chef;
    auto* client = this;
    // Only a weak reference is captured, so the queued call does not keep the Chef's flag alive.
    std::weak_ptr<bool> jeton = chef.vivant;
    juce::MessageManager::callAsync (
        [leader, client, jeton]
        {
            if (jeton.lock() != nullptr)
                leader->retirer (client);
        });
}

void Chef::Client::messageReceived (const juce::MemoryBlock& charge)
{
    // The payload is decoded on the message thread, then recorded.
    chef.recevoir (*this, blocVersJson (charge));
}
} // namespace morvell::reseau
