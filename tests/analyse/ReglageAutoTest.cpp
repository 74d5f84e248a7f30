/*
 * Tests the automatic track setup, which takes a capture, its rate, a track name and an instrument
 * choice. It returns a Resultat holding either an error text, or an ordered list of parameter ids
 * with values plus a French summary. The building blocks are tested first: number and frequency
 * texts, type names and the choice mapping, output-track names, rediger turning a Decision into
 * settings and text, nouveauxReglages merging a Decision into EQ settings, and chercherSeuil.
 * End-to-end cases then pin the refusal order, the loudness floor, the threshold search through an
 * injected simulation, dynamic bells, typing, odd captures and concurrent calls.
 */
#include "analyse/ReglageAuto.h"
#include "analyse/Captures.h"
#include "analyse/MesurePiste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace morvell::autoreglage;
using T = TypeInstrument;
constexpr double fs = 48000.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infini = std::numeric_limits<double>::infinity();

using Paires = std::vector<std::pair<std::string, float>>;

// Keeps the settings in their order, so comparing with an expected list checks ids, values and
// order together.
Paires paires (const Resultat& r)
{
    Paires p;
    for (const auto& [id, v] : r.reglages)
        p.emplace_back (id.toStdString(), v);
    return p;
}

// Returns the first value stored under id, or nothing when that parameter was not written. Tests
// use the empty case to show that a field was left alone.
std::optional<float> valeur (const Resultat& r, const char* id)
{
    for (const auto& [i, v] : r.reglages)
        if (i == id)
            return v;
    return std::nullopt;
}

std::string resume (const Resultat& r)
{
    return r.resume.toStdString();
}

// Compares everything a caller can see, so two runs can be shown to give identical output.
bool memes (const Resultat& a, const Resultat& b)
{
    return a.reglages == b.reglages && a.resume == b.resume && a.erreur == b.erreur;
}

// A refusal, or a summary with finite values: never anything in between.
void verifierDefini (const Resultat& r, const std::string& quoi)
{
    // A refusal must carry neither settings nor summary.
    if (r.erreur.isNotEmpty())
    {
        EXPECT_TRUE (r.reglages.empty()) << quoi;
        EXPECT_TRUE (r.resume.isEmpty()) << quoi;
        return;
    }
    EXPECT_TRUE (r.resume.isNotEmpty()) << quoi;
    EXPECT_FALSE (r.reglages.empty()) << quoi;
    // An accepted result must hold only finite values, whatever the capture was.
    for (const auto& [id, v] : r.reglages)
        EXPECT_TRUE (std::isfinite (v)) << quoi << " " << id;
}

// The refusal texts, byte for byte: guillemets with ordinary spaces inside, one-character ellipsis.
const std::string pasAssez = "je n'ai pas assez entendu ta piste";
const std::string neTouchePas = "l'instrument est r\xC3\xA9gl\xC3\xA9 sur \xC2\xAB Ne pas toucher \xC2\xBB";
const std::string sortie = "il r\xC3\xA8gle une piste (kick, basse, voix\xE2\x80\xA6) ; sur la sortie, c'est le mix "
                           "automatique d'Ostervia qui r\xC3\xA8gle Vexalune";
const std::string tropFaible = "ta piste est trop faible : je n'ai rien pu mesurer";

TEST (TextesResume, nombresGainsEtFrequences)
{
    // Numbers keep one decimal with a comma, and a zero decimal is dropped. A negative zero never
    // shows: -0.04 prints 0, 2.96 prints 3 and 2.94 prints 2,9.
    const std::pair<double, const char*> nombres[] = {
        { 4.0, "4" },  { 2.5, "2,5" },  { 3.5, "3,5" },   { 0.0, "0" },   { -0.04, "0" },        { 0.04, "0" },
        { 2.96, "3" }, { 2.94, "2,9" }, { -1.5, "-1,5" }, { 24.0, "24" }, { 1234.56, "1234,6" }, { 5.55001, "5,6" },
    };
    for (const auto& [x, attendu] : nombres)
        EXPECT_EQ (texteNombre (x).toStdString(), std::string (attendu)) << x;

    // Gains always carry a sign, and -0.0 prints as +0. Negatives use a separate minus character,
    // which the summary test checks by its bytes.
    const std::pair<double, const char*> gains[] = {
        { -1.5, "−1,5 dB" }, { 2.0, "+2 dB" },    { 0.0, "+0 dB" },
        { -0.0, "+0 dB" },   { -24.0, "−24 dB" }, { 1.5, "+1,5 dB" },
    };
    for (const auto& [x, attendu] : gains)
        EXPECT_EQ (texteGainSigne (x).toStdString(), std::string (attendu)) << x;

    // Frequencies under 1 kHz print as whole hertz and higher ones in kHz with one decimal. 999.6
    // still prints 1000 Hz, so the unit is chosen before rounding.
    const std::pair<double, const char*> frequences[] = {
        { 300.0, "300 Hz" }, { 3500.0, "3,5 kHz" }, { 10000.0, "10 kHz" }, { 1000.0, "1 kHz" },
        { 90.0, "90 Hz" },   { 40.4, "40 Hz" },     { 999.6, "1000 Hz" },  { 12345.0, "12,3 kHz" },
    };
    for (const auto& [x, attendu] : frequences)
        EXPECT_EQ (texteFrequenceCourt (x).toStdString(), std::string (attendu)) << x;
}

