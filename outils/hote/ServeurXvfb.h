#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// A private virtual X display for the run: Xvfb picks a free display number itself (-displayfd), so
// runs in parallel never meet, and DISPLAY points at it for the rest of the process.
namespace hote
{
// The server that this run started, or -1 (none, or another system).
int processusAffichage();

class ServeurXvfb
{
public:
    ServeurXvfb() = default;
    // Stops the server.
    ~ServeurXvfb();

    // Call before anything opens a display. The server dies with this process.
    bool demarrer (juce::String& erreur);

private:
    pid_t processus = -1;

    JUCE_DECLARE_NON_COPYABLE (ServeurXvfb)
};
} // namespace hote
