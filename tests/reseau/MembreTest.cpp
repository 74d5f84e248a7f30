#include "OutilsReseau.h"

#include "outils/CompteurAllocations.h"
#include "outils/MargeTemps.h"
#include "reseau/Chef.h"
#include "reseau/Json.h"
#include "reseau/Membre.h"
#include "reseau/Messages.h"
#include "reseau/Ports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace morvell::reseau;
using essai::attendre;

namespace
{
struct Reglage
{
    juce::String voie, id;
    float valeur;
    bool operator== (const Reglage& o) const { return voie == o.voie && id == o.id && valeur == o.valeur; }
};

std::ostream& operator<< (std::ostream& o, const Reglage& r)
{
    return o << r.voie << " " << r.id << " " << r.valeur;
}

// A member with callbacks of its own, against a Chef on the test process's ports.
class MembreEssai : public ::testing::Test
{
protected:
    void TearDown() override
    {
        membre.reset();
        chef.reset();
    }

    void demarrerChef (int decalage = 0)
    {
        chef = std::make_unique<Chef>();
        chef->onChangement = [this]
        {
            if (auto* f = fiche())
                pistesVues.add (f->piste);
        };
        ASSERT_TRUE (chef->beginWaitingForSocket (portDeBase() + decalage));
    }

    void creerMembre()
    {
        membre = std::make_unique<Membre> ("Vexalune", "plugin", "1.0.0");
        membre->logiciel = "Hote d'essai";
        membre->onParametres = [this]
        {
            ++appelsListe;
            return juce::var (
                juce::Array<juce::var> { objetJson ({ { "id", "gain" }, { "valeur", (double) valeur.load() } }) });
        };
        membre->onRegler = [this] (const juce::String& id, float v) { reglages.push_back ({ "valeur", id, v }); };
        membre->onReglerBrut = [this] (const juce::String& id, float v) { reglages.push_back ({ "brut", id, v }); };
    }

    const FicheMembre* fiche() const
    {
        for (auto& [client, f] : chef->fiches)
            if (membre != nullptr && f.id == membre->id)
                return &f;
        return nullptr;
    }

    void envoyerAuMembre (const std::string& json)
    {
        for (auto& [client, f] : chef->fiches)
            if (f.id == membre->id)
                client->sendMessage (juce::MemoryBlock (json.data(), json.size()));
    }

    std::unique_ptr<Chef> chef;
    std::unique_ptr<Membre> membre;
    std::atomic<float> valeur { 0.5f };
    std::atomic<int> appelsListe { 0 };
    juce::StringArray pistesVues;
    std::vector<Reglage> reglages;
};
} // namespace

TEST_F (MembreEssai, annonceAvecLaPisteEtLaListe)
{
    demarrerChef();
    creerMembre();
    const auto nom = juce::String::fromUTF8 ("Batterie \xc2\xab\xc3\xa9t\xc3\xa9\xc2\xbb \"live\"");
    membre->definirPiste (nom); // before the connection: stored, sent in "bonjour"
    membre->startThread();
    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }));

    const auto& f = *fiche();
    EXPECT_EQ (f.index, 1);
    EXPECT_EQ (f.plugin, "Vexalune");
    EXPECT_EQ (f.role, "plugin");
    EXPECT_EQ (f.version, "1.0.0");
    EXPECT_EQ (f.logiciel, "Hote d'essai");
    EXPECT_EQ (f.piste, nom);
    EXPECT_EQ (texteJson (f.parametres), R"([{"id": "gain", "valeur": 0.5}])");
    EXPECT_TRUE (membre->relie);

    // Identity: a version-4 UUID as 32 lowercase hexadecimal digits.
    EXPECT_EQ (membre->id.length(), 32);
    EXPECT_TRUE (membre->id.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (membre->id[12], '4');
    EXPECT_TRUE (juce::String ("89ab").containsChar (membre->id[16]));

    // After the connection a new name goes out as "piste", once however often it is reported.
    pistesVues.clear();
    membre->definirPiste ("Basse");
    membre->definirPiste ("Basse");
    membre->definirPiste ("Sentinelle");
    ASSERT_TRUE (attendre ([&] { return fiche()->piste == "Sentinelle"; }));
    EXPECT_EQ (pistesVues, juce::StringArray ({ "Basse", "Sentinelle" }));
}

