/*
 * Checks the track classifiers against case tables: the name alone, the band levels alone, then
 * both together, where the bands may overrule the name. Each table row is run in a loop, and the
 * row's name or description is streamed into the failure message so a failing case identifies
 * itself. A helper builds a measure with fixed loudness and peak, so that between cases only the
 * six band levels change.
 */
#include "analyse/Classification.h"

#include <gtest/gtest.h>

namespace
{
using morvell::autoreglage::TypeInstrument;
using vexalune::BilanMesure;

// Band levels in dB, Sub to Aigus.
BilanMesure bandes (double s, double b, double bm, double m, double p, double a)
{
    // Both validity flags are set, so every case is a measure marked valid with valid bands.
    BilanMesure r;
    r.valide = r.bandesValides = true;
    // Loudness and peak are the same in every case, so only the band levels decide the result.
    r.lufs = -18.0;
    r.creteDb = -3.0;
    r.bandes = { s, b, bm, m, p, a };
    return r;
}

TEST (Classification, minusculesAsciiSeulement)
{
    // Digits and spaces are kept; only the ASCII letters change case.
    EXPECT_EQ (morvell::autoreglage::enMinuscules ("Kick IN 2"), "kick in 2");
    // Non-ASCII bytes pass through: an upper-case Œ stays upper-case.
    EXPECT_EQ (morvell::autoreglage::enMinuscules ("CHŒUR Été"), "chŒur Été");
}

TEST (Classification, typeDepuisLeNom)
{
    struct Cas
    {
        const char* nom;
        TypeInstrument attendu;
    };
    // Matching is on the lower-cased name. "BD 808" is a Kick, but "808" alone is a Sub, and "Bass
    // Drum" is Batterie rather than Basse.
    const Cas cas[] = {
        { "Kick In", TypeInstrument::Kick },
        { "KICK", TypeInstrument::Kick },
        { "kick sub", TypeInstrument::Kick },
        { "BD 808", TypeInstrument::Kick },
        { "Bass Drum", TypeInstrument::Batterie },
        { "Snare Top", TypeInstrument::CaisseClaire },
        { "Rimshot", TypeInstrument::CaisseClaire },
        { "snare rim", TypeInstrument::CaisseClaire },
        { "prime rim", TypeInstrument::CaisseClaire }, // the second "rim" starts a word
        { "Prime", TypeInstrument::Autre },
        { "SN 2", TypeInstrument::CaisseClaire },
        { "Drum Loop", TypeInstrument::Batterie },
        { "Hats", TypeInstrument::Percussions },
        { "Conga", TypeInstrument::Percussions },
        { "808", TypeInstrument::Sub },
        { "Synth Bass", TypeInstrument::Basse },
        { "Lead Vox", TypeInstrument::Voix },
        { "Backing Vox", TypeInstrument::Choeurs },
        { "Chœurs", TypeInstrument::Choeurs },
        { "Trap Beat", TypeInstrument::Voix },
        { "Riser FX", TypeInstrument::Effets },
        { "Strings", TypeInstrument::Accords },
        { "Rhodes", TypeInstrument::Accords },
        { "Guitar", TypeInstrument::Lead },
        { "Sax Solo", TypeInstrument::Lead },
        { "", TypeInstrument::Autre },
        { "Audio 7", TypeInstrument::Autre },
        // Buses win before any instrument keyword.
        { "Drum Bus", TypeInstrument::Bus },
        { "Master", TypeInstrument::Bus },
        { "Group 2", TypeInstrument::Bus },
        { "FX Bus", TypeInstrument::Bus },
        { "Output 1", TypeInstrument::Bus },
        { "Kick/Snare", TypeInstrument::Bus },
        { "Stereo Out", TypeInstrument::Bus },
        { "GRP Keys", TypeInstrument::Bus },
        { "Summer Pad", TypeInstrument::Bus }, // plain substring: "sum"
        { "out 3", TypeInstrument::Bus },
        { "Shout", TypeInstrument::Autre }, // "out " only counts at the start
    };
    for (const auto& c : cas)
        EXPECT_EQ (morvell::autoreglage::typeDepuisNom (c.nom), c.attendu) << '"' << c.nom << '"';
}

TEST (Classification, typeDepuisLesBandes)
{
    struct Cas
    {
        const char* quoi;
        BilanMesure mesure;
        TypeInstrument attendu;
    };
    // The rows pin the edges of the thresholds. Sub at -2 dB is a Sub, but exactly -3 dB falls
    // back to Basse. Basses at exactly -4 dB with no sub is Autre. A strong Presence or Aigus band
    // alone gives Percussions.
    const Cas cas[] = {
        { "Sub a -2", bandes (-2, -30, -30, -30, -30, -30), TypeInstrument::Sub },
        { "Sub a -3 pile: plus un sub, encore une basse", bandes (-3, -30, -30, -30, -30, -30), TypeInstrument::Basse },
        { "Sub -3.5, Basses -3.9", bandes (-3.5, -3.9, -10, -10, -10, -10), TypeInstrument::Basse },
        { "Basses a -4 pile", bandes (-20, -4, -10, -10, -10, -10), TypeInstrument::Autre },
        { "Aigus a -7", bandes (-20, -20, -10, -10, -20, -7), TypeInstrument::Percussions },
        { "Presence a -4", bandes (-20, -20, -10, -10, -4, -20), TypeInstrument::Percussions },
        { "tout au milieu", bandes (-20, -20, -3, -2, -9, -12), TypeInstrument::Autre },
    };
    for (const auto& c : cas)
        EXPECT_EQ (morvell::autoreglage::typeDepuisSpectre (c.mesure), c.attendu) << c.quoi;
}

TEST (Classification, lesBandesCorrigentLeNom)
{
    struct Cas
    {
        const char* nom;
        BilanMesure mesure;
        TypeInstrument attendu;
    };
    // These two measures differ only in the Basses band, -13 versus -12 dB. That one dB decides
    // whether a track named Kick stays a Kick.
    const auto sansGraveAvecPresence = bandes (-20, -13, -10, -8, -4, -10);
    const auto graveJusteSuffisant = bandes (-20, -12, -10, -8, -4, -10);
    const auto sansAigu = bandes (-20, -20, -5, -3, -16, -18);
    const auto avecSub = bandes (-2, -5, -10, -12, -20, -30);
    // The bands correct a name in both directions. Kick or Bass with no low end becomes
    // Percussions, and 808 or Hats with no top end falls to Autre. Hats with a strong sub becomes
    // a Sub. An unnamed or generic track takes the bands' verdict, and a bus name is kept whatever
    // the bands say.
    const Cas cas[] = {
        { "Kick", sansGraveAvecPresence, TypeInstrument::Percussions },
        { "Kick", graveJusteSuffisant, TypeInstrument::Kick },
        { "Bass", sansGraveAvecPresence, TypeInstrument::Percussions },
        { "808", sansAigu, TypeInstrument::Autre },
        { "Hats", sansAigu, TypeInstrument::Autre },
        { "Hats", avecSub, TypeInstrument::Sub },
        { "", avecSub, TypeInstrument::Sub },
        { "Audio 3", sansGraveAvecPresence, TypeInstrument::Percussions },
        { "Lead Vox", avecSub, TypeInstrument::Voix }, // the bands only judge kicks, basses and percussion
        { "Master", avecSub, TypeInstrument::Bus },
    };
    for (const auto& c : cas)
        EXPECT_EQ (morvell::autoreglage::classePiste (c.nom, c.mesure), c.attendu) << '"' << c.nom << '"';
}
} // namespace
