/*
 * Tests the bridge between the processor's parameter tree and the network. parametresPourReseau
 * turns each parameter into an item with the members id, nom, valeur, brut, texte and pas.
 * reglerDepuisReseau applies a normalised value and reglerBrutDepuisReseau applies a value in real
 * units; each applied setting must reach the host as one gesture with one change.
 * updateTrackProperties keeps the last non-empty track name. A final test runs a Chef leader on
 * the base port and checks the announcement, the track name and a setting that goes out and comes
 * back. EcouteHote counts what the host is told, and ProcesseurEtiquettes provides a small layout
 * for checking name and label formatting.
 */
#include "plugin/LiaisonReseau.h"
#include "dsp/IdsParametres.h"
#include "outils/Parametres.h"
#include "outils/ProcesseurArbre.h"
#include "plugin/VexaluneProcessor.h"
#include "reseau/Chef.h"
#include "reseau/Json.h"
#include "reseau/Messages.h"
#include "reseau/Ports.h"
#include "tests/reseau/OutilsReseau.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ids = vexalune::ids;
using essai::brut;

using vexalune::parametresPourReseau;
using vexalune::reglerBrutDepuisReseau;
using vexalune::reglerDepuisReseau;

namespace
{
// Records what a host would see.
struct EcouteHote : public juce::AudioProcessorListener
{
    // Stores each change as the parameter index and its new normalised value, in arrival order, so
    // tests can check both the count and which parameter moved.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
    {
        changements.push_back ({ index, v });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Gesture begins and ends are only counted; an applied network setting must produce exactly
    // one of each.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++debuts; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++fins; }

    std::vector<std::pair<int, float>> changements;
    int debuts = 0, fins = 0;
};

// Three parameters that the product's layout does not have: a long name, a text that already ends
// with its label, a label that the text lacks, and no label at all.
class ProcesseurEtiquettes : public essai::ProcesseurArbre
{
public:
    // The base class builds its value tree from this layout; the tests reach that tree as p.arbre.
    ProcesseurEtiquettes() : ProcesseurArbre (disposition()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout disposition()
    {
        using Attributs = juce::AudioParameterFloatAttributes;
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // The name is longer than 40 characters, and the network item cuts it to 40. The text
        // function already ends with " Hz", so the label must not be added a second time: 1000
        // shows as "1000 Hz".
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "freq", 1 }, "Frequency of the band with a very long name",
            juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f,
            Attributs().withLabel ("Hz").withStringFromValueFunction ([] (float v, int)
                                                                      { return juce::String (v, 0) + " Hz"; })));
        // The text lacks the "dB" label, so the network text adds it after a space: the default
        // 1.5 shows as "1.5 dB".
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                            juce::NormalisableRange<float> (-12.0f, 12.0f), 1.5f,
                                                            Attributs().withLabel ("dB").withStringFromValueFunction (
                                                                [] (float v, int) { return juce::String (v, 1); })));
        // With no label, the text is passed on unchanged: the default 1.0 shows as "1.00".
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "q", 1 }, "Q", juce::NormalisableRange<float> (0.5f, 4.0f), 1.0f,
            Attributs().withStringFromValueFunction ([] (float v, int) { return juce::String (v, 2); })));
        return l;
    }
};

} // namespace

TEST (LiaisonReseau, listeDesParametres)
{
    VexaluneProcessor p;
    const auto liste = parametresPourReseau (p.apvts);
    const auto& parametres = p.getParameters();
    // The items must follow the processor's parameter order one to one, so item i is checked
    // against parameter i.
    ASSERT_EQ (liste.size(), 34);
    for (int i = 0; i < 34; ++i)
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (parametres[i]);
        const auto& item = liste[i];
        EXPECT_EQ (item["id"].toString(), r->getParameterID());
        // Member order is part of the format: "pas" must be the sixth member of each item, at
        // index 5.
        EXPECT_EQ (item.getDynamicObject()->getProperties().getName (5).toString(), "pas");
        EXPECT_EQ ((double) item["valeur"], (double) r->getValue());
        // brut is checked against the essai helper's real value with a relative tolerance of 1e-5
        // and an absolute floor of 1e-6, so values near zero still pass.
        const double reel = brut (p, r->getParameterID().toRawUTF8());
        EXPECT_NEAR ((double) item["brut"], reel, 1e-5 * std::abs (reel) + 1e-6) << r->getParameterID();
    }
    // Member order and the writing of the values, on one continuous item and one choice.
    EXPECT_EQ (
        morvell::reseau::texteJson (liste[3]),
        R"({"id": "coupeHaut", "nom": "High Cut", "valeur": 1.0, "brut": 20000.0, "texte": "Off", "pas": 2147483647})");
    // The volume text carries the "dB" label: the default is written "0.0 dB".
    EXPECT_EQ (morvell::reseau::texteJson (liste[0]["texte"]), R"("0.0 dB")");
    // pas is the number of steps. Two-state parameters (indexes 2, 18 and 19) give 2, and the
    // instrument choice at index 33 gives 13. A continuous parameter such as volume at index 0
    // gives the largest int value.
    const std::pair<int, int> pas[] = { { 2, 2 }, { 18, 2 }, { 19, 2 }, { 33, 13 }, { 0, 2147483647 } };
    for (auto [index, attendu] : pas)
        EXPECT_EQ ((int) liste[index]["pas"], attendu) << index;
}

