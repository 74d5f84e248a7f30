/*
 * Declares each parameter's identifier once as a string constant, plus per-bell arrays so that
 * code can loop over bells 0..2 instead of naming each bell's IDs in turn.
 */
#pragma once

// The parameter IDs, the one place every floor takes them from. The tree, the saved state, the
// network, the automatic setting and the editor all reach a parameter through these names.
namespace vexalune::ids
{
// Each text spells exactly like its constant's name, so searching for either one finds both.
inline constexpr const char* volume = "volume";
inline constexpr const char* coupeBas = "coupeBas";
inline constexpr const char* penteBas = "penteBas";
inline constexpr const char* coupeHaut = "coupeHaut";
inline constexpr const char* penteHaut = "penteHaut";
inline constexpr const char* graveFreq = "graveFreq";
inline constexpr const char* graveGain = "graveGain";
inline constexpr const char* cloche1Freq = "cloche1Freq";
inline constexpr const char* cloche1Gain = "cloche1Gain";
inline constexpr const char* cloche1Q = "cloche1Q";
inline constexpr const char* cloche2Freq = "cloche2Freq";
inline constexpr const char* cloche2Gain = "cloche2Gain";
inline constexpr const char* cloche2Q = "cloche2Q";
inline constexpr const char* cloche3Freq = "cloche3Freq";
inline constexpr const char* cloche3Gain = "cloche3Gain";
inline constexpr const char* cloche3Q = "cloche3Q";
inline constexpr const char* aiguFreq = "aiguFreq";
inline constexpr const char* aiguGain = "aiguGain";
// The IDs from here on cover the phase switch, the compressor group (comp…), the dynamic-bell
// group and then pan and instrument.
inline constexpr const char* phase = "phase";
inline constexpr const char* compActif = "compActif";
inline constexpr const char* compSeuil = "compSeuil";
inline constexpr const char* compRatio = "compRatio";
inline constexpr const char* compAttaque = "compAttaque";
inline constexpr const char* compRelache = "compRelache";
inline constexpr const char* compGain = "compGain";
inline constexpr const char* compMix = "compMix";
// The Dyn and Seuil IDs count bells from 1, like the Freq, Gain and Q IDs above.
inline constexpr const char* cloche1Dyn = "cloche1Dyn";
inline constexpr const char* cloche1Seuil = "cloche1Seuil";
inline constexpr const char* cloche2Dyn = "cloche2Dyn";
inline constexpr const char* cloche2Seuil = "cloche2Seuil";
inline constexpr const char* cloche3Dyn = "cloche3Dyn";
inline constexpr const char* cloche3Seuil = "cloche3Seuil";
inline constexpr const char* pan = "pan";
inline constexpr const char* instrument = "instrument";

// The bells' IDs by bell number 0..2.
inline constexpr const char* clocheFreq[3] = { cloche1Freq, cloche2Freq, cloche3Freq };
// Index b of each array holds the ID of bell b+1: clocheGain[0] is cloche1Gain and clocheGain[2]
// is cloche3Gain. The arrays point to the same constants declared above.
inline constexpr const char* clocheGain[3] = { cloche1Gain, cloche2Gain, cloche3Gain };
inline constexpr const char* clocheQ[3] = { cloche1Q, cloche2Q, cloche3Q };
inline constexpr const char* clocheDyn[3] = { cloche1Dyn, cloche2Dyn, cloche3Dyn };
inline constexpr const char* clocheSeuil[3] = { cloche1Seuil, cloche2Seuil, cloche3Seuil };
} // namespace vexalune::ids
