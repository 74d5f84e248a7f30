#pragma once

#include "analyse/BilanMesure.h"
#include "analyse/Classification.h"

#include <string>

// First EQ and compressor proposal for a classified, measured track.
namespace morvell::autoreglage
{
struct PropositionEQ
{
    float coupeBas = 0.0f; // Hz; below 20.5 means no low cut
    float gain300 = 0.0f;  // bell at 300 Hz, dB
    float gain3500 = 0.0f; // bell at 3.5 kHz, dB
    float gain10k = 0.0f;  // high shelf at 10 kHz, dB
};

struct PropositionComp
{
    bool actif = false;
    float ratio = 1.0f;
    float attaque = 10.0f;       // ms
    float relache = 100.0f;      // ms
    float reductionCible = 0.0f; // dB of peak gain reduction to reach on the track
};

// One track as the rules and the multi-track model see it.
struct AnalysePiste
{
    std::string nom; // UTF-8
    vexalune::BilanMesure mesure;
    TypeInstrument type = TypeInstrument::Autre;
    double gainMin = -24.0; // dB
    double gainMax = 12.0;  // dB
};

// Nearest multiple of 0.5, halves away from zero.
double auDemiDb (double x);

// Low cut, 300 Hz cut, presence and air from the type and the band levels. The measurement must be valid.
PropositionEQ eqAuto (const AnalysePiste& piste);

// The compressor preset of the type; inactive for effects, buses and a track without a finite peak.
PropositionComp compAuto (const AnalysePiste& piste);

// Mean power gain in dB of a proposal over analysis band 0..5 (0 for any other index).
double reponseBande (const PropositionEQ& proposition, int bande);
} // namespace morvell::autoreglage