TEST (TextesResume, nomsDesTypesEtChoixDInstrument)
{
    // Autre, Bus and a value outside the listed ones all print the generic name.
    const std::pair<T, const char*> noms[] = {
        { T::Kick, "Kick" },
        { T::CaisseClaire, "Caisse claire" },
        { T::Percussions, "Charley / percussions" },
        { T::Basse, "Basse" },
        { T::Sub, "Sub / 808" },
        { T::Voix, "Voix" },
        { T::Choeurs, "Chœurs" },
        { T::Lead, "Lead" },
        { T::Accords, "Accords / nappes" },
        { T::Effets, "Effets" },
        { T::Batterie, "Batterie" },
        { T::Autre, "Instrument" },
        { T::Bus, "Instrument" },
        { (T) 40, "Instrument" },
    };
    for (const auto& [t, attendu] : noms)
        EXPECT_EQ (std::string (nomType (t)), std::string (attendu)) << (int) t;

    // Choice i maps to this list at i - 1. The end-to-end tests rely on 1 = Kick, 4 = Batterie, 5
    // = Basse, 7 = Voix and 9 = Lead.
    const T choix[] = { T::Kick, T::CaisseClaire, T::Percussions, T::Batterie, T::Basse, T::Sub,
                        T::Voix, T::Choeurs,      T::Lead,        T::Accords,  T::Effets };
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ (correspondanceInstrument (i), choix[i - 1]) << i;
}

TEST (TextesResume, pisteDeSortie)
{
    // Names are trimmed, including a trailing no-break space, and compared without regard to case.
    // out followed by digits counts, with or without a space. out inside a longer word does not
    // count, nor out followed by a slash, and fullwidth letters are not folded.
    const std::pair<const char*, bool> cas[] = {
        { "  MASTER  ", true },
        { "Stereo Out", true },
        { "ST OUT 2", true },
        { "Output 1", true },
        { "out", true },
        { "OUT", true },
        { "Out 2", true },
        { "out12", true },
        { "out\xC2\xA0", true }, // a trailing no-break space is trimmed
        { "MaîtreMASTER", true },
        { "outro", false },
        { "Shout", false },
        { "Drum Bus", false },
        { "Kick", false },
        { "", false },
        { "\xEF\xBC\xAF\xEF\xBC\xB5\xEF\xBC\xB4", false }, // fullwidth OUT
        { "Out/1", false },
    };
    for (const auto& [nom, attendu] : cas)
        EXPECT_EQ (estPisteSortie (juce::String::fromUTF8 (nom)), attendu) << nom;
}

Decision exempleDuResume()
{
    Decision d;
    d.type = T::Voix;
    d.nomConfirme = true;
    d.coupeBas = 90.0f;
    // Decision bells list freq, q, gain, dynamic flag and threshold in that order, so cloche1Q
    // comes out as 1.2 and cloche1Gain as -1.5.
    d.cloches[0] = { 300.0, 1.2f, -1.5f, true, -24.0f };
    d.cloches[1] = { 3500.0, 1.0f, 2.0f, false, -30.0f };
    d.gain10k = 0.0f;
    d.compRegle = true;
    d.seuilComp = -17.3f;
    d.ratio = 4.0f;
    d.attaque = 5.0f;
    d.relache = 80.0f;
    d.gainComp = 3.0f;
    d.creteComp = 5.6; // rounded to 5.5 dB in the text
    return d;
}

