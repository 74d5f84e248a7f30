#pragma once

#include "analyse/BilanMesure.h"

#include <cstdint>
#include <string>

// What kind of instrument a track holds, from its name and its band levels.
namespace morvell::autoreglage
{
enum class TypeInstrument : int32_t
{
    Kick = 0,
    CaisseClaire = 1,
    Percussions = 2,
    Basse = 3,
    Sub = 4,
    Voix = 5,
    Choeurs = 6,
    Lead = 7,
    Accords = 8,
    Effets = 9,
    Batterie = 10,
    Autre = 11,
    Bus = 12
};

// ASCII A-Z to a-z; every other byte (UTF-8 included) is left as it is.
std::string enMinuscules (std::string texte);

// A bus, group, sum or master rather than one instrument (plain substring tests).
bool estPisteBus (const std::string& nom);

// The type the name alone gives: Bus, the first keyword row that matches, or Autre.
TypeInstrument typeDepuisNom (const std::string& nom);

// The type the band levels alone give: Sub, Basse, Percussions or Autre.
TypeInstrument typeDepuisSpectre (const vexalune::BilanMesure& mesure);

// The name's type, overruled by the bands when the name says nothing or the bands contradict it.
TypeInstrument classePiste (const std::string& nom, const vexalune::BilanMesure& mesure);
} // namespace morvell::autoreglage
