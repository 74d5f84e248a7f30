#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

using essai::brut;

namespace
{
// The 34 IDs in ascending byte order, each with its default in its own units.
const std::pair<const char*, float> defautsParOrdreOctets[] = {
    { "aiguFreq", 8000 },    { "aiguGain", 0 },       { "cloche1Dyn", 0 },
    { "cloche1Freq", 250 },  { "cloche1Gain", 0 },    { "cloche1Q", 1 },
    { "cloche1Seuil", -30 }, { "cloche2Dyn", 0 },     { "cloche2Freq", 1000 },
    { "cloche2Gain", 0 },    { "cloche2Q", 1 },       { "cloche2Seuil", -30 },
    { "cloche3Dyn", 0 },     { "cloche3Freq", 4000 }, { "cloche3Gain", 0 },
    { "cloche3Q", 1 },       { "cloche3Seuil", -30 }, { "compActif", 0 },
    { "compAttaque", 10 },   { "compGain", 0 },       { "compMix", 100 },
    { "compRatio", 4 },      { "compRelache", 120 },  { "compSeuil", -18 },
    { "coupeBas", 20 },      { "coupeHaut", 20000 },  { "graveFreq", 100 },
    { "graveGain", 0 },      { "instrument", 0 },     { "pan", 0 },
    { "penteBas", 0 },       { "penteHaut", 0 },      { "phase", 0 },
    { "volume", 0 },
};

juce::RangedAudioParameter& parametre (VexaluneProcessor& p, const juce::String& id)
{
    auto* r = p.apvts.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error (id.toStdString());
    return *r;
}

float defaut (VexaluneProcessor& p, const juce::String& id)
{
    auto& r = parametre (p, id);
    return r.convertFrom0to1 (r.getDefaultValue());
}

std::map<juce::String, float> valeurs (VexaluneProcessor& p)
{
    std::map<juce::String, float> v;
    for (auto* r : p.getParameters())
        if (auto* rp = dynamic_cast<juce::RangedAudioParameter*> (r))
            v[rp->paramID] = brut (p, rp->paramID);
    return v;
}

// Every parameter away from its default: near the top of its travel when the default sits low, else near
// the bottom (so that switches and choices move too).
void eloignerDesDefauts (VexaluneProcessor& p)
{
    for (auto* r : p.getParameters())
        r->setValueNotifyingHost (r->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
}

juce::MemoryBlock sauver (VexaluneProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}

void charger (VexaluneProcessor& p, const juce::MemoryBlock& b)
{
    p.setStateInformation (b.getData(), (int) b.getSize());
}

juce::String texteXml (const juce::MemoryBlock& b)
{
    return juce::String::fromUTF8 (static_cast<const char*> (b.getData()) + 8, (int) b.getSize() - 9);
}

uint32_t lireLE32 (const juce::MemoryBlock& b, size_t decalage)
{
    const auto* o = static_cast<const uint8_t*> (b.getData()) + decalage;
    return (uint32_t) o[0] | ((uint32_t) o[1] << 8) | ((uint32_t) o[2] << 16) | ((uint32_t) o[3] << 24);
}

// A hand-made block: magic, length field, text, zero byte; any part may be overridden.
juce::MemoryBlock blocFait (const std::string& texte, std::optional<uint32_t> longueur = {},
                            uint32_t magie = 0x21324356u)
{
    std::vector<uint8_t> o;
    auto le32 = [&o] (uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            o.push_back ((uint8_t) (v >> (8 * i)));
    };
    le32 (magie);
    le32 (longueur.value_or ((uint32_t) texte.size()));
    o.insert (o.end(), texte.begin(), texte.end());
    o.push_back (0);
    return { o.data(), o.size() };
}

// Elements nested n deep.
std::string imbrique (int n)
{
    std::string t;
    for (int i = 0; i < n; ++i)
        t += "<a>";
    for (int i = 0; i < n; ++i)
        t += "</a>";
    return t;
}

std::string enRacine (const std::string& racine, const std::string& enfants)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + racine + ">" + enfants + "</" + racine + ">";
}

struct Enfant
{
    juce::String balise, id, valeur;
    bool aValeur;
};

std::vector<Enfant> enfantsEcrits (const juce::MemoryBlock& b)
{
    std::vector<Enfant> e;
    if (auto xml = juce::parseXML (texteXml (b)))
        for (auto* c : xml->getChildIterator())
            e.push_back ({ c->getTagName(), c->getStringAttribute ("id"), c->getStringAttribute ("value"),
                           c->hasAttribute ("value") });
    return e;
}

struct CompteurHote : juce::AudioProcessorListener
{
    int changements = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changements; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

// A fresh instance writes the magic, the length, the single-line XML with its 34 children in byte order of
// their IDs, each with its default, and a closing zero byte.
TEST (EtatSauvegarde, blocDUneInstanceNeuve)
{
    VexaluneProcessor p;
    juce::MemoryBlock b (5000, true);
    b.fillWith (0xAB); // the block's old content is replaced, not appended to
    p.getStateInformation (b);

    ASSERT_GT (b.getSize(), 9u);
    const auto* o = static_cast<const uint8_t*> (b.getData());
    EXPECT_EQ (std::memcmp (o, "VC2!", 4), 0);
    EXPECT_EQ (lireLE32 (b, 4), (uint32_t) b.getSize() - 9);
    EXPECT_EQ (o[b.getSize() - 1], 0);

    // Values are the framework's decimal text of each default in its own units.
    juce::String attendu = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VEXALUNE>";
    for (auto [id, valeur] : defautsParOrdreOctets)
    {
        const float d = defaut (p, id);
        EXPECT_NEAR (d, valeur, 1e-4f * std::max (1.0f, std::abs (valeur))) << id;
        attendu << "<PARAM id=\"" << id << "\" value=\"" << juce::var (d).toString() << "\"/>";
    }
    attendu << "</VEXALUNE>";
    EXPECT_EQ (texteXml (b), attendu);
    EXPECT_EQ (std::memchr (o + 8, 0, b.getSize() - 9), nullptr);
    EXPECT_EQ (b.getSize(), (size_t) attendu.getNumBytesAsUTF8() + 9);
}

// Save, change every parameter, load: every value comes back exactly, in the same or a fresh instance,
// and the host hears of each parameter that moved.
TEST (EtatSauvegarde, allerRetourDeTousLesParametres)
{
    VexaluneProcessor p;
    eloignerDesDefauts (p);
    const auto sauves = valeurs (p);
    for (auto [id, v] : sauves)
        ASSERT_NE (v, defaut (p, id)) << id;
    const auto bloc = sauver (p);

    for (auto* r : p.getParameters())
        r->setValueNotifyingHost (r->getDefaultValue());
    charger (p, bloc);
    EXPECT_EQ (valeurs (p), sauves);
    EXPECT_EQ (sauver (p), bloc);

    VexaluneProcessor neuf;
    CompteurHote hote;
    neuf.addListener (&hote);
    charger (neuf, bloc);
    neuf.removeListener (&hote);
    EXPECT_EQ (valeurs (neuf), sauves);
    EXPECT_EQ (hote.changements, 34);
    EXPECT_EQ (neuf.lireReglagesComp().relache, sauves.at ("compRelache"));
}

// Hand-made blocks: each is applied as the loading rules say, or ignored with nothing changed.
TEST (EtatSauvegarde, blocsFaitsMain)
{
    using Attendus = std::map<juce::String, float>;
    struct Cas
    {
        const char* nom;
        juce::MemoryBlock bloc;
        bool applique;
        Attendus valeurs;                     // the others take their defaults
        std::vector<juce::String> tetes = {}; // first children of the next save (tag/id), in order
    };

    const std::string complet = enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"-6.5\"/>");
    // Data that stops inside an attribute, under a length field that promises the whole text.
    auto tronque = blocFait (complet.substr (0, complet.find ("value") + 3), (uint32_t) complet.size());

