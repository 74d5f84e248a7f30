// Test entry: JUCE initialised headless, and a private base port for the instance network.
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace
{
// A free loopback port from the kernel, so parallel test processes never meet each other or a real leader.
int portLibre()
{
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t l = sizeof (a);
    int port = 0;
    if (::bind (s, (sockaddr*) &a, sizeof (a)) == 0 && ::getsockname (s, (sockaddr*) &a, &l) == 0)
        port = ntohs (a.sin_port);
    ::close (s);
    return port;
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("MORVELL_PORT_ESSAI") == nullptr)
    {
        int port = portLibre();
        // The six ports above the base must stay in range.
        if (port > 65530)
            port = 40000 + port % 1000;
        ::setenv ("MORVELL_PORT_ESSAI", std::to_string (port).c_str(), 1);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
