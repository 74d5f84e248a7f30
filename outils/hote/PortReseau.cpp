#include "PortReseau.h"

#include "Environnement.h"
#include "Sortie.h"

namespace hote
{
namespace
{
int portLibre()
{
    juce::StreamingSocket s;
    return s.createListener (0, "127.0.0.1") ? s.getBoundPort() : 0;
}
} // namespace

bool appliquerPortReseau (const juce::String& choix, juce::String& erreur)
{
    if (choix.isEmpty())
        return true;
    int port = choix == "libre" ? portLibre() : choix.getIntValue();
    // The five ports above the base must exist too.
    if (port > 65530)
        port = 40000 + port % 1000;
    if (port <= 1024)
    {
        erreur = "aucun port libre pour le reseau";
        return false;
    }
    definirVariable ("MORVELL_PORT_ESSAI", juce::String (port));
    ecrire ("reseau: port de base " + juce::String (port));
    return true;
}
} // namespace hote