    const Cas cas[] = {
        { "parametres manquants",
          blocFait (enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"-6.5\"/><PARAM id=\"compSeuil\" "
                                          "value=\"-25.0\"/>")),
          true,
          { { "volume", -6.5f }, { "compSeuil", -25.0f } },
          { "PARAM/volume", "PARAM/compSeuil", "PARAM/coupeBas", "PARAM/penteBas" } },
        { "enfants inconnus gardes",
          blocFait (enRacine ("VEXALUNE", "<PARAM id=\"ancien\" value=\"3\" note=\"a &lt;b&gt; &amp; &quot;c&quot;\"/>"
                                          "<AUTRE x=\"1\"/><PARAM id=\"Volume\" value=\"5\"/>")),
          true,
          {},
          { "PARAM/ancien", "AUTRE/", "PARAM/Volume", "PARAM/volume" } },
        { "balise autre mais id connu",
          blocFait (enRacine ("VEXALUNE", "<AUTRE id=\"pan\" value=\"-40\"/>")),
          true,
          { { "pan", -40.0f } },
          { "AUTRE/pan" } },
        { "enfant sans value",
          blocFait (enRacine ("VEXALUNE", "<PARAM id=\"pan\"/><PARAM id=\"compMix\" value=\"30\"/>")),
          true,
          { { "compMix", 30.0f } },
          { "PARAM/pan", "PARAM/compMix" } },
        { "hors limites et hors pas",
          blocFait (enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"500\"/><PARAM id=\"compRatio\" value=\"-3\"/>"
                                          "<PARAM id=\"instrument\" value=\"99\"/><PARAM id=\"penteBas\" "
                                          "value=\"0.7\"/><PARAM id=\"compRelache\" value=\"123.4\"/>"
                                          "<PARAM id=\"coupeHaut\" value=\"1e40\"/>")),
          true,
          { { "volume", 12.0f },
            { "compRatio", 1.0f },
            { "instrument", 12.0f },
            { "penteBas", 1.0f },
            { "compRelache", 123.0f },
            { "coupeHaut", 20000.0f } } },
        { "valeurs non finies",
          blocFait (enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"nan\"/><PARAM id=\"compSeuil\" value=\"inf\"/>"
                                          "<PARAM id=\"pan\" value=\"-inf\"/><PARAM id=\"graveGain\" "
                                          "value=\"1e999\"/><PARAM id=\"compGain\" value=\"7\"/>")),
          true,
          { { "compGain", 7.0f } } },
        { "racine vexalune",
          blocFait (enRacine ("vexalune", "<PARAM id=\"phase\" value=\"1\"/>")),
          true,
          { { "phase", 1.0f } } },
        { "racine Vexalune",
          blocFait (enRacine ("Vexalune", "<PARAM id=\"compActif\" value=\"1\"/>")),
          true,
          { { "compActif", 1.0f } } },
        { "longueur au-dela des donnees, texte entier",
          blocFait (complet, (uint32_t) complet.size() + 1000),
          true,
          { { "volume", -6.5f } } },
        { "autre racine", blocFait (enRacine ("OSTERVIA", "<PARAM id=\"volume\" value=\"-6.5\"/>")), false, {} },
        { "racine proche", blocFait (enRacine ("VEXALUNE2", "<PARAM id=\"volume\" value=\"-6.5\"/>")), false, {} },
        { "sans magie", blocFait (complet, {}, 0x21324357u), false, {} },
        { "magie seule", juce::MemoryBlock ("VC2!", 4), false, {} },
        { "huit octets", juce::MemoryBlock ("VC2!\x10\0\0\0", 8), false, {} },
        { "vide", juce::MemoryBlock(), false, {} },
        { "longueur nulle", blocFait (complet, 0u), false, {} },
        { "longueur negative", blocFait (complet, 0x80000000u), false, {} },
        { "longueur -1", blocFait (complet, 0xFFFFFFFFu), false, {} },
        { "longueur au-dela des donnees, texte coupe", tronque, false, {} },
        { "xml mal forme", blocFait (enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"-6.5\">")), false, {} },
        { "pas du xml", blocFait ("VEXALUNE volume=-6.5"), false, {} },
        // Texts from outside that JUCE's own readers hang, overflow the stack, read past the end or abort on.
        { "instruction de traitement dans la racine", blocFait ("<VEXALUNE><?x?>a</VEXALUNE>"), false, {} },
        { "cinquante mille niveaux", blocFait (imbrique (50000)), false, {} },
        { "octet 0xEF seul", blocFait ("<X>\xEF"), false, {} },
        { "attribut base64 garde comme texte",
          blocFait ("<VEXALUNE><PARAM base64:x=\"-1.\"/></VEXALUNE>"),
          true,
          {},
          { "PARAM/" } },
        { "exposants demesures",
          blocFait (enRacine ("VEXALUNE",
                              "<PARAM id=\"volume\" value=\"1e9999999999\"/><PARAM id=\"compSeuil\" "
                              "value=\"1e-9999999999\"/><PARAM id=\"compRatio\" value=\"2e-99999999999\"/>"
                              "<PARAM id=\"compGain\" value=\"5e0000000000001\"/><PARAM id=\"cloche1Seuil\" "
                              "value=\"-0e99999999999\"/><PARAM id=\"compMix\" value=\"-7E+12345678901\"/>")),
          true,
          { { "compSeuil", 0.0f },
            { "compRatio", 1.0f },
            { "compGain", 24.0f },
            { "cloche1Seuil", 0.0f },
            { "compMix", 100.0f } } },
        // Duplicated attributes make the text ill-formed XML: the block goes, not one of the two values.
        { "value en double",
          blocFait (enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"-6\" value=\"3\"/>")),
          false,
          {} },
    };

    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.nom);
        VexaluneProcessor p;
        eloignerDesDefauts (p);
        const auto avant = valeurs (p);
        const auto blocAvant = sauver (p);

        CompteurHote hote;
        p.addListener (&hote);
        p.setStateInformation (k.bloc.getData(), (int) k.bloc.getSize());
        p.removeListener (&hote);

        if (! k.applique)
        {
            EXPECT_EQ (valeurs (p), avant);
            EXPECT_EQ (sauver (p), blocAvant);
            EXPECT_EQ (hote.changements, 0);
            continue;
        }

        for (auto [id, v] : valeurs (p))
        {
            const auto it = k.valeurs.find (id);
            EXPECT_FLOAT_EQ (v, it != k.valeurs.end() ? it->second : defaut (p, id)) << id;
        }
        EXPECT_GT (hote.changements, 0);

        // The next save: every parameter once with its live value, unknown children as they came.
        const auto ecrits = enfantsEcrits (sauver (p));
        std::map<juce::String, int> vus;
        for (const auto& e : ecrits)
            if (p.apvts.getParameter (e.id) != nullptr)
            {
                ++vus[e.id];
                EXPECT_TRUE (e.aValeur) << e.id;
                EXPECT_EQ (e.valeur.getFloatValue(), brut (p, e.id)) << e.id;
            }
        EXPECT_EQ (vus.size(), 34u);
        for (auto [id, n] : vus)
            EXPECT_EQ (n, 1) << id;
        ASSERT_GE (ecrits.size(), k.tetes.size());
        for (size_t i = 0; i < k.tetes.size(); ++i)
            EXPECT_EQ (ecrits[i].balise + "/" + ecrits[i].id, k.tetes[i]) << i;
    }
}

