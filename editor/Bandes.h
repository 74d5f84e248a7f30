#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The seven EQ bands as the editor shows them, and small operations on their parameters.
// Message thread only.
namespace vexalune
{
enum class GenreBande : int
{
    coupure = 0,
    plateau = 1,
    cloche = 2
};

// One band; a null ID means the band has no such parameter. Texts are UTF-8.
struct DescripteurBande
{
    const char* etiquette;
    const char* nomBande;
    const char* idFreq;
    const char* idGain;
    const char* idQ;
    const char* idPente;
    GenreBande genre;
    const char* aide;
    const char* idDyn;
    const char* idSeuil;
};

constexpr int nombreBandes = 7;
extern const std::array<DescripteurBande, nombreBandes> tableBandes;

// The parameter's value in its own units; 0 for a null ID or an unknown one.
float lireValeurBrute (const juce::AudioProcessorValueTreeState& arbre, const char* id);

bool estDynamique (const juce::AudioProcessorValueTreeState& arbre, const DescripteurBande& bande);

// Snapped to the parameter's range and set through the host-notifying path, without a gesture.
void reglerValeurReelle (juce::AudioProcessorValueTreeState& arbre, const char* id, float valeur);

// A cut at its end stop (low cut at 20.5 Hz or below, high cut at 19500 Hz or above).
bool coupureInactive (const DescripteurBande& bande, float frequence);

bool estCoupeBas (const DescripteurBande& bande);
} // namespace vexalune
