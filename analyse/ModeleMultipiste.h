#pragma once

#include "analyse/BilanMesure.h"
#include "analyse/Regles.h"

#include <array>
#include <functional>
#include <vector>

// How the loudness and the peak of a mix of several tracks move when a chosen set of tracks moves by a
// common gain offset, with yes/no tests on that offset. Pure functions over inputs the caller owns.
namespace morvell::autoreglage
{
// A track's loudness corrected by its band balance (weights favour the presence and the top); -200 when its
// loudness is not finite.
double sonieCorrigee (const vexalune::BilanMesure& mesure);

// The caller's inputs, held by reference: they must outlive the model and the tests it hands out. One entry
// per track in every list; a track past the end of selection, decalages or sonies counts as unselected.
struct ModeleNiveaux
{
    const std::vector<AnalysePiste>& pistes;
    const std::vector<bool>& selection;   // the tracks that move
    const std::vector<double>& decalages; // each selected track's own offset, dB
    const std::vector<double>& sonies;    // each selected track's reference loudness, dB
    bool plafondActif = false;
    double plafond = 0.0;       // peak ceiling, dBFS
    double limiteCrete = 0.0;   // dBFS
    double decalageSonie = 0.0; // dB, added to the mix loudness
    double cibleSonie = 0.0;    // LUFS

    // Headroom bound of a track under the ceiling (1000: none; kicks are never bound).
    double margeCrete (size_t piste) const;
    // Gain change of a track for the common offset x, within its headroom and gain limits.
    double variationGain (size_t piste, double x) const;
    // Loudness of the mix for offset x, loudness offset included.
    double sonieTotale (double x) const;
    // Estimated peak of the mix for offset x: summed loudness plus a power-weighted crest factor, never
    // less than 1 dB over the loudest single peak.
    double creteMixEstimee (double x) const;

    struct Tests
    {
        std::array<std::function<bool (double)>, 2> creteSousLimite;
        std::function<bool (double)> sonieSousCible;
    };
    Tests tests() const;

    bool selectionnee (size_t piste) const;
};
} // namespace morvell::autoreglage
