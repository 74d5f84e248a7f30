#include "dsp/Compresseur.h"

namespace vexalune
{
void Compresseur::preparer (double) {}

void Compresseur::traiter (float* const*, int, int, const ReglagesComp&, float) {}

float Compresseur::lireReduction() const
{
    return 0.0f;
}

StatistiquesReduction Compresseur::releverStatistiques()
{
    return {};
}
} // namespace vexalune