// Added children follow the loaded ones in creation order; an unknown child's text is written back as read.
TEST (EtatSauvegarde, ordreApresChargementEtEnfantInconnuReecrit)
{
    VexaluneProcessor p;
    charger (p, blocFait (enRacine ("VEXALUNE",
                                    "<PARAM id=\"pan\" value=\"25\"/>"
                                    "<PARAM id=\"ancien\" value=\"3\" note=\"a &lt;b&gt; &amp; &quot;c&quot;\"/>")));
    const auto ecrits = enfantsEcrits (sauver (p));
    ASSERT_EQ (ecrits.size(), 35u);
    EXPECT_EQ (ecrits[0].id, "pan");
    EXPECT_EQ (ecrits[1].id, "ancien");
    int i = 2;
    for (auto* r : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (r)->paramID;
        if (id != "pan")
        {
            EXPECT_EQ (ecrits[(size_t) i++].id, id);
        }
    }
    EXPECT_TRUE (texteXml (sauver (p))
                     .contains ("<PARAM id=\"pan\" value=\"25\"/><PARAM id=\"ancien\" value=\"3\" note=\"a &lt;b&gt; "
                                "&amp; &quot;c&quot;\"/>"));
}

// A load that leaves a parameter where it was (same value, text off the step or beyond the range, no
// "value") still makes the next save carry every live value.
TEST (EtatSauvegarde, leBlocPorteLesValeursVivantes)
{
    VexaluneProcessor p;
    parametre (p, "volume").setValueNotifyingHost (1.0f); // 12 dB
    parametre (p, "compRelache").setValueNotifyingHost (parametre (p, "compRelache").convertTo0to1 (123.0f));
    charger (p, blocFait (enRacine ("VEXALUNE", "<PARAM id=\"volume\" value=\"500\"/><PARAM id=\"pan\"/>"
                                                "<PARAM id=\"compRelache\" value=\"123.4\"/>")));
    ASSERT_EQ (brut (p, "volume"), 12.0f);
    ASSERT_EQ (brut (p, "compRelache"), 123.0f);
    ASSERT_EQ (brut (p, "pan"), 0.0f);

    const auto texte = texteXml (sauver (p));
    EXPECT_TRUE (texte.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VEXALUNE><PARAM id=\"volume\" "
                                   "value=\"12.0\"/><PARAM id=\"pan\" value=\"0.0\"/><PARAM id=\"compRelache\" "
                                   "value=\"123.0\"/>"))
        << texte;
}

