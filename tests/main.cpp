// Test entry: JUCE initialised headless, and a private base port for the instance network.
#include "reseau/BoucleLocale.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
bool portLibre (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    const auto a = morvell::reseau::adresseBoucleLocale (port);
    const bool libre = ::bind (s, (sockaddr*) &a, sizeof (a)) == 0;
    ::close (s);
    return libre;
}

// Six free loopback ports below the kernel's ephemeral range: no outgoing connection of this process
// (the member's own, or a test's) can then sit on one of them, and parallel test processes rarely meet.
int baseLibre()
{
    int debutEphemere = 32768;
    if (auto* f = std::fopen ("/proc/sys/net/ipv4/ip_local_port_range", "r"))
    {
        if (std::fscanf (f, "%d", &debutEphemere) != 1)
            debutEphemere = 32768;
        std::fclose (f);
    }
    const int bas = 10000, haut = std::max (bas + 100, debutEphemere - 6);
    std::mt19937 alea ((unsigned) ::getpid() ^ (unsigned) std::random_device {}());
    for (int essai = 0; essai < 200; ++essai)
    {
        const int base = bas + (int) (alea() % (unsigned) (haut - bas));
        bool libres = true;
        for (int k = 0; k < 6 && libres; ++k)
            libres = portLibre (base + k);
        if (libres)
            return base;
    }
    return bas;
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("MORVELL_PORT_ESSAI") == nullptr)
    {
        ::setenv ("MORVELL_PORT_ESSAI", std::to_string (baseLibre()).c_str(), 1);
    }

    // With DISPLAY unset JUCE opens ":0.0", which on a shared machine may be another process's virtual
    // display that can vanish mid-run and end this one. A name that is no display keeps the tests headless.
    if (std::getenv ("DISPLAY") == nullptr)
        ::setenv ("DISPLAY", "none", 1);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