TEST (Rediger, exempleDuResumeOctetPourOctet)
{
    const auto r = rediger (exempleDuResume());
    EXPECT_EQ (resume (r), "Voix : coupe-bas 90 Hz, −1,5 dB à 300 Hz en Dynamic (dès "
                           "−24 dB), +2 dB à 3,5 kHz, comp 4:1 → 5,5 dB sur les coups");
    // U+2212 for the minus signs, U+2192 for the arrow.
    EXPECT_NE (resume (r).find ("Hz, \xE2\x88\x92"), std::string::npos);
    EXPECT_NE (resume (r).find ("4:1 \xE2\x86\x92 5,5"), std::string::npos);
    EXPECT_TRUE (r.erreur.isEmpty());
    // The order is fixed, and dynamic flags are written as 1 or 0. A threshold is written only for
    // a dynamic bell, and compMix is always 100. aiguFreq is absent here because the air gain is
    // 0.
    const Paires attendu = {
        { "coupeBas", 90.0f },    { "penteBas", 1.0f },    { "cloche1Freq", 300.0f },  { "cloche1Q", 1.2f },
        { "cloche1Gain", -1.5f }, { "cloche1Dyn", 1.0f },  { "cloche1Seuil", -24.0f }, { "cloche2Freq", 3500.0f },
        { "cloche2Q", 1.0f },     { "cloche2Gain", 2.0f }, { "cloche2Dyn", 0.0f },     { "aiguGain", 0.0f },
        { "compActif", 1.0f },    { "compSeuil", -17.3f }, { "compRatio", 4.0f },      { "compAttaque", 5.0f },
        { "compRelache", 80.0f }, { "compGain", 3.0f },    { "compMix", 100.0f },
    };
    EXPECT_EQ (paires (r), attendu);
}

// Cuts up to 20.5 Hz and moves within 0.04 dB count as nothing. rediger still writes neutral
// values (20 Hz, zero gains, static bells) so earlier moves are undone. It writes no frequency, Q,
// slope or compressor field.
TEST (Rediger, toutNeutre)
{
    // Every move under its threshold and the compressor left alone.
    for (const auto& [bas, gain] :
         { std::pair { 20.5f, 0.04f }, std::pair { 0.0f, -0.04f }, std::pair { 20.0f, 0.0f } })
    {
        Decision d;
        d.type = T::Basse;
        d.nomConfirme = true;
        d.coupeBas = bas;
        d.cloches[0].gain = gain;
        d.cloches[1].gain = -gain;
        d.gain10k = gain;
        const auto r = rediger (d);
        const Paires attendu = { { "coupeBas", 20.0f },   { "cloche1Gain", 0.0f }, { "cloche1Dyn", 0.0f },
                                 { "cloche2Gain", 0.0f }, { "cloche2Dyn", 0.0f },  { "aiguGain", 0.0f } };
        EXPECT_EQ (paires (r), attendu) << bas << " " << gain;
        EXPECT_EQ (resume (r), "Basse : rien à corriger dans l'EQ, comp laissé tel quel");
    }

    // A default Decision prints the generic name with the from-the-sound mark, because its name
    // was not confirmed.
    Decision autre;
    EXPECT_EQ (resume (rediger (autre)),
               "Instrument (d'après le son) : rien à corriger dans l'EQ, comp laissé tel quel");
}

// These values sit just past the thresholds. 0.05 dB is written as is but printed rounded to 0,1,
// and 20.6 Hz prints as 21 Hz. Without nomConfirme the Lead gets the from-the-sound mark.
TEST (Rediger, seuilsDApplicationEtMorceaux)
{
    Decision d;
    d.type = T::Lead;
    d.coupeBas = 20.6f;
    d.cloches[0].gain = 0.05f;
    d.cloches[1].gain = -0.05f;
    d.gain10k = 1.5f;
    d.compRegle = true;
    d.ratio = 2.5f;
    d.creteComp = 3.0;
    const auto r = rediger (d);
    EXPECT_EQ (resume (r), "Lead (d'après le son) : coupe-bas 21 Hz, +0,1 dB à 300 Hz, "
                           "−0,1 dB à 3,5 kHz, +1,5 dB d'air (10 kHz), comp 2,5:1 → 3 dB "
                           "sur les coups");
    EXPECT_EQ (valeur (r, "cloche1Gain"), 0.05f);
    EXPECT_EQ (valeur (r, "cloche2Gain"), -0.05f);
    EXPECT_EQ (valeur (r, "cloche1Freq"), 300.0f);
    EXPECT_EQ (valeur (r, "aiguFreq"), 10000.0f);
    EXPECT_EQ (valeur (r, "aiguGain"), 1.5f);
    EXPECT_EQ (valeur (r, "penteBas"), 1.0f);
    // Neither bell is dynamic, so no bell threshold is written.
    EXPECT_FALSE (valeur (r, "cloche1Seuil").has_value());
}

