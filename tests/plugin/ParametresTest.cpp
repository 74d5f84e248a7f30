/*
 * Checks the processor's 34-parameter layout: the order of ids and display names, the version hint
 * and automation flag, the real value at the middle of each range, the text functions on their own
 * and as wired to each parameter, the defaults with their labels, and how typed text is read. The
 * parametre helper looks up a parameter by id and reports an unknown id. The texte helper formats
 * a value given in real units through that parameter's own text function.
 */
#include "plugin/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::RangedAudioParameter& parametre (VexaluneProcessor& p, const char* id)
{
    auto* r = p.apvts.getParameter (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}

juce::String texte (VexaluneProcessor& p, const char* id, float valeur)
{
    auto& r = parametre (p, id);
    // A real value is first mapped to 0..1, because getText expects a normalised value. The length
    // limit of 100 keeps any text from being cut.
    return r.getText (r.convertTo0to1 (valeur), 100);
}
} // namespace

TEST (Parametres, ordreIdsEtNoms)
{
    VexaluneProcessor p;
    const char* attendus[][2] = { { "volume", "Volume" },
                                  { "coupeBas", "Low Cut" },
                                  { "penteBas", "Low Cut Slope" },
                                  { "coupeHaut", "High Cut" },
                                  { "penteHaut", "High Cut Slope" },
                                  { "graveFreq", "Low Shelf Freq" },
                                  { "graveGain", "Low Shelf Gain" },
                                  { "cloche1Freq", "Bell 1 Freq" },
                                  { "cloche1Gain", "Bell 1 Gain" },
                                  { "cloche1Q", "Bell 1 Q" },
                                  { "cloche2Freq", "Bell 2 Freq" },
                                  { "cloche2Gain", "Bell 2 Gain" },
                                  { "cloche2Q", "Bell 2 Q" },
                                  { "cloche3Freq", "Bell 3 Freq" },
                                  { "cloche3Gain", "Bell 3 Gain" },
                                  { "cloche3Q", "Bell 3 Q" },
                                  { "aiguFreq", "High Shelf Freq" },
                                  { "aiguGain", "High Shelf Gain" },
                                  { "phase", "Phase" },
                                  { "compActif", "Comp" },
                                  { "compSeuil", "Threshold" },
                                  { "compRatio", "Ratio" },
                                  { "compAttaque", "Attack" },
                                  { "compRelache", "Release" },
                                  { "compGain", "Make-Up" },
                                  { "compMix", "Mix" },
                                  { "cloche1Dyn", "Bell 1 Dynamic" },
                                  { "cloche1Seuil", "Bell 1 Threshold" },
                                  { "cloche2Dyn", "Bell 2 Dynamic" },
                                  { "cloche2Seuil", "Bell 2 Threshold" },
                                  { "cloche3Dyn", "Bell 3 Dynamic" },
                                  { "cloche3Seuil", "Bell 3 Threshold" },
                                  { "pan", "Pan" },
                                  { "instrument", "Instrument" } };
    // Position in this list is the host's parameter index, so the order here is part of the
    // contract with saved automation.
    const auto& liste = p.getParameters();
    ASSERT_EQ (liste.size(), 34);
    for (int i = 0; i < 34; ++i)
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (liste[i]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), attendus[i][0]);
        EXPECT_EQ (r->getName (100), attendus[i][1]);
        // Every parameter must carry version hint 1 and be automatable.
        EXPECT_EQ (r->getVersionHint(), 1);
        EXPECT_TRUE (r->isAutomatable());
    }
}

// convertFrom0to1 (0.5) gives the value at the middle of the control's travel. A centre away from
// the arithmetic midpoint, such as 140 Hz for the low cut, shows the range is skewed. The
// tolerance is 1e-4 relative plus 1e-3 absolute, so zero centres still pass.
TEST (Parametres, valeurAMiCourse)
{
    VexaluneProcessor p;
    const std::pair<const char*, float> cas[] = {
        { "volume", -6.0f },        { "coupeBas", 140.0f },    { "coupeHaut", 4500.0f }, { "graveFreq", 120.0f },
        { "cloche1Freq", 735.0f },  { "cloche2Q", 1.55f },     { "aiguFreq", 5200.0f },  { "compRatio", 4.0f },
        { "compAttaque", 10.0f },   { "compRelache", 120.0f }, { "graveGain", 0.0f },    { "compSeuil", -20.0f },
        { "cloche3Seuil", -30.0f }, { "compGain", 12.0f },     { "compMix", 50.0f },     { "pan", 0.0f },
    };
    for (auto [id, centre] : cas)
        EXPECT_NEAR (parametre (p, id).convertFrom0to1 (0.5f), centre, std::abs (centre) * 1e-4f + 1e-3f) << id;
}

