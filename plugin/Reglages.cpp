#include "plugin/Reglages.h"

namespace vexalune
{
namespace
{
float valeur (const ValeursBrutes& b, int i)
{
    return b[(size_t) i]->load (std::memory_order_relaxed);
}

// A NaN compares false, so it counts as off.
bool enMarche (float v)
{
    return v > 0.5f;
}
} // namespace

ReglagesEQ reglagesEQDepuis (const ValeursBrutes& b)
{
    ReglagesEQ r;
    r.volume = valeur (b, brut::volume);
    r.coupeBas = valeur (b, brut::coupeBas);
    r.penteBas = enMarche (valeur (b, brut::penteBas)) ? 24 : 12;
    r.coupeHaut = valeur (b, brut::coupeHaut);
    r.penteHaut = enMarche (valeur (b, brut::penteHaut)) ? 24 : 12;
    r.graveFreq = valeur (b, brut::graveFreq);
    r.graveGain = valeur (b, brut::graveGain);
    for (int k = 0; k < 3; ++k)
    {
        auto& c = r.cloches[(size_t) k];
        c.freq = valeur (b, brut::clocheFreq[k]);
        c.gain = valeur (b, brut::clocheGain[k]);
        c.q = valeur (b, brut::clocheQ[k]);
        c.dynamique = enMarche (valeur (b, brut::clocheDyn[k]));
        c.seuil = valeur (b, brut::clocheSeuil[k]);
    }
    r.aiguFreq = valeur (b, brut::aiguFreq);
    r.aiguGain = valeur (b, brut::aiguGain);
    return r;
}

ReglagesComp reglagesCompDepuis (const ValeursBrutes& b)
{
    ReglagesComp r;
    r.actif = enMarche (valeur (b, brut::compActif));
    r.seuil = valeur (b, brut::compSeuil);
    r.ratio = valeur (b, brut::compRatio);
    r.attaque = valeur (b, brut::compAttaque);
    r.relache = valeur (b, brut::compRelache);
    r.gain = valeur (b, brut::compGain);
    r.mix = valeur (b, brut::compMix);
    return r;
}
} // namespace vexalune
