#include "plugin/Reglages.h"

namespace vexalune
{
const std::array<const char*, nombreValeursBrutes> tableIdsParametres {
    "volume",       "coupeBas",    "penteBas",    "coupeHaut",   "penteHaut",   "graveFreq",    "graveGain",
    "cloche1Freq",  "cloche1Gain", "cloche1Q",    "cloche2Freq", "cloche2Gain", "cloche2Q",     "cloche3Freq",
    "cloche3Gain",  "cloche3Q",    "aiguFreq",    "aiguGain",    "compActif",   "compSeuil",    "compRatio",
    "compAttaque",  "compRelache", "compGain",    "compMix",     "cloche1Dyn",  "cloche1Seuil", "cloche2Dyn",
    "cloche2Seuil", "cloche3Dyn",  "cloche3Seuil"
};

namespace
{
float brut (const ValeursBrutes& b, int i)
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
    r.volume = brut (b, 0);
    r.coupeBas = brut (b, 1);
    r.penteBas = enMarche (brut (b, 2)) ? 24 : 12;
    r.coupeHaut = brut (b, 3);
    r.penteHaut = enMarche (brut (b, 4)) ? 24 : 12;
    r.graveFreq = brut (b, 5);
    r.graveGain = brut (b, 6);
    for (int k = 0; k < 3; ++k)
    {
        auto& c = r.cloches[(size_t) k];
        c.freq = brut (b, 7 + 3 * k);
        c.gain = brut (b, 8 + 3 * k);
        c.q = brut (b, 9 + 3 * k);
        c.dynamique = enMarche (brut (b, 25 + 2 * k));
        c.seuil = brut (b, 26 + 2 * k);
    }
    r.aiguFreq = brut (b, 16);
    r.aiguGain = brut (b, 17);
    return r;
}

ReglagesComp reglagesCompDepuis (const ValeursBrutes& b)
{
    ReglagesComp r;
    r.actif = enMarche (brut (b, 18));
    r.seuil = brut (b, 19);
    r.ratio = brut (b, 20);
    r.attaque = brut (b, 21);
    r.relache = brut (b, 22);
    r.gain = brut (b, 23);
    r.mix = brut (b, 24);
    return r;
}
} // namespace vexalune
