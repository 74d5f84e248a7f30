#include "reseau/Json.h"

namespace morvell::reseau
{
juce::var objetJson (std::initializer_list<PaireJson> paires)
{
    auto* objet = new juce::DynamicObject();
    for (const auto& [nom, valeur] : paires)
        objet->setProperty (juce::Identifier (nom), valeur);
    return juce::var (objet);
}
} // namespace morvell::reseau