TEST (NouveauxReglages, bandesPossedeesSeulement)
{
    vexalune::ReglagesEQ actuels;
    actuels.volume = -6.0f;
    actuels.graveGain = 3.0f;
    // ReglagesEQ bells list freq, gain, q, dynamic flag and threshold, which is not the Decision
    // order: bell 3 here has gain -2 and q 3.
    actuels.cloches[0] = { 250.0f, 5.0f, 2.0f, true, -12.0f };
    actuels.cloches[1] = { 2000.0f, 4.0f, 0.7f, false, -20.0f };
    actuels.cloches[2] = { 6000.0f, -2.0f, 3.0f, true, -18.0f };
    actuels.coupeHaut = 15000.0f;
    actuels.aiguFreq = 7000.0f;
    actuels.aiguGain = 2.0f;

    const auto n = nouveauxReglages (actuels, exempleDuResume());
    // The volume is reset to 0 and the cut gets a slope of 24 in this structure, while rediger
    // writes penteBas as 1.
    EXPECT_EQ (n.volume, 0.0f);
    EXPECT_EQ (n.coupeBas, 90.0f);
    EXPECT_EQ (n.penteBas, 24);
    EXPECT_EQ (n.cloches[0].freq, 300.0f);
    EXPECT_EQ (n.cloches[0].q, 1.2f);
    EXPECT_EQ (n.cloches[0].gain, -1.5f);
    EXPECT_TRUE (n.cloches[0].dynamique);
    EXPECT_EQ (n.cloches[0].seuil, -24.0f);
    EXPECT_EQ (n.cloches[1].freq, 3500.0f);
    EXPECT_FALSE (n.cloches[1].dynamique);
    EXPECT_EQ (n.cloches[1].seuil, -20.0f); // kept when not dynamic
    EXPECT_EQ (n.aiguGain, 0.0f);
    // With no air gain, the shelf keeps its old frequency.
    EXPECT_EQ (n.aiguFreq, 7000.0f);
    // Never owned: the low shelf, bell 3, the high cut.
    EXPECT_EQ (n.graveGain, 3.0f);
    EXPECT_EQ (n.cloches[2].gain, -2.0f);
    EXPECT_TRUE (n.cloches[2].dynamique);
    EXPECT_EQ (n.coupeHaut, 15000.0f);

    Decision rien;
    // An empty Decision zeroes bell 1's gain, clears its dynamic flag and puts the cut at 20 Hz.
    // It keeps the bell's frequency and threshold and the cut slope.
    const auto m = nouveauxReglages (actuels, rien);
    EXPECT_EQ (m.coupeBas, 20.0f);
    EXPECT_EQ (m.penteBas, actuels.penteBas);
    EXPECT_EQ (m.cloches[0].gain, 0.0f);
    EXPECT_FALSE (m.cloches[0].dynamique);
    EXPECT_EQ (m.cloches[0].freq, 250.0f);
    EXPECT_EQ (m.cloches[0].seuil, -12.0f);
}

// Static reduction of a compressor with a 6 dB soft knee. Below threshold - 3 there is none, above
// threshold + 3 it is (1 - 1/ratio) per dB, and in between it is quadratic. At -6 dB, 4:1 and a 4
// dB target, 0.75 x = 4 gives x = 5.333 and a threshold of -11.333.
double courbe (double niveau, double seuil, double ratio)
{
    const double x = niveau - seuil, pente = 1.0 - 1.0 / ratio;
    return x <= -3.0 ? 0.0 : x >= 3.0 ? x * pente : pente * (x + 3.0) * (x + 3.0) / 12.0;
}

