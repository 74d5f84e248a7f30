// Measuring thread "Vexalune mesure".
#include "plugin/VexaluneProcessor.h"

void VexaluneProcessor::FilMesure::run()
{
    auto& anneau = processeur->anneauMesure;
    while (! threadShouldExit())
    {
        const int disponibles = anneau.fifo.getNumReady();
        if (disponibles > 0)
            anneau.fifo.finishedRead (disponibles);
        else
            wait (40);
    }
}
