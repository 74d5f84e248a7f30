#include "Sortie.h"

#include <cmath>
#include <iostream>

namespace hote
{
void ecrire (const juce::String& ligne)
{
    std::cout << ligne.toStdString() << std::endl;
}

void ecrireErreur (const juce::String& ligne)
{
    std::cout.flush();
    std::cerr << "erreur: " << ligne.toStdString() << std::endl;
}

juce::String texteDb (double amplitude)
{
    if (! (amplitude > 0.0))
        return "-inf";
    return juce::String (20.0 * std::log10 (amplitude), 2);
}

juce::String texteNormalise (float valeur)
{
    return juce::String ((double) valeur, 4);
}

juce::String entreGuillemets (const juce::String& texte)
{
    return "\"" + texte + "\"";
}
} // namespace hote