TEST (ChercherSeuil, bornesBissectionEtNombreDAppels)
{
    struct Cas
    {
        const char* quoi;
        std::function<double (float)> reduction;
        double cible;
        float attendu;
        int appels;
    };
    // The first two calls test the ends of the search. A target beyond what -40 reaches gives -40,
    // and a target already met at 0, or no reduction at all, gives 0. Otherwise 14 more calls
    // narrow the interval. A reduction that rises with the threshold is found just like a falling
    // one.
    const Cas cas[] = {
        { "cible au-dela de la reduction a -40", [] (float t) { return -0.5 * t; }, 25.0, -40.0f, 2 },
        { "cible pile a -40", [] (float t) { return -0.5 * t; }, 20.0, -40.0f, 2 },
        { "cible deja atteinte a 0", [] (float t) { return 5.0 - 0.1 * t; }, 4.0, 0.0f, 2 },
        { "silence", [] (float) { return 0.0; }, 4.0, 0.0f, 2 },
        { "lineaire", [] (float t) { return -0.5 * t; }, 4.0, -8.0f, 16 },
        // The soft knee: the result sits on the 0.1 dB grid next to the exact -11.333.
        { "courbe statique", [] (float t) { return courbe (-6.0, t, 4.0); }, 4.0, -11.3f, 16 },
        { "reduction croissante", [] (float t) { return 0.1 * (t + 40.0); }, 2.0, -20.0f, 16 },
    };
    for (const auto& c : cas)
    {
        int appels = 0;
        const float s = chercherSeuil (c.cible,
                                       [&] (float t)
                                       {
                                           ++appels;
                                           return c.reduction (t);
                                       });
        // The 1e-4 tolerance allows for the float rounding of a value on the 0.1 dB grid.
        EXPECT_NEAR (s, c.attendu, 1e-4) << c.quoi;
        EXPECT_EQ (appels, c.appels) << c.quoi;
    }
}

TEST (ReglageAuto, refusDansLOrdre)
{
    const auto kick = essai::boucleKick (fs, 2.0);
    juce::AudioBuffer<float> silence (2, (int) (2 * fs));
    silence.clear();
    const auto tresFaible = essai::bruitBlanc (-90.0, (int) (2 * fs));
    // Every sample is NaN or infinity. Counted as silence, this capture is refused as too faint.
    const auto nonFinis = essai::generer (2, (int) (2 * fs), [] (int i) { return i % 2 ? nan : infini; });
    const juce::AudioBuffer<float> sansCanal (0, (int) (2 * fs));

    struct Cas
    {
        const char* quoi;
        const juce::AudioBuffer<float>* audio;
        double frequence;
        const char* piste;
        int instrument;
        const std::string* erreur;
    };
    // The refusal order is fixed. A bad rate or a capture shorter than one second comes first,
    // even on an output track with choice 12. Choice 12 comes next, then an output-track name with
    // choice 0 or -1, then too little signal. The 96000-sample kick read at 96001 Hz is just under
    // one second.
    const Cas cas[] = {
        { "taux nul avant tout", &kick, 0.0, "Master", 12, &pasAssez },
        { "taux negatif", &kick, -48000.0, "Kick", 0, &pasAssez },
        { "taux NaN", &kick, nan, "Kick", 0, &pasAssez },
        { "taux infini", &kick, infini, "Kick", 0, &pasAssez },
        { "taux absurde", &kick, 1e12, "Kick", 0, &pasAssez },
        { "moins d'une seconde", &kick, 96001.0, "Kick", 12, &pasAssez },
        { "aucun canal", &sansCanal, fs, "Kick", 0, &pasAssez },
        { "ne pas toucher, meme sur la sortie", &kick, fs, "Master", 12, &neTouchePas },
        { "ne pas toucher", &kick, fs, "Kick", 12, &neTouchePas },
        { "sortie en majuscules", &kick, fs, "  MASTER  ", 0, &sortie },
        { "sortie, choix negatif", &kick, fs, "Stereo Out", -1, &sortie },
        { "silence", &silence, fs, "Kick", 0, &tropFaible },
        { "tres faible", &tresFaible, fs, "Kick", 1, &tropFaible },
        { "rien que des non-nombres", &nonFinis, fs, "Kick", 0, &tropFaible },
    };
    for (const auto& c : cas)
    {
        const auto r = reglageAuto (*c.audio, c.frequence, juce::String::fromUTF8 (c.piste), {}, c.instrument);
        EXPECT_EQ (r.erreur.toStdString(), *c.erreur) << c.quoi;
        EXPECT_TRUE (r.reglages.empty()) << c.quoi;
        EXPECT_TRUE (r.resume.isEmpty()) << c.quoi;
    }

    // Exactly one second is enough, at a rate with a fraction too.
    const auto uneSeconde = essai::boucleKick (fs, 1.0);
    ASSERT_EQ (uneSeconde.getNumSamples(), 48000);
    // 48000 samples pass even at 48000.9 Hz, a hair under one second, while 47999 samples fail at
    // both rates.
    for (const double taux : { 48000.0, 48000.9 })
    {
        EXPECT_TRUE (reglageAuto (uneSeconde, taux, "Kick", {}, 0).erreur.isEmpty()) << taux;
        juce::AudioBuffer<float> court (2, 47999);
        court.copyFrom (0, 0, uneSeconde, 0, 0, 47999);
        court.copyFrom (1, 0, uneSeconde, 1, 0, 47999);
        EXPECT_EQ (reglageAuto (court, taux, "Kick", {}, 0).erreur.toStdString(), pasAssez) << taux;
    }
}

