#include "dsp/Egaliseur.h"

namespace vexalune
{
Egaliseur::Egaliseur (bool dynamiqueSeuleMode) : dynamiqueSeule (dynamiqueSeuleMode) {}

void Egaliseur::preparer (double, int, int) {}

void Egaliseur::reinitialiser() {}

void Egaliseur::traiter (float* const*, int, int, const ReglagesEQ&) {}

double Egaliseur::gainDynamique (int) const
{
    return 0.0;
}
} // namespace vexalune