TEST (LiaisonReseau, nomsEtEtiquettes)
{
    ProcesseurEtiquettes p;
    const auto liste = parametresPourReseau (p.arbre);
    ASSERT_EQ (liste.size(), 3);
    EXPECT_EQ (liste[0]["nom"].toString(), "Frequency of the band with a very long n");
    EXPECT_EQ (liste[0]["texte"].toString(), "1000 Hz");
    EXPECT_EQ (liste[1]["texte"].toString(), "1.5 dB");
    EXPECT_EQ (liste[2]["texte"].toString(), "1.00");
}

// Normalised values are clamped to 0..1, so 1.7 and +inf give 1 and -0.2 and -inf give 0. NaN, an
// unknown id and an empty id leave the value unchanged and tell the host nothing.
TEST (LiaisonReseau, reglerNormalise)
{
    VexaluneProcessor p;
    EcouteHote hote;
    p.addListener (&hote);
    auto* volume = p.apvts.getParameter (ids::volume);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    struct Cas
    {
        const char* id;
        float valeur;
        float attendu;
        bool applique;
    };
    const Cas cas[] = {
        { ids::volume, 0.25f, 0.25f, true }, { ids::volume, 1.7f, 1.0f, true }, { ids::volume, -0.2f, 0.0f, true },
        { ids::volume, inf, 1.0f, true },    { ids::volume, -inf, 0.0f, true }, { ids::volume, nan, 0.0f, false },
        { "inconnu", 0.5f, 0.0f, false },    { "", 0.5f, 0.0f, false },
    };
    for (const auto& c : cas)
    {
        // The value is read before each case so that a rejected case can be checked as leaving it
        // unchanged.
        const float avant = volume->getValue();
        // Assigning from empty braces clears the recorded changes and both counters. The object
        // stays at the same address, so it is still registered with the processor.
        hote = {};
        reglerDepuisReseau (p.apvts, c.id, c.valeur);
        EXPECT_EQ (volume->getValue(), c.applique ? c.attendu : avant) << c.id << " " << c.valeur;
        EXPECT_EQ (hote.debuts, c.applique ? 1 : 0);
        EXPECT_EQ (hote.fins, c.applique ? 1 : 0);
        EXPECT_EQ (hote.changements.size(), c.applique ? 1u : 0u);
    }
    p.removeListener (&hote);
}

