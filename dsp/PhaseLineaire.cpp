#include "dsp/PhaseLineaire.h"

namespace vexalune
{
PhaseLineaire::PhaseLineaire() : juce::Thread ("Vexalune phase lineaire") {}

PhaseLineaire::~PhaseLineaire()
{
    stopThread (2000);
}

int PhaseLineaire::longueurFir (double fs)
{
    if (fs > 100000.0)
        return 65536;
    if (fs > 50000.0)
        return 32768;
    return 16384;
}

void PhaseLineaire::preparer (double fs, int bloc, int canaux, const ReglagesEQ&)
{
    stopThread (2000);
    tailleFir.store (longueurFir (fs));
    egaliseurDynamique.preparer (fs, bloc, canaux);
}

void PhaseLineaire::poster (const ReglagesEQ&) {}

void PhaseLineaire::traiter (juce::AudioBuffer<float>&, int, int) {}

void PhaseLineaire::reinitialiser()
{
    egaliseurDynamique.reinitialiser();
}

void PhaseLineaire::run()
{
    while (! threadShouldExit())
        wait (20);
}
} // namespace vexalune
