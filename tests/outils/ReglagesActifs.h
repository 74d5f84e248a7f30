#pragma once

// Settings with every band engaged, shared by the tests and the benchmarks.
#include "dsp/Reglages.h"
#include "plugin/Reglages.h"

namespace essai
{
// Both cuts at 24 dB/oct, both shelves, three static bells, a volume.
inline vexalune::ReglagesEQ toutActif()
{
    vexalune::ReglagesEQ r;
    r.volume = -3.0f;
    r.coupeBas = 40.0f;
    r.penteBas = 24;
    r.coupeHaut = 16000.0f;
    r.penteHaut = 24;
    r.graveGain = 3.0f;
    r.cloches[0].gain = -4.0f;
    r.cloches[1].gain = 5.0f;
    r.cloches[2].gain = -2.0f;
    r.aiguGain = 2.0f;
    return r;
}

// Stores an EQ record in a processor's raw values, as plain parameter values.
inline void ecrireReglagesEQ (const vexalune::ValeursBrutes& brutes, const vexalune::ReglagesEQ& r)
{
    namespace brut = vexalune::brut;
    auto ecrire = [&brutes] (int index, float valeur) { brutes[(size_t) index]->store (valeur); };
    ecrire (brut::volume, r.volume);
    ecrire (brut::coupeBas, r.coupeBas);
    ecrire (brut::penteBas, r.penteBas == 24 ? 1.0f : 0.0f);
    ecrire (brut::coupeHaut, r.coupeHaut);
    ecrire (brut::penteHaut, r.penteHaut == 24 ? 1.0f : 0.0f);
    ecrire (brut::graveFreq, r.graveFreq);
    ecrire (brut::graveGain, r.graveGain);
    for (int b = 0; b < 3; ++b)
    {
        const auto& c = r.cloches[(size_t) b];
        ecrire (brut::clocheFreq[b], c.freq);
        ecrire (brut::clocheGain[b], c.gain);
        ecrire (brut::clocheQ[b], c.q);
        ecrire (brut::clocheDyn[b], c.dynamique ? 1.0f : 0.0f);
        ecrire (brut::clocheSeuil[b], c.seuil);
    }
    ecrire (brut::aiguFreq, r.aiguFreq);
    ecrire (brut::aiguGain, r.aiguGain);
}
} // namespace essai
