#pragma once

#include "analyse/Regles.h"
#include "dsp/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// Measurements of the automatic setting on the captured audio: rendering through an EQ, an averaged
// spectrum with octave levels and a resonance test, the dynamics of one band, an offline compressor run,
// and the correction of a proposal toward a target balance. Worker thread; each call owns its engines.
namespace morvell::autoreglage
{
// Summed power spectrum (8192-point frames); only ratios between bands are meaningful.
struct SpectreMoyen
{
    double frequence = 0.0;
    double largeurBin = 0.0;
    std::vector<double> puissance; // bins 0..4096
};

struct ResonanceMesuree
{
    double exces = 0.0; // dB over the mean of the neighbouring octaves
    bool detectee = false;
};

struct DynamiqueMesuree
{
    double ecartRapport = 0.0;   // P90 - P50 of the band-to-rest ratios, dB
    double niveauMedian = -30.0; // P50 of the band levels, dBFS as a sine peak
    double ecartNiveau = 0.0;    // P90 - P50 of the band levels, dB
    int32_t fenetres = 0;        // windows retained
};

struct ReductionSimulee
{
    double crete = 0.0;   // mean of the windows' peak reductions, dB
    double moyenne = 0.0; // mean of the windows' mean reductions, dB
};

// Target balances, dB relative to the six bands' total, Sub to Aigus.
inline constexpr std::array<double, 6> ciblesBasses { -2.0, -5.1, -17.7, -39.9, -40.0, -40.0 };
inline constexpr std::array<double, 6> ciblesVoix { -40.0, -21.8, -6.9, -2.3, -9.2, -10.9 };
inline constexpr std::array<double, 6> ciblesMelodiques { -38.2, -17.4, -6.4, -2.5, -11.0, -26.5 };

// n channels of the source (the last one repeated when it has fewer) through a fresh EQ engine whose
// settings apply from the first sample. Non-finite source samples enter as silence.
juce::AudioBuffer<float> rendreEQ (const juce::AudioBuffer<float>& source, int n, double frequence,
                                   const vexalune::ReglagesEQ& reglages);

// Hann-windowed 8192-point frames of the channel mean, hop 4096; the first frame is always taken.
SpectreMoyen spectreMoyen (const juce::AudioBuffer<float>& audio, double frequence);

// Power over bins 1..4096 with lo <= f < hi, in dB (floor -300).
double niveauBande (const SpectreMoyen& spectre, double lo, double hi);

// Whether the octave around f stands out of its neighbours without being the spectrum's main body.
ResonanceMesuree resonance (const SpectreMoyen& spectre, double f);

// Band-to-rest ratio and band level over 21 ms windows of a band-pass at f.
DynamiqueMesuree dynamiqueBande (const juce::AudioBuffer<float>& audio, double frequence, double f, double q);

// Linear interpolation between order statistics; NaN for an empty list.
double quantile (std::vector<double> valeurs, double q);

// The source through a fresh compressor in 0.3 s windows, scratch receiving the compressed copy.
ReductionSimulee simulerComp (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& scratch,
                              double frequence, const vexalune::ReglagesComp& reglages);

// Moves the proposal's gains toward the type's target balance (vocal, melodic and bass types only).
void corrigerVersCible (const AnalysePiste& piste, PropositionEQ& proposition);
} // namespace morvell::autoreglage