TEST (ReglageAuto, seuilDeSonie)
{
    // The analyser's loudness scales with the gain: calibrate once, then land either side of -60 LUFS.
    const auto bruit = essai::bruitBlanc (-30.0, (int) (2 * fs));
    vexalune::MesurePiste m;
    m.preparer (fs, 2);
    m.ajouter (bruit.getReadPointer (0), bruit.getReadPointer (1), bruit.getNumSamples());
    const double sonie = m.resultats().lufs;
    for (const auto& [cible, accepte] : { std::pair { -59.9, true }, std::pair { -60.1, false } })
    {
        auto b = bruit;
        // Loudness in LUFS moves one for one with gain in dB, so this amplitude factor lands each
        // run 0.1 LU from the -60 floor.
        b.applyGain ((float) std::pow (10.0, (cible - sonie) / 20.0));
        const auto r = reglageAuto (b, fs, "Pad", {}, 0);
        EXPECT_EQ (r.erreur.isEmpty(), accepte) << cible;
        if (! accepte)
        {
            EXPECT_EQ (r.erreur.toStdString(), tropFaible);
        }
    }
}

// One compressor run as the injected simulation saw it: the threshold tried and the reduction
// returned.
struct Simulation
{
    float seuil;
    ReductionSimulee r;
};

TEST (ReglageAuto, rechercheDuSeuilEtCompensation)
{
    struct Cas
    {
        const char* quoi;
        double crete;
        int simulations;
        std::optional<float> seuil;
    };
    // A kick asks for 4 dB of peak reduction at 4:1.
    const Cas cas[] = {
        { "bissection", -3.0, 17, std::nullopt },
        { "trop faible pour 4 dB meme a -40", -36.0, 3, -40.0f },
        { "4 dB deja atteints a 0", 12.0, 3, 0.0f },
    };
    for (const auto& c : cas)
    {
        std::vector<Simulation> simulations;
        // Wraps the real simulerComp so each run is logged before its result goes back to the
        // search.
        const SimulationComp compter = [&] (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& scratch,
                                            double frequence, const vexalune::ReglagesComp& rc)
        {
            const auto r = simulerComp (source, scratch, frequence, rc);
            simulations.push_back ({ rc.seuil, r });
            return r;
        };
        const auto r = reglageAutoAvec (essai::boucleKick (fs, 3.0, 120.0, c.crete), fs, "Kick", {}, 0, compter);
        ASSERT_TRUE (r.erreur.isEmpty()) << c.quoi;
        // The 17 runs are two bound runs, 14 narrowing runs and one final run at the chosen
        // threshold; at a bound there are 3. The kick's peak level picks the case: at -36 dB it
        // cannot reach 4 dB even at -40, and at +12 dB it already does at 0.
        ASSERT_EQ ((int) simulations.size(), c.simulations) << c.quoi;

        const float seuil = *valeur (r, "compSeuil");
        const auto& finale = simulations.back();
        EXPECT_EQ (finale.seuil, seuil) << c.quoi;
        if (c.seuil)
            EXPECT_EQ (seuil, *c.seuil) << c.quoi;
        else
        {
            EXPECT_GT (seuil, -40.0f) << c.quoi;
            EXPECT_LT (seuil, 0.0f) << c.quoi;
            // The chosen threshold sits on the 0.1 dB grid.
            EXPECT_NEAR (seuil * 10.0f, std::round (seuil * 10.0f), 1e-3) << c.quoi;
            // Below the threshold the target was reached, above it not: the search went the right way.
            for (size_t i = 2; i + 1 < simulations.size(); ++i)
            {
                // Runs within 0.06 dB of the result are skipped, since rounding to 0.1 can move
                // the crossing by up to 0.05 dB. Starting at index 2 skips the bound runs, and the
                // bound on i leaves out the final run.
                if (simulations[i].seuil < seuil - 0.06f)
                {
                    EXPECT_GE (simulations[i].r.crete, 4.0) << simulations[i].seuil;
                }
                if (simulations[i].seuil > seuil + 0.06f)
                {
                    EXPECT_LT (simulations[i].r.crete, 4.0) << simulations[i].seuil;
                }
            }
        }

        // The make-up is the final run's mean reduction to 0.5 dB, the text its peak reduction.
        const double gain = std::clamp (std::round (2.0 * finale.r.moyenne) / 2.0, 0.0, 24.0);
        // For example, a final mean reduction of 2.3 dB gives round(4.6) / 2 = 2.5 dB of make-up.
        EXPECT_EQ (valeur (r, "compGain"), (float) gain) << c.quoi;
        const auto texte =
            "comp 4:1 → " + texteNombre (std::round (2.0 * finale.r.crete) / 2.0).toStdString() + " dB sur les coups";
        EXPECT_NE (resume (r).find (texte), std::string::npos) << resume (r);
        for (const auto& [id, v] :
             { std::pair { "compActif", 1.0f }, std::pair { "compRatio", 4.0f }, std::pair { "compAttaque", 25.0f },
               std::pair { "compRelache", 80.0f }, std::pair { "compMix", 100.0f } })
            EXPECT_EQ (valeur (r, id), v) << c.quoi << " " << id;
    }
}

