#pragma once

#include "reseau/FicheMembre.h"
#include "reseau/ServeurReseau.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace morvell::reseau
{
// Leader side of the network: greets each member, keeps a record per member and drops lost ones.
// The product never creates one; the tests lead the network with it.
class Chef : public ServeurReseau
{
public:
    class Client;

    Chef();
    ~Chef() override;

    // Message thread: records what a member reported.
    void recevoir (Client& client, const juce::var& message);

    std::function<void()> onChangement; // message thread, after every change of the records
    int prochainIndex = 1;
    std::mutex verrouClients;
    std::vector<std::unique_ptr<Client>> clients;
    std::shared_ptr<bool> vivant;          // deferred removals hold a weak reference to it
    std::map<Client*, FicheMembre> fiches; // message thread only

protected:
    ConnexionReseau* createConnectionObject() override;

private:
    void retirer (Client* client);
};

// One accepted member connection.
class Chef::Client : public ConnexionReseau
{
public:
    explicit Client (Chef& c);
    ~Client() override;

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& charge) override;

    Chef& chef;
};
} // namespace morvell::reseau
