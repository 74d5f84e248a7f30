#pragma once

#include "analyse/BilanMesure.h"
#include "editor/Bandes.h"

#include <juce_core/juce_core.h>

// Every text the editor makes from a value, as pure functions.
namespace vexalune
{
// One decimal, decimal comma: 2.54 gives 2,5; -3 gives -3,0.
juce::String texteDecimal (double x);

// The live gain of a dynamic bell: +2,5 dB, -3,0 dB, 0,0 dB (under 0.05 dB either way).
juce::String texteGainDynamique (float gainDb);

// The selected band's description under the band pills.
juce::String descriptionBande (const DescripteurBande& bande, bool dynamique);

// The caption under the "COMP" heading.
juce::String legendeComp (bool actif, bool relie);

// The screen's grid labels: 30, 500, 1k, 10k; -12, 0, +6.
juce::String libelleFrequence (int hertz);
juce::String libelleGain (int db);

// A handle's tooltip.
juce::String aidePoignee (const DescripteurBande& bande);

// The screen's status line: the automatic setting's message, or else the output loudness, then the link.
struct LigneStatut
{
    juce::String texte;
    bool message = false; // the automatic setting's message (bold, squeezed to fit) rather than the loudness line
    bool echec = false;   // that message tells a failure (drawn in a quieter colour)
};

LigneStatut ligneStatut (const juce::String& message, bool relie, const BilanMesure& bilan);

// How long the automatic setting's message stays on the status line once the setting is at rest.
constexpr double dureeMessageAutoMs = 8000.0;

// The message stays while the setting listens or computes, and for 8 s after it was set; then the status
// line shows the loudness again.
bool messageEnVue (int etatAuto, double ageMs);
} // namespace vexalune