// States the plug-in wrote, a fresh instance's and one of its first build with every parameter moved, load
// into a fresh instance every value as written: the next save gives back the same bytes.
TEST (EtatSauvegarde, etatsDejaEcrits)
{
    for (const char* nom : { "etat-neuf", "etat-premiere-version" })
    {
        SCOPED_TRACE (nom);
        juce::MemoryBlock bloc;
        ASSERT_TRUE (juce::File (VEXALUNE_CORPUS_FUZZ).getChildFile ("etat").getChildFile (nom).loadFileAsData (bloc));
        VexaluneProcessor p;
        charger (p, bloc);
        EXPECT_EQ (sauver (p), bloc);
        if (juce::String (nom) == "etat-premiere-version")
        {
            for (auto [id, v] : valeurs (p))
                EXPECT_NE (v, defaut (p, id)) << id;
        }
    }
}

// On a thread with a 512 KB stack, half of what some hosts give their loading threads: deep nesting is
// refused without recursing, a text that JUCE's reader never finishes is refused at once, and a whole state
// still loads.
TEST (EtatSauvegarde, chargementSurUnePetitePile)
{
    struct FilChargement : juce::Thread
    {
        std::function<void()> travail;
        explicit FilChargement (std::function<void()> t) : Thread ("chargement", 512 * 1024), travail (std::move (t)) {}
        void run() override { travail(); }
    };
    const auto surPetitePile = [] (std::function<void()> travail)
    {
        FilChargement fil (std::move (travail));
        ASSERT_TRUE (fil.startThread());
        ASSERT_TRUE (fil.waitForThreadToExit (120000)); // only a guard against a hang
    };

    VexaluneProcessor p;
    eloignerDesDefauts (p);
    const auto avant = valeurs (p);
    surPetitePile (
        [&]
        {
            for (int niveaux : { 4000, 50000 })
                charger (p, blocFait (imbrique (niveaux)));
            charger (p, blocFait ("<VEXALUNE><?x?>a</VEXALUNE>"));
        });
    EXPECT_EQ (valeurs (p), avant);

    VexaluneProcessor neuf;
    const auto defauts = valeurs (neuf);
    const auto bloc = sauver (neuf);
    surPetitePile ([&] { charger (p, bloc); });
    for (auto [id, v] : valeurs (p))
        EXPECT_FLOAT_EQ (v, defauts.at (id)) << id;
}