// Voice-like capture: faint noise, a 300 Hz tone at -35 dBFS that bursts to -10 for 30 % of the time.
juce::AudioBuffer<float> voixAvecRafales()
{
    // 15 cycles of 14 blocks at -35 dBFS and 6 blocks at -10, at 1008 samples per block, make
    // 302400 samples, or 6.3 s at 48 kHz. The burst takes 30 % of each cycle.
    std::vector<std::pair<double, int>> paliers;
    for (int k = 0; k < 15; ++k)
        paliers.insert (paliers.end(), { { -35.0, 1008 * 14 }, { -10.0, 1008 * 6 } });
    const auto ton = essai::sinusParPaliers (fs, 300.0, paliers);
    return essai::somme (ton, essai::bruitBlanc (-50.0, ton.getNumSamples()));
}

TEST (ReglageAuto, clocheDynamique)
{
    const auto audio = voixAvecRafales();
    struct Cas
    {
        int instrument;
        bool dynamique;
    };
    // Lead vocal makes its 300 Hz cut dynamic from the band's median level; kick and drums never do.
    const Cas cas[] = { { 7, true }, { 1, false }, { 4, false } };
    // Choice 7 is Voix, 1 is Kick and 4 is Batterie, and the empty name leaves the type to the
    // choice. The quiet tone fills 70 % of the time, so the median band level is its -35 dBFS.
    for (const auto& c : cas)
    {
        const auto r = reglageAuto (audio, fs, "", {}, c.instrument);
        ASSERT_TRUE (r.erreur.isEmpty()) << c.instrument;
        ASSERT_LT (*valeur (r, "cloche1Gain"), -0.25f) << c.instrument;
        EXPECT_EQ (valeur (r, "cloche1Dyn"), c.dynamique ? 1.0f : 0.0f) << c.instrument;
        if (c.dynamique)
        {
            EXPECT_EQ (valeur (r, "cloche1Seuil"), -35.0f);
            EXPECT_NE (resume (r).find ("à 300 Hz en Dynamic (dès −35 dB)"), std::string::npos) << resume (r);
        }
        else
            EXPECT_FALSE (valeur (r, "cloche1Seuil").has_value()) << c.instrument;
    }
}

