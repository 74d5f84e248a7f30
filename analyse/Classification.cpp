#include "analyse/Classification.h"

#include <algorithm>
#include <initializer_list>

namespace morvell::autoreglage
{
namespace
{
enum class Correspondance
{
    contient,
    commencePar,
    debutDeMot
};

struct Rangee
{
    TypeInstrument type;
    Correspondance correspondance;
    std::initializer_list<const char*> motsCles;
};

// Tried in this order: the first row with a match decides (kick before drum, drum before bass,
// backing vocals before lead vocals before melodic leads).
const Rangee rangees[] = {
    { TypeInstrument::Kick, Correspondance::contient, { "kick", "kck", "kic" } },
    { TypeInstrument::Kick, Correspondance::commencePar, { "bd" } },
    { TypeInstrument::CaisseClaire, Correspondance::contient, { "snare", "snr", "clap", "clp", "snap" } },
    { TypeInstrument::CaisseClaire, Correspondance::debutDeMot, { "rim" } },
    { TypeInstrument::CaisseClaire, Correspondance::commencePar, { "sn" } },
    { TypeInstrument::Batterie, Correspondance::contient, { "kit", "drum", "drm", "batterie", "loop", "break" } },
    { TypeInstrument::Percussions,
      Correspondance::contient,
      { "hh", "h-h", "hat", "cym", "ride", "crash", "shak", "shk", "tamb", "perc", "conga", "bongo", "toms" } },
    { TypeInstrument::Sub, Correspondance::contient, { "sub", "808" } },
    { TypeInstrument::Basse, Correspondance::contient, { "bass", "bss" } },
    { TypeInstrument::Choeurs,
      Correspondance::contient,
      { "choir", "choeur", "chœur", "bvox", "bgv", "back", "adlib", "ad lib", "harmo" } },
    { TypeInstrument::Voix, Correspondance::contient, { "vox", "voc", "voix", "vocal", "chant", "rap" } },
    { TypeInstrument::Effets,
      Correspondance::contient,
      { "fx", "riser", "sweep", "impact", "noise", "uplift", "downlift", "whoosh", "atmo", "amb" } },
    { TypeInstrument::Accords,
      Correspondance::contient,
      { "pad", "string", "str", "violin", "viol", "cello", "chord", "piano", "pno", "keys", "organ", "orgue", "harp",
        "glsp", "glock", "bell", "orch", "rhodes" } },
    { TypeInstrument::Lead,
      Correspondance::contient,
      { "lead", "trmpt", "trump", "trp", "sax", "flute", "flsolo", "solo", "gtr", "guit", "pluck", "brass", "brs",
        "horn", "tbn", "trombone", "melo", "arp" } },
};

bool estLettreAscii (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool contient (const std::string& texte, const char* mot)
{
    return texte.find (mot) != std::string::npos;
}

bool commencePar (const std::string& texte, const char* mot)
{
    return texte.rfind (mot, 0) == 0;
}

// Some occurrence begins the name or follows a byte that is not an ASCII letter.
bool debutDeMot (const std::string& texte, const std::string& mot)
{
    for (auto p = texte.find (mot); p != std::string::npos; p = texte.find (mot, p + 1))
        if (p == 0 || ! estLettreAscii (texte[p - 1]))
            return true;
    return false;
}

bool correspond (const std::string& texte, Correspondance c, const char* mot)
{
    switch (c)
    {
        case Correspondance::contient: return contient (texte, mot);
        case Correspondance::commencePar: return commencePar (texte, mot);
        case Correspondance::debutDeMot: return debutDeMot (texte, mot);
    }
    return false;
}

double bande (const vexalune::BilanMesure& m, int index)
{
    return m.bandes[(size_t) index];
}
} // namespace

std::string enMinuscules (std::string texte)
{
    for (auto& c : texte)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return texte;
}

bool estPisteBus (const std::string& nom)
{
    const auto n = enMinuscules (nom);
    for (const char* mot : { "st out", "stereo out", "master", "/", "bus", "aux", "somme", "sum", "stack", "group" })
        if (contient (n, mot))
            return true;
    for (const char* mot : { "out ", "out1", "output", "grp", "fx bus" })
        if (commencePar (n, mot))
            return true;
    return false;
}

TypeInstrument typeDepuisNom (const std::string& nom)
{
    if (estPisteBus (nom))
        return TypeInstrument::Bus;
    const auto n = enMinuscules (nom);
    for (const auto& rangee : rangees)
        for (const char* mot : rangee.motsCles)
            if (correspond (n, rangee.correspondance, mot))
                return rangee.type;
    return TypeInstrument::Autre;
}

TypeInstrument typeDepuisSpectre (const vexalune::BilanMesure& mesure)
{
    const double sub = bande (mesure, 0), basses = bande (mesure, 1);
    const double presence = bande (mesure, 4), aigus = bande (mesure, 5);
    if (sub > -3.0)
        return TypeInstrument::Sub;
    if (std::max (sub, basses) > -4.0)
        return TypeInstrument::Basse;
    if (aigus > -8.0 || presence > -5.0)
        return TypeInstrument::Percussions;
    return TypeInstrument::Autre;
}

TypeInstrument classePiste (const std::string& nom, const vexalune::BilanMesure& mesure)
{
    const auto t = typeDepuisNom (nom);
    if (t == TypeInstrument::Bus)
        return t;

    const double grave = std::max (bande (mesure, 0), bande (mesure, 1));
    const double haut = std::max (bande (mesure, 4), bande (mesure, 5));
    const bool graveSansGrave =
        (t == TypeInstrument::Kick || t == TypeInstrument::Basse || t == TypeInstrument::Sub) && grave < -12.0;
    const bool percussionSansAigu = t == TypeInstrument::Percussions && haut < -15.0;
    if (graveSansGrave || percussionSansAigu || t == TypeInstrument::Autre)
        return typeDepuisSpectre (mesure);
    return t;
}
} // namespace morvell::autoreglage
