/*
 * Checks how a port base is parsed from environment text, and that portDeBase reads the
 * environment only once per process.
 */
#include "reseau/Ports.h"

#include <gtest/gtest.h>

#include <cstdlib>

using morvell::reseau::portDepuisTexte;

TEST (Ports, valeurDeLEnvironnement)
{
    // Absent, empty, non-numeric, negative, 1024, or too-large values give the default 47860;
    // leading blanks, trailing junk and a plus sign are accepted.
    const std::pair<const char*, int> cas[] = {
        { nullptr, 47860 },   { "", 47860 },
        { "abc", 47860 },     { "1024", 47860 },
        { "-5", 47860 },      { "1025", 1025 },
        { " 50000x", 50000 }, { "+2000", 2000 },
        { "65530", 65530 }, // base + 5 = 65535, the last port
        { "65531", 47860 }, // would pass 65535: not wrapped to unrelated ports
        { "70000", 47860 },   { "99999999999999999999", 47860 },
    };
    for (auto [texte, attendu] : cas)
        EXPECT_EQ (portDepuisTexte (texte), attendu) << (texte ? texte : "(absent)");
}

TEST (Ports, luUneFoisParProcessus)
{
    const char* avant = std::getenv ("MORVELL_PORT_ESSAI");
    const int base = morvell::reseau::portDeBase();
    EXPECT_EQ (base, portDepuisTexte (avant));

    const std::string sauvegarde = avant ? avant : "";
    ::setenv ("MORVELL_PORT_ESSAI", "1025", 1);
    EXPECT_EQ (morvell::reseau::portDeBase(), base);
    if (avant != nullptr)
        ::setenv ("MORVELL_PORT_ESSAI", sauvegarde.c_str(), 1);
    else
        ::unsetenv ("MORVELL_PORT_ESSAI");
}