TEST_F (MembreEssai, reglerParValeurNormaliseeOuReelle)
{
    demarrerChef();
    creerMembre();
    membre->startThread();
    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }));

    const char* messages[] = {
        R"({"type": "regler", "parametre": "gain", "valeur": 0.75})",
        R"({"type": "regler", "parametre": "gain", "brut": -3.5})",
        R"({"brut": 2, "valeur": 0.1, "parametre": "q", "type": "regler"})", // "brut" wins, any order
        R"({"type": "regler", "parametre": "gain"})",                        // neither: normalised 0
        R"({"type": "regler", "parametre": "gain", "brut": 1e300})",
        R"({"type": "regler", "parametre": "gain", "brut": 9223372036854775807})",
        R"({"type": "regler", "parametre": "gain", "brut": -18446744073709551616})",
        // Not numbers: nothing, even where "valeur" is a number.
        R"({"type": "regler", "parametre": "gain", "brut": null, "valeur": 0.5})",
        R"({"type": "regler", "parametre": "gain", "valeur": "0.25"})",
        R"({"type": "regler", "parametre": "gain", "valeur": false})",
        R"({"type": "regler", "parametre": "gain", "valeur": [0.5]})",
        R"({"type": "bienvenue"})",
        R"({"type": "reglage", "parametre": "gain", "valeur": 0.9})",
        R"(["regler"])",
        R"({"type": "regler", "parametre": "fin", "valeur": 1})",
    };
    for (auto* m : messages)
        envoyerAuMembre (m);
    ASSERT_TRUE (attendre ([&] { return ! reglages.empty() && reglages.back().id == "fin"; }));

    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Reglage> attendus {
        { "valeur", "gain", 0.75f },        { "brut", "gain", -3.5f }, { "brut", "q", 2.0f },
        { "valeur", "gain", 0.0f },         { "brut", "gain", inf },   { "brut", "gain", 9.223372e18f },
        { "brut", "gain", -1.8446744e19f }, { "valeur", "fin", 1.0f },
    };
    EXPECT_EQ (reglages, attendus);
}

// A frame is read on its connection's reader thread and only the setting that it carries reaches the
// message thread: what the message thread does for a setting is the same for a frame of a few bytes and
// for one of about 1 MiB whose list holds 150000 strings, counted in allocations and releases there.
TEST_F (MembreEssai, filDeMessagesSansLeCoutDeLaTrame)
{
    demarrerChef();
    creerMembre();
    membre->startThread();
    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }));
    reglages.reserve (8);

    const std::string petite = R"({"type": "regler", "parametre": "gain", "brut": -3.5})";
    std::string grande = R"({"type": "regler", "parametre": "gain", "brut": -3.5, "parametres": ["ab")";
    for (int i = 1; i < 150000; ++i)
        grande += R"(, "ab")";
    grande += "]}";
    ASSERT_LE (grande.size(), (size_t) ConnexionReseau::tailleMaxCharge);

    const auto travail = [&] (const std::string& json)
    {
        const auto avant = reglages.size();
        envoyerAuMembre (json);
        essai::SurveillanceAllocations s;
        EXPECT_TRUE (attendre ([&] { return reglages.size() > avant; }));
        return std::make_pair (s.nombre(), s.liberations());
    };
    travail (petite);
    const auto [allocationsPetite, liberationsPetite] = travail (petite);
    const auto [allocationsGrande, liberationsGrande] = travail (grande);
    std::cout << "[ thread   ] message thread per setting: " << allocationsPetite << " allocations, "
              << liberationsPetite << " releases from a short frame; " << allocationsGrande << ", " << liberationsGrande
              << " from a 1 MiB frame\n";
    EXPECT_LE (allocationsGrande, allocationsPetite + 10);
    EXPECT_LE (liberationsGrande, liberationsPetite + 10);
    EXPECT_EQ (reglages.back(), (Reglage { "brut", "gain", -3.5f }));
}

// The list is polled every 250 ms but sent only when its text changes.
TEST_F (MembreEssai, parametresSeulementQuandLaListeChange)
{
    demarrerChef();
    creerMembre();
    membre->startThread();
    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }));

    // Several polls with the same list, then a sentinel behind anything they might have sent.
    auto sansChangement = [&] (const char* sentinelle)
    {
        const int appels = appelsListe;
        EXPECT_TRUE (attendre ([&] { return appelsListe >= appels + 3; }));
        pistesVues.clear();
        membre->definirPiste (sentinelle);
        EXPECT_TRUE (attendre ([&] { return fiche()->piste == sentinelle; }));
        EXPECT_EQ (pistesVues.size(), 1) << sentinelle;
    };
    sansChangement ("s1");

    valeur = 0.25f;
    ASSERT_TRUE (attendre ([&] { return (double) fiche()->parametres[0]["valeur"] == 0.25; }));
    sansChangement ("s2");
}

TEST_F (MembreEssai, reconnexionApresLeDepartDuChef)
{
    demarrerChef();
    creerMembre();
    membre->startThread();
    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }));

    chef.reset();
    ASSERT_TRUE (attendre ([&] { return ! membre->relie; }));
    membre->envoyer (messagePiste ("perdu")); // dropped while not connected

    demarrerChef();
    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }, 6000));
    EXPECT_TRUE (membre->relie);
    EXPECT_EQ (fiche()->index, 1);
}

