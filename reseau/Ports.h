#pragma once

// Loopback ports on which members look for the leader.
namespace morvell::reseau
{
constexpr int portParDefaut = 47860;
constexpr int nombrePortsEssayes = 6;

// Base port for a value of MORVELL_PORT_ESSAI (nullptr when unset), read as atoi reads it. Values of
// 1024 or less, and bases whose six ports would pass 65535, give portParDefaut.
int portDepuisTexte (const char* texte);

// Any thread: the base port of this process, read from the environment at the first call only.
int portDeBase();
} // namespace morvell::reseau
