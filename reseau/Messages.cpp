#include "reseau/Messages.h"

#include "reseau/Json.h"

#include <cmath>

namespace morvell::reseau
{
namespace
{
// A figure that is not finite travels as a void value (JSON null).
juce::var nombreOuNul (double v)
{
    return std::isfinite (v) ? juce::var (v) : juce::var();
}

template <size_t N>
juce::var tableau (const std::array<double, N>& valeurs)
{
    juce::Array<juce::var> t;
    for (auto v : valeurs)
        t.add (nombreOuNul (v));
    return t;
}
} // namespace

juce::var messageBonjour (const juce::String& id, const juce::String& plugin, const juce::String& role,
                          const juce::String& version, const juce::String& piste, const juce::String& logiciel,
                          const juce::var& parametres)
{
    return objetJson ({ { "type", "bonjour" },
                        { "id", id },
                        { "plugin", plugin },
                        { "role", role },
                        { "version", version },
                        { "piste", piste },
                        { "logiciel", logiciel },
                        { "parametres", parametres } });
}

juce::var messageParametres (const juce::var& parametres)
{
    return objetJson ({ { "type", "parametres" }, { "parametres", parametres } });
}

juce::var messagePiste (const juce::String& piste)
{
    return objetJson ({ { "type", "piste" }, { "piste", piste } });
}

juce::var messageMesures (const Mesures& m)
{
    return objetJson ({ { "type", "mesures" },
                        { "lufs", nombreOuNul (m.lufs) },
                        { "crete", nombreOuNul (m.crete) },
                        { "bandes", tableau (m.bandes) },
                        { "secondes", m.secondes },
                        { "reduction", m.reduction },
                        { "reductionCrete", m.reductionCrete },
                        { "clochesAppliquees", tableau (m.clochesAppliquees) } });
}

juce::var messageBienvenue()
{
    return objetJson ({ { "type", "bienvenue" } });
}

juce::var messageRegler (const juce::String& parametre, double valeur)
{
    return objetJson ({ { "type", "regler" }, { "parametre", parametre }, { "valeur", valeur } });
}

juce::var messageReglerBrut (const juce::String& parametre, double brut)
{
    return objetJson ({ { "type", "regler" }, { "parametre", parametre }, { "brut", brut } });
}
} // namespace morvell::reseau
