#pragma once

#include "reseau/ConnexionReseau.h"

namespace morvell::reseau
{
// Listening server with the interface of juce::InterprocessConnectionServer, handing each accepted
// socket to a connection object of the derived class's choosing. Listens on 127.0.0.1 only.
class ServeurReseau : private juce::Thread
{
public:
    ServeurReseau();
    // Derived classes call stop() in their destructor: the server thread calls createConnectionObject.
    ~ServeurReseau() override;

    // Port 0 takes a free port (see getBoundPort). False when the port cannot be bound.
    bool beginWaitingForSocket (int port);
    // Closes the listening socket and stops the server thread; accepted connections are not touched.
    void stop();
    int getBoundPort() const noexcept { return portLie; }

protected:
    // Server thread: the object that takes the next accepted socket, or nullptr to refuse it.
    virtual ConnexionReseau* createConnectionObject() = 0;

private:
    void run() override;

    std::atomic<systeme::Descripteur> ecoute { systeme::aucun };
    int portLie = -1;
};
} // namespace morvell::reseau
