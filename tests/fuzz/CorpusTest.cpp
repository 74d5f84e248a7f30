// Every seed of each fuzz target's corpus through the target: a broken invariant aborts the run.
#include "fuzz/Cibles.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
struct Corpus
{
    const char* nom;
    int (*cible) (const uint8_t*, size_t);
    const char* dossier;
};

const Corpus corpus[] = {
    { "etat", vexalune::fuzz::cibleEtat, "etat" },
};
} // namespace

TEST (CorpusFuzz, chaqueGraineParSaCible)
{
    for (const auto& c : corpus)
    {
        const auto fichiers =
            juce::File (VEXALUNE_CORPUS).getChildFile (c.dossier).findChildFiles (juce::File::findFiles, false);
        EXPECT_FALSE (fichiers.isEmpty()) << c.nom;
        for (const auto& f : fichiers)
        {
            SCOPED_TRACE (f.getFileName());
            juce::MemoryBlock octets;
            ASSERT_TRUE (f.loadFileAsData (octets));
            EXPECT_EQ (c.cible (static_cast<const uint8_t*> (octets.getData()), octets.getSize()), 0);
        }
    }
}
