#pragma once

#include "dsp/IdsParametres.h"
#include "dsp/Reglages.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

// The binding of the settings records to the parameter tree's raw values.
namespace vexalune
{
// Slots of VexaluneProcessor::valeursBrutes, and of tableIdsParametres.
namespace brut
{
enum Index : int
{
    volume,
    coupeBas,
    penteBas,
    coupeHaut,
    penteHaut,
    graveFreq,
    graveGain,
    cloche1Freq,
    cloche1Gain,
    cloche1Q,
    cloche2Freq,
    cloche2Gain,
    cloche2Q,
    cloche3Freq,
    cloche3Gain,
    cloche3Q,
    aiguFreq,
    aiguGain,
    compActif,
    compSeuil,
    compRatio,
    compAttaque,
    compRelache,
    compGain,
    compMix,
    cloche1Dyn,
    cloche1Seuil,
    cloche2Dyn,
    cloche2Seuil,
    cloche3Dyn,
    cloche3Seuil,
    nombre
};

// The bells' slots by bell number 0..2.
inline constexpr Index clocheFreq[3] = { cloche1Freq, cloche2Freq, cloche3Freq };
inline constexpr Index clocheGain[3] = { cloche1Gain, cloche2Gain, cloche3Gain };
inline constexpr Index clocheQ[3] = { cloche1Q, cloche2Q, cloche3Q };
inline constexpr Index clocheDyn[3] = { cloche1Dyn, cloche2Dyn, cloche3Dyn };
inline constexpr Index clocheSeuil[3] = { cloche1Seuil, cloche2Seuil, cloche3Seuil };
} // namespace brut

constexpr int nombreValeursBrutes = brut::nombre;

// The IDs behind the slots, in slot order.
inline constexpr std::array<const char*, nombreValeursBrutes> tableIdsParametres {
    ids::volume,      ids::coupeBas,    ids::penteBas,     ids::coupeHaut,   ids::penteHaut,    ids::graveFreq,
    ids::graveGain,   ids::cloche1Freq, ids::cloche1Gain,  ids::cloche1Q,    ids::cloche2Freq,  ids::cloche2Gain,
    ids::cloche2Q,    ids::cloche3Freq, ids::cloche3Gain,  ids::cloche3Q,    ids::aiguFreq,     ids::aiguGain,
    ids::compActif,   ids::compSeuil,   ids::compRatio,    ids::compAttaque, ids::compRelache,  ids::compGain,
    ids::compMix,     ids::cloche1Dyn,  ids::cloche1Seuil, ids::cloche2Dyn,  ids::cloche2Seuil, ids::cloche3Dyn,
    ids::cloche3Seuil
};

using ValeursBrutes = std::vector<std::atomic<float>*>;

// Both readers load each raw value once, take no lock and allocate nothing.
ReglagesEQ reglagesEQDepuis (const ValeursBrutes& brutes);
ReglagesComp reglagesCompDepuis (const ValeursBrutes& brutes);
} // namespace vexalune
