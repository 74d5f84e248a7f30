// The saved-state loader on a tree with the plug-in's parameters: a refused block changes nothing; a loaded
// one leaves every parameter finite and inside its range, and its next save loads into a fresh tree and
// saves again to the same bytes.
#include "fuzz/Cibles.h"
#include "plugin/EtatSauvegarde.h"
#include "plugin/Parametres.h"
#include "tests/outils/ProcesseurArbre.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vexalune::fuzz
{
namespace
{
void exiger (bool condition, const char* quoi)
{
    if (! condition)
    {
        std::fprintf (stderr, "cibleEtat: %s\n", quoi);
        std::abort();
    }
}

// The parameters and the state type of the plug-in's own tree.
struct Instance : essai::ProcesseurArbre
{
    Instance() : ProcesseurArbre (creerParametres(), "VEXALUNE") {}

    juce::MemoryBlock sauver()
    {
        juce::MemoryBlock b;
        sauverEtat (arbre, b);
        return b;
    }

    bool charger (const juce::MemoryBlock& b) { return chargerEtat (arbre, b.getData(), (int) b.getSize()); }

    bool valeursDansLeursGammes()
    {
        for (auto* p : getParameters())
        {
            const auto* r = dynamic_cast<juce::RangedAudioParameter*> (p);
            const float v = arbre.getRawParameterValue (r->paramID)->load();
            const auto& gamme = r->getNormalisableRange();
            if (! std::isfinite (v) || v < gamme.start || v > gamme.end)
                return false;
        }
        return true;
    }
};
} // namespace

int cibleEtat (const uint8_t* donnees, size_t taille)
{
    Instance instance;
    // Away from the defaults, so that a load that fills them shows.
    for (auto* p : instance.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    const auto avant = instance.sauver();

    const bool charge = chargerEtat (instance.arbre, donnees, (int) std::min (taille, (size_t) INT_MAX));
    const auto apres = instance.sauver();
    if (! charge)
    {
        exiger (apres == avant, "a refused block changed the state");
        return 0;
    }
    exiger (instance.valeursDansLeursGammes(), "a parameter is not finite or out of its range");

    Instance neuve;
    exiger (neuve.charger (apres), "the plug-in's own block was refused");
    exiger (neuve.sauver() == apres, "a save and load changed the state");
    return 0;
}
} // namespace vexalune::fuzz
