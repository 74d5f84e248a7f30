/*
 * The table of the seven bands the editor draws, plus helpers that read and write their parameters
 * through the parameter tree by ID. A null ID in the table means the band lacks that control, and
 * every helper treats null or unknown IDs as a no-op or 0.
 */
#include "editor/Bandes.h"

#include "dsp/IdsParametres.h"

#include <cstring>

namespace vexalune
{
namespace
{
// Shared by the three bells, whose help text differs only in the band it sits on.
constexpr const char* aideCloche =
    "Bell : monte ou creuse une zone autour de cette fréquence. Q : la largeur (petit = large, grand = étroit).";
} // namespace

// Ordered low to high: low cut, low shelf, three bells, high shelf, high cut. Only the cuts carry
// a slope ID and no gain. Only the bells carry Q, dynamic and threshold IDs.
const std::array<DescripteurBande, nombreBandes> tableBandes { {
    { "LC", "Low Cut", ids::coupeBas, nullptr, nullptr, ids::penteBas, GenreBande::coupure,
      "Low Cut : coupe le grave inutile sous cette fréquence (souffle, grondement, grave qui encombre le mix).",
      nullptr, nullptr },
    { "L", "Low Shelf", ids::graveFreq, ids::graveGain, nullptr, nullptr, GenreBande::plateau,
      "Low Shelf : monte ou baisse tout le grave sous cette fréquence.", nullptr, nullptr },
    { "1", "Bell 1", ids::cloche1Freq, ids::cloche1Gain, ids::cloche1Q, nullptr, GenreBande::cloche, aideCloche,
      ids::cloche1Dyn, ids::cloche1Seuil },
    { "2", "Bell 2", ids::cloche2Freq, ids::cloche2Gain, ids::cloche2Q, nullptr, GenreBande::cloche, aideCloche,
      ids::cloche2Dyn, ids::cloche2Seuil },
    { "3", "Bell 3", ids::cloche3Freq, ids::cloche3Gain, ids::cloche3Q, nullptr, GenreBande::cloche, aideCloche,
      ids::cloche3Dyn, ids::cloche3Seuil },
    { "H", "High Shelf", ids::aiguFreq, ids::aiguGain, nullptr, nullptr, GenreBande::plateau,
      "High Shelf : monte ou baisse tout l'aigu au-dessus de cette fréquence (l'air, la brillance).", nullptr,
      nullptr },
    { "HC", "High Cut", ids::coupeHaut, nullptr, nullptr, ids::penteHaut, GenreBande::coupure,
      "High Cut : coupe l'aigu au-dessus de cette fréquence (souffle, dureté, son plus lointain).", nullptr, nullptr },
} };

float lireValeurBrute (const juce::AudioProcessorValueTreeState& arbre, const char* id)
{
    if (id == nullptr)
        return 0.0f;
    // getRawParameterValue yields null for an ID the tree lacks, giving the same 0 as a null ID.
    if (const auto* valeur = arbre.getRawParameterValue (id))
        return valeur->load();
    return 0.0f;
}

bool estDynamique (const juce::AudioProcessorValueTreeState& arbre, const DescripteurBande& bande)
{
    // A boolean parameter reads as 0 or 1, so 0.5 splits them. A band without a dynamic ID is
    // never dynamic.
    return bande.idDyn != nullptr && lireValeurBrute (arbre, bande.idDyn) > 0.5f;
}

void reglerValeurReelle (juce::AudioProcessorValueTreeState& arbre, const char* id, float valeur)
{
    auto* parametre = id != nullptr ? arbre.getParameter (id) : nullptr;
    if (parametre == nullptr)
        return;
    const auto& gamme = parametre->getNormalisableRange();
    // snapToLegalValue clamps into the range and applies its step before normalising, so a value
    // past the range lands on its end.
    parametre->setValueNotifyingHost (gamme.convertTo0to1 (gamme.snapToLegalValue (valeur)));
}

bool estCoupeBas (const DescripteurBande& bande)
{
    // Compares the ID strings by content, not by pointer.
    return bande.idFreq != nullptr && std::strcmp (bande.idFreq, ids::coupeBas) == 0;
}

bool coupureInactive (const DescripteurBande& bande, float frequence)
{
    if (bande.genre != GenreBande::coupure)
        return false;
    // The low cut's default of 20 Hz is ≤ 20.5 and counts as inactive. Any non-low-cut band
    // reaching here is the high cut.
    return estCoupeBas (bande) ? frequence <= 20.5f : frequence >= 19500.0f;
}
} // namespace vexalune