TEST (Parametres, textesDesValeurs)
{
    using namespace vexalune;
    using Fn = juce::String (*) (float, int);
    struct Cas
    {
        // Same shape as a JUCE value-to-text function, value then maximum length; each call below
        // passes 0 as the length.
        Fn fn;
        float valeur;
        const char* attendu;
    };
    // These cases sit on rounding boundaries. The low cut reads "Off" at 20.5 but "21 Hz" at 20.6,
    // and the high cut reads "Off" from 19500. A frequency under 1000 is rounded to whole hertz,
    // so 999.6 shows "1000 Hz". From 1000 it uses two decimals in kHz, so 9999 shows "10.00 kHz",
    // and from 10000 it uses one decimal. A gain gets "+" only when it rounds above zero: 0.04
    // shows "0.0" and 0.05 shows "+0.1". Attack 9.95 rounds to "10" with no decimal. A pan that
    // rounds to 0 shows "C", and 1.5 shows "R 2".
    const Cas cas[] = {
        { texteCoupeBas, 20.5f, "Off" },
        { texteCoupeBas, 20.6f, "21 Hz" },
        { texteCoupeHaut, 19499.0f, "19.5 kHz" },
        { texteCoupeHaut, 19500.0f, "Off" },
        { texteFrequence, 250.0f, "250 Hz" },
        { texteFrequence, 999.4f, "999 Hz" },
        { texteFrequence, 999.6f, "1000 Hz" },
        { texteFrequence, 1000.0f, "1.00 kHz" },
        { texteFrequence, 4500.0f, "4.50 kHz" },
        { texteFrequence, 9999.0f, "10.00 kHz" },
        { texteFrequence, 10000.0f, "10.0 kHz" },
        { texteFrequence, 18000.0f, "18.0 kHz" },
        { texteGain, 0.0f, "0.0" },
        { texteGain, 0.1f, "+0.1" },
        { texteGain, 3.0f, "+3.0" },
        { texteGain, -2.5f, "-2.5" },
        { texteGain, -0.1f, "-0.1" },
        { texteGain, 0.04f, "0.0" },
        { texteGain, 0.05f, "+0.1" },
        { texteQ, 1.0f, "1.00" },
        { texteSeuil, -18.0f, "-18.0" },
        { texteSeuil, -30.0f, "-30.0" },
        { texteRatio, 4.0f, "4.0:1" },
        { texteAttaque, 0.1f, "0.1" },
        { texteAttaque, 9.9f, "9.9" },
        { texteAttaque, 9.95f, "10" },
        { texteAttaque, 100.0f, "100" },
        { texteEntier, 120.0f, "120" },
        { texteEntier, 120.5f, "120" },
        { texteEntier, 100.0f, "100" },
        { textePan, 0.0f, "C" },
        { textePan, -100.0f, "L 100" },
        { textePan, 100.0f, "R 100" },
        { textePan, 37.0f, "R 37" },
        { textePan, -0.4f, "C" },
        { textePan, 0.5f, "C" },
        { textePan, 1.5f, "R 2" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (c.fn (c.valeur, 0), juce::String (c.attendu)) << c.valeur;
}

// Checks that each parameter is wired to the right text function, including the choice names of
// the slopes, the phase mode and the instrument. For example, instrument entries 2 and 12 have
// their own names.
TEST (Parametres, chaqueParametreUtiliseSonTexte)
{
    VexaluneProcessor p;
    struct Cas
    {
        const char* id;
        float valeur;
        const char* attendu;
    };
    const Cas cas[] = {
        { "coupeBas", 400.0f, "400 Hz" },
        { "coupeHaut", 4500.0f, "4.50 kHz" },
        { "graveFreq", 250.0f, "250 Hz" },
        { "cloche2Freq", 2000.0f, "2.00 kHz" },
        { "aiguFreq", 12000.0f, "12.0 kHz" },
        { "graveGain", 3.0f, "+3.0" },
        { "cloche1Q", 2.0f, "2.00" },
        { "compSeuil", -18.0f, "-18.0" },
        { "cloche2Seuil", -12.0f, "-12.0" },
        { "compRatio", 4.0f, "4.0:1" },
        { "compAttaque", 9.9f, "9.9" },
        { "compRelache", 120.0f, "120" },
        { "compGain", 6.0f, "+6.0" },
        { "compMix", 40.0f, "40" },
        { "pan", -100.0f, "L 100" },
        { "penteBas", 1.0f, "24 dB/oct" },
        { "phase", 1.0f, "Linear Phase" },
        { "instrument", 12.0f, "Ne pas toucher" },
        { "instrument", 2.0f, "Snare / Clap" },
        { "cloche3Dyn", 1.0f, "On" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (texte (p, c.id, c.valeur), juce::String::fromUTF8 (c.attendu)) << c.id << " " << c.valeur;
}

TEST (Parametres, instanceNeuveAuxDefauts)
{
    VexaluneProcessor p;
    auto courant = [&] (const char* id) { return parametre (p, id).getCurrentValueAsText(); };
    // A new instance must show its defaults as text: volume "0.0", both cuts "Off", instrument
    // "Auto", the compressor off and its mix at "100".
    EXPECT_EQ (courant ("volume"), "0.0");
    EXPECT_EQ (parametre (p, "volume").getLabel(), "dB");
    // The low cut has an empty label because its text already carries "Hz" or reads "Off".
    EXPECT_EQ (parametre (p, "coupeBas").getLabel(), "");
    EXPECT_EQ (courant ("coupeBas"), "Off");
    EXPECT_EQ (courant ("coupeHaut"), "Off");
    EXPECT_EQ (courant ("instrument"), "Auto");
    EXPECT_EQ (courant ("compActif"), "Off");
    EXPECT_EQ (courant ("compMix"), "100");
    EXPECT_EQ (parametre (p, "compMix").getLabel(), "%");
    EXPECT_EQ (parametre (p, "compAttaque").getLabel(), "ms");
}

TEST (Parametres, saisieTexteLueEnUnitesPropres)
{
    VexaluneProcessor p;
    auto& aigu = parametre (p, "aiguFreq");
    // Typed text goes through getValueForText to 0..1 and back; "2 kHz" must give 1500 in real
    // units.
    EXPECT_FLOAT_EQ (aigu.convertFrom0to1 (aigu.getValueForText ("2 kHz")), 1500.0f);
}
