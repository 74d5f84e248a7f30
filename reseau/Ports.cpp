#include "reseau/Ports.h"

#include <cstdlib>

namespace morvell::reseau
{
int portDepuisTexte (const char* texte)
{
    if (texte == nullptr)
        return portParDefaut;
    // strtol reads like atoi (blanks, sign, digits) but saturates instead of overflowing.
    const long valeur = std::strtol (texte, nullptr, 10);
    if (valeur <= 1024 || valeur > 65535 - (nombrePortsEssayes - 1))
        return portParDefaut;
    return (int) valeur;
}

int portDeBase()
{
    static const int port = portDepuisTexte (std::getenv ("MORVELL_PORT_ESSAI"));
    return port;
}
} // namespace morvell::reseau