// Real values are clamped to the parameter's range; here the threshold's range is -40 to 0. A
// choice is rounded to the nearest entry (2.6 becomes 3), and volume -6.04 lands on -6.0. A
// clamped value still counts as applied, with one gesture.
TEST (LiaisonReseau, reglerEnUnitesReelles)
{
    VexaluneProcessor p;
    EcouteHote hote;
    p.addListener (&hote);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    struct Cas
    {
        const char* id;
        float valeur;
        float attendu;
    };
    const Cas cas[] = {
        { ids::compSeuil, -12.3f, -12.3f }, { ids::compSeuil, 5.0f, 0.0f },   { ids::compSeuil, -1.0e9f, -40.0f },
        { ids::compSeuil, inf, 0.0f },      { ids::compSeuil, -inf, -40.0f }, { ids::instrument, 2.6f, 3.0f },
        { ids::volume, -6.04f, -6.0f },     { ids::compRatio, 4.0f, 4.0f },
    };
    for (const auto& c : cas)
    {
        hote = {};
        reglerBrutDepuisReseau (p.apvts, c.id, c.valeur);
        EXPECT_NEAR (brut (p, c.id), c.attendu, 1e-4f) << c.id << " " << c.valeur;
        EXPECT_EQ (hote.debuts, 1);
        EXPECT_EQ (hote.fins, 1);
    }

    // NaN, and an id that only resembles a real one, must change nothing and send the host no
    // gesture or change at all.
    const float volumeAvant = brut (p, ids::volume);
    hote = {};
    reglerBrutDepuisReseau (p.apvts, ids::volume, nan);
    reglerBrutDepuisReseau (p.apvts, "volumeX", 1.0f);
    EXPECT_EQ (brut (p, ids::volume), volumeAvant);
    EXPECT_EQ (hote.debuts + hote.fins + (int) hote.changements.size(), 0);
    p.removeListener (&hote);
}

TEST (LiaisonReseau, nomDePiste)
{
    VexaluneProcessor p;
    auto piste = [&p]
    {
        // The track name is read under the same mutex that guards it inside the processor.
        std::lock_guard<std::mutex> l (p.membre.verrou);
        return p.membre.piste;
    };
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = "Kick";
    p.updateTrackProperties (proprietes);
    EXPECT_EQ (piste(), "Kick");
    // Properties with no name keep the previous name rather than clearing it.
    p.updateTrackProperties ({});
    EXPECT_EQ (piste(), "Kick");
}

// A processor in this process against a leader made of the network's own classes: announcement,
// track name, a setting from the leader reaching the host, and the new value reported back.
TEST (LiaisonReseau, boutEnBoutAvecUnChef)
{
    // The leader must be listening before the processor exists, so that the processor's member can
    // find it and announce itself.
    morvell::reseau::Chef chef;
    ASSERT_TRUE (chef.beginWaitingForSocket (morvell::reseau::portDeBase()));
    VexaluneProcessor p;
    EcouteHote hote;
    p.addListener (&hote);

    // Returns the record of the first member registered with the leader, or null while none has
    // arrived. The map's key is the member's connection, which is used below to send a message.
    auto fiche = [&chef]() -> const morvell::reseau::FicheMembre*
    { return chef.fiches.empty() ? nullptr : &chef.fiches.begin()->second; };
    // attendre polls the condition and returns whether it came to hold. Matching the id ensures
    // the record is this processor's and not another member's.
    ASSERT_TRUE (essai::attendre ([&] { return fiche() != nullptr && fiche()->id == p.membre.id; }));
    EXPECT_EQ (fiche()->plugin, "Vexalune");
    EXPECT_EQ (fiche()->role, "plugin");
    EXPECT_EQ (fiche()->version, "1.0.0");
    EXPECT_EQ (fiche()->logiciel, juce::PluginHostType().getHostDescription());
    EXPECT_EQ (fiche()->parametres.size(), 34);
    EXPECT_EQ (fiche()->parametres[0]["id"].toString(), "volume");

    juce::AudioProcessor::TrackProperties proprietes;
    // Non-ASCII characters check that the name survives the JSON exchange unchanged.
    proprietes.name = juce::String::fromUTF8 ("Chœurs «2»");
    p.updateTrackProperties (proprietes);
    ASSERT_TRUE (essai::attendre ([&] { return fiche()->piste == proprietes.name; }));

    // The leader sends a real-unit setting for volume over the member's connection, as the leader
    // itself would.
    chef.fiches.begin()->first->sendMessage (
        morvell::reseau::jsonVersBloc (morvell::reseau::messageReglerBrut (ids::volume, -6.0)));
    // The comparison is exact because -6.0 is a value the volume parameter holds exactly.
    ASSERT_TRUE (essai::attendre ([&] { return brut (p, ids::volume) == -6.0f; }));
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);
    ASSERT_FALSE (hote.changements.empty());
    // The last change reported to the host must be for index 0, the volume.
    EXPECT_EQ (hote.changements.back().first, 0);
    // The member must then report the new real value back, so the leader's copy of the parameter
    // list follows the change.
    EXPECT_TRUE (essai::attendre ([&] { return (double) fiche()->parametres[0]["brut"] == -6.0; }));
    p.removeListener (&hote);
}