TEST (ReglageAuto, typeSelonNomBandesEtChoix)
{
    const auto kick = essai::boucleKick (fs, 2.0);
    struct Cas
    {
        const char* piste;
        int instrument;
        const char* debut;
    };
    // With choice 0, the name sets the type and the sound settles the rest. A choice from 1 to 11
    // wins over the name. An output name with choice 5 is accepted and typed as Basse, unlike the
    // choices 0 and -1 in the refusal test.
    const Cas cas[] = {
        { "Kick", 0, "Kick : " },
        { "Drum Bus", 0, "Batterie : " },
        // Still a bus once its bus words are blanked out: the bands decide.
        { "Out/1", 0, " (d'après le son) : " },
        { "Audio 7", 0, " (d'après le son) : " },
        { "  MASTER  ", 5, "Basse : " },
        { "Lead Vox", 9, "Lead : " },
        { "Kick", 13, "Kick : " }, // outside the choices: the classified type
    };
    for (const auto& c : cas)
    {
        const auto r = reglageAuto (kick, fs, juce::String::fromUTF8 (c.piste), {}, c.instrument);
        ASSERT_TRUE (r.erreur.isEmpty()) << c.piste;
        const auto texte = resume (r);
        const std::string debut (c.debut);
        // A leading space marks a text whose type name comes from the bands, so only the mark is
        // looked for. Otherwise the summary must begin with the text.
        if (debut[0] == ' ')
            EXPECT_NE (texte.find (debut), std::string::npos) << c.piste << ": " << texte;
        else
            EXPECT_EQ (texte.rfind (debut, 0), 0u) << c.piste << ": " << texte;
    }
}

TEST (ReglageAuto, capturesDegenerees)
{
    const auto kick = essai::boucleKick (fs, 2.0);

    // Only the first two channels count.
    juce::AudioBuffer<float> trois (3, kick.getNumSamples());
    // The stereo kick plus a third channel of sine must give exactly the stereo result.
    for (int c = 0; c < 2; ++c)
        trois.copyFrom (c, 0, kick, c, 0, kick.getNumSamples());
    for (int i = 0; i < kick.getNumSamples(); ++i)
        trois.setSample (2, i, (float) std::sin (i * 0.37));
    EXPECT_TRUE (memes (reglageAuto (trois, fs, "Kick", {}, 0), reglageAuto (kick, fs, "Kick", {}, 0)));

    // Non-finite samples count as silence.
    auto abime = kick, repare = kick;
    // Every 7919th sample from 1000 on goes into alternating channels as NaN or -infinity. The
    // reference gets 0 at the same places.
    for (int i = 1000; i < kick.getNumSamples(); i += 7919)
    {
        abime.setSample (i % 2, i, i % 3 ? (float) nan : (float) -infini);
        repare.setSample (i % 2, i, 0.0f);
    }
    const auto r = reglageAuto (abime, fs, "Kick", {}, 0);
    EXPECT_TRUE (r.erreur.isEmpty());
    EXPECT_TRUE (memes (r, reglageAuto (repare, fs, "Kick", {}, 0)));

    // Odd captures and rates: a refusal or a finite result, never a crash or a hang.
    struct Cas
    {
        const char* quoi;
        juce::AudioBuffer<float> audio;
        double frequence;
    };
    // Rates run from 1e-300 Hz to 192 kHz and lengths from no samples to several seconds. Each
    // capture is run with choice 0 and with choice 7.
    const Cas cas[] = {
        { "mono", essai::boucleKick (fs, 2.0, 120.0, -3.0, 1), fs },
        { "taux sous 1 Hz, vide", juce::AudioBuffer<float> (2, 0), 0.5 },
        { "3 Hz, 3 echantillons", essai::sinus (3.0, 1.0, -6.0, 3), 3.0 },
        { "taux minuscule", essai::sinus (1.0, 0.3, -6.0, 4), 1e-300 },
        { "100 Hz", essai::bruitBlanc (-20.0, 250), 100.0 },
        { "8 kHz", essai::boucleKick (8000.0, 2.0), 8000.0 },
        { "192 kHz", essai::boucleKick (192000.0, 1.5), 192000.0 },
        { "44.1 kHz, voix", essai::sinus (44100.0, 220.0, -12.0, 70000), 44100.0 },
    };
    for (const auto& c : cas)
        for (const int instrument : { 0, 7 })
            verifierDefini (reglageAuto (c.audio, c.frequence, "Vox", {}, instrument), c.quoi);
}

TEST (ReglageAuto, reentrant)
{
    const auto audio = voixAvecRafales();
    // A reference taken from a single call before the two threads start.
    const auto seul = reglageAuto (audio, fs, "Lead Vox", {}, 0);
    Resultat a, b;
    // Two calls run at once on the same audio, and each must match the single call exactly.
    std::thread t1 ([&] { a = reglageAuto (audio, fs, "Lead Vox", {}, 0); });
    std::thread t2 ([&] { b = reglageAuto (audio, fs, "Lead Vox", {}, 0); });
    t1.join();
    t2.join();
    EXPECT_TRUE (memes (a, seul));
    EXPECT_TRUE (memes (b, seul));
}
} // namespace
