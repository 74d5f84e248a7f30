// Every seed of each fuzz target's corpus through the target, as libFuzzer runs it: a broken invariant
// aborts. Under the sanitizers (scripts/asan.sh) the corpora replay there too.
#include "fuzz/Cibles.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
struct Corpus
{
    const char* nom;
    int (*cible) (const uint8_t*, size_t);
    const char* dossier;
};

// Named by its name in test listings.
void PrintTo (const Corpus& c, std::ostream* sortie)
{
    *sortie << c.nom;
}

const Corpus corpus[] = {
    { "etat", vexalune::fuzz::cibleEtat, VEXALUNE_CORPUS_FUZZ "/etat" },
    { "json", vexalune::fuzz::cibleJson, VEXALUNE_CORPUS_FUZZ "/json" },
};

class CorpusFuzz : public ::testing::TestWithParam<Corpus>
{
};
} // namespace

TEST_P (CorpusFuzz, chaqueGraineTraverseSaCible)
{
    const juce::File dossier (juce::String (GetParam().dossier));
    const auto graines = dossier.findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (graines.isEmpty()) << dossier.getFullPathName();
    for (const auto& graine : graines)
    {
        SCOPED_TRACE (graine.getFileName());
        juce::MemoryBlock octets;
        ASSERT_TRUE (graine.loadFileAsData (octets));
        EXPECT_EQ (GetParam().cible (static_cast<const uint8_t*> (octets.getData()), octets.getSize()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Cibles, CorpusFuzz, ::testing::ValuesIn (corpus),
                          [] (const ::testing::TestParamInfo<Corpus>& i) { return std::string (i.param.nom); });
