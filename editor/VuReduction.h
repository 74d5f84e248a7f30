#pragma once

#include "editor/Palette.h"
#include "editor/VexaluneEditor.h"

#include <array>

namespace vexalune
{
// Where the meter's parts lie in a component of W x H.
struct GeometrieVu
{
    int legende = 0;               // height of the "GR" strip at the top
    int valeur = 0;                // height of the value strip at the bottom
    juce::Rectangle<int> barre;    // the bar, 12 wide, hanging from its top
    std::array<float, 5> graduees; // rows of 0, 5, 10, 15 and 20 dB (not rounded)
};

GeometrieVu geometrieVu (int largeur, int hauteur);

// "0,0 dB" under 0.05 dB, otherwise the reduction as a negative number with one decimal.
juce::String texteReduction (float reductionDb);

// The meter's next reading for a compressor reading: up at once, down by at most 0.4 dB per tick; a reading
// that is not a finite, non-negative number counts as 0, and 60 dB is the most it shows.
float prochaineReduction (float ancienne, float cible);

void dessinerVuReduction (juce::Graphics& g, int largeur, int hauteur, const Palette& p, float reductionDb);
} // namespace vexalune

// The compressor's gain-reduction meter; the editor sets reductionDb. Message thread only.
class VexaluneEditor::VuReduction : public juce::Component, public juce::SettableTooltipClient
{
public:
    VuReduction() = default;
    ~VuReduction() override;

    void paint (juce::Graphics& g) override;

    float reductionDb = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (VuReduction)
};