TEST_F (MembreEssai, chefTrouveSurChacunDesSixPorts)
{
    for (int decalage = 0; decalage < nombrePortsEssayes; ++decalage)
    {
        demarrerChef (decalage);
        creerMembre();
        membre->startThread();
        EXPECT_TRUE (attendre ([&] { return fiche() != nullptr; })) << decalage;
        membre.reset();
        chef.reset();
    }
}

// A base port whose listener takes no more connections: the member is stuck in its 250 ms connect
// attempt when it is destroyed, and the destruction still returns quickly.
TEST_F (MembreEssai, destructionPendantUneTentative)
{
    essai::EcouteBrute sature (portDeBase(), 0, 0);
    auto occupant = essai::SocketBrut::connecter (portDeBase());
    ASSERT_NE (occupant, nullptr);

    creerMembre();
    membre->startThread();
    membre->envoyer (messagePiste ("x"));
    EXPECT_FALSE (membre->relie);
    juce::Thread::sleep (50);
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    membre.reset();
    const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
    std::cout << "[ destroy  ] member destroyed in " << duree << " ms\n";
    // Short of the 3000 ms after which its thread would have been killed.
    EXPECT_LT (duree, 2500.0);
}

// Something that accepts on the first port and never greets as the leader does, even when it talks:
// it hears nothing, none of its settings is applied, and the leader on the next port gets the track.
TEST_F (MembreEssai, pairQuiNeSaluePasEcarte)
{
    essai::EcouteBrute intrus (portDeBase());
    ASSERT_TRUE (intrus.ouverte());
    demarrerChef (1);
    creerMembre();
    membre->definirPiste ("Secret");
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    membre->startThread();

    auto pair = intrus.accepter();
    ASSERT_NE (pair, nullptr);
    pair->ecrireTrame (R"({"type": "regler", "parametre": "gain", "brut": 1})");
    ASSERT_TRUE (
        attendre ([&] { return fiche() != nullptr; }, (int) (Membre::delaiAccueilMs + essai::limiteVivacite (500.0))));
    const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
    std::cout << "[ squatter ] the leader on the next port heard from the member after " << duree << " ms\n";
    EXPECT_GE (duree, Membre::delaiAccueilMs);
    EXPECT_EQ (fiche()->piste, "Secret");
    EXPECT_TRUE (reglages.empty());
    // Dropped without a byte.
    EXPECT_EQ (pair->lire (1, 1000), std::nullopt);
    EXPECT_TRUE (pair->attendreFermeture (100));
}

// The system may pick the port being tried as the attempt's own source port; with nobody listening
// there, TCP then connects the socket to itself. That attempt fails at once and the next port is tried.
TEST_F (MembreEssai, connexionASoiMemeRefusee)
{
    const int base = portDeBase();
    demarrerChef (1);
    creerMembre();
    std::atomic<int> forcees { 0 };
    membre->essais.portLocal = [&] (int port) { return port == base && forcees++ == 0 ? base : 0; };
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    membre->startThread();

    ASSERT_TRUE (attendre ([&] { return fiche() != nullptr; }));
    EXPECT_EQ (forcees, 1);
    const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
    std::cout << "[ self     ] the leader heard from the member after " << duree << " ms\n";
    // Waiting for a greeting from itself would have taken delaiAccueilMs more.
    EXPECT_LT (duree, Membre::delaiAccueilMs);
    // A leader started later can take the first port.
    essai::EcouteBrute plusTard (base);
    EXPECT_TRUE (plusTard.ouverte());
}

// The leader greets and closes at once, and the loss is handled on the message thread before the
// member keeps the connection: the member must not stay linked to a dead connection.
TEST_F (MembreEssai, perteAvantLaLiaisonSuivieDUnNouveauCycle)
{
    essai::EcouteBrute chefBref (portDeBase());
    creerMembre();
    std::atomic<bool> premiere { true }, perteTraitee { false };
    membre->essais.avantLiaison = [&] (Membre::Connexion& c)
    {
        if (! premiere.exchange (false))
            return;
        const auto fin = juce::Time::getMillisecondCounterHiRes() + 5000.0;
        while (! c.perdue && juce::Time::getMillisecondCounterHiRes() < fin)
            juce::Thread::sleep (2);
        perteTraitee = c.perdue.load();
    };
    membre->startThread();

    const std::string bienvenue = essai::trame (R"({"type": "bienvenue"})");
    auto premier = chefBref.accepter();
    ASSERT_NE (premier, nullptr);
    premier->ecrire (bienvenue);
    premier->fermer();
    ASSERT_TRUE (attendre ([&] { return perteTraitee.load(); }));

    auto second = chefBref.accepter();
    ASSERT_NE (second, nullptr);
    second->ecrire (bienvenue);
    EXPECT_EQ (second->attendreType ("bonjour")["id"].toString(), membre->id);
    EXPECT_TRUE (attendre ([&] { return membre->relie.load(); }));
}
