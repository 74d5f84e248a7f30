#pragma once

// Parameter access for tests that drive a whole processor.
#include "dsp/IdsParametres.h"
#include "plugin/VexaluneProcessor.h"

namespace essai
{
// Sets a parameter in its own units, as a host would: the listeners are told.
inline void regler (VexaluneProcessor& p, const char* id, float brut)
{
    auto* r = p.apvts.getParameter (id);
    r->setValueNotifyingHost (r->convertTo0to1 (brut));
}

// 0 zero latency, 1 linear phase.
inline void reglerPhase (VexaluneProcessor& p, int choix)
{
    regler (p, vexalune::ids::phase, (float) choix);
}

inline float brut (VexaluneProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}
} // namespace essai
