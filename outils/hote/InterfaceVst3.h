#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Straight VST3 calls for what JUCE's hosting classes do not show: the factory's own strings
// (vendor, web address, SDK string, class identifiers) and raw bus arrangements.
namespace hote
{
struct ClasseVst3
{
    juce::String categorie, nom, sousCategories, fabricant, version, sdk, identifiant;
};

struct UsineVst3
{
    juce::String fabricant, site, courriel;
    bool unicode = false;
    std::vector<ClasseVst3> classes;
};

// What JUCE's VST3 hosting opens for a bundle folder: the folder itself, or on Windows (JUCE 7) the DLL
// inside it.
juce::File cheminPourJuce (const juce::File& bundle);

// Reads the factory of the bundle's module; call it while the module is loaded (an instance exists).
bool lireUsine (const juce::File& bundle, UsineVst3& usine, juce::String& erreur);

// Speaker arrangements by name: "aucune" (empty), "mono", "stereo", "5.1".
uint64_t disposition (const juce::String& nom);

// Offers one input and one output arrangement to a deactivated component (JUCE's
// getPlatformSpecificData of a VST3 instance); true when it takes both exactly as offered.
bool essayerDisposition (void* composant, uint64_t entree, uint64_t sortie);
} // namespace hote
