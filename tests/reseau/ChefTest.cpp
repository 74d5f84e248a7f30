/*
 * Tests the Chef leader against raw client sockets. Each connection is greeted with a "bienvenue"
 * frame and gets a FicheMembre numbered from 1 when its first message arrives. Later "bonjour",
 * "parametres" and "piste" messages fill in that record's texts. Tests poll with attendre until
 * the server side has acted, then read Chef's records and client list directly, the list under
 * verrouClients. Removal of a lost member is checked in two steps, record first and connection
 * object after, including when Chef is destroyed before the queued removal runs.
 */
#include "OutilsReseau.h"

#include "reseau/Chef.h"
#include "reseau/Json.h"

#include <gtest/gtest.h>

using namespace morvell::reseau;
using essai::attendre;

namespace
{
// The greeting as framed on the wire, compared byte for byte with the first bytes each new client
// reads.
const std::string bienvenue = essai::trame (R"({"type": "bienvenue"})");

// Only id and piste vary; plugin, role, version, logiciel and the two-element parametres list are
// fixed.
std::string bonjour (const char* id, const char* piste)
{
    return std::string (R"({"type": "bonjour", "id": ")") + id + R"(", "plugin": "Vexalune", "role": "plugin", )"
           + R"("version": "1.0.0", "piste": ")" + piste + R"(", "logiciel": "Essai", "parametres": [1, 2]})";
}

// fiches is keyed by client pointer, so a member number is found by a linear scan; nullptr when no
// record carries that number.
const FicheMembre* ficheNumero (Chef& chef, int index)
{
    for (auto& [client, f] : chef.fiches)
        if (f.index == index)
            return &f;
    return nullptr;
}

// The count is read under verrouClients, the lock Chef's client list is kept under.
size_t nombreClients (Chef& chef)
{
    std::lock_guard<std::mutex> l (chef.verrouClients);
    return chef.clients.size();
}
} // namespace

TEST (Chef, accueilFichesEtNumeros)
{
    Chef chef;
    int changements = 0;
    chef.onChangement = [&] { ++changements; };
    ASSERT_TRUE (chef.beginWaitingForSocket (0));

    auto a = essai::SocketBrut::connecter (chef.getBoundPort());
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->lire (bienvenue.size()), bienvenue);

    // A first message of any type numbers the member; "bonjour" later fills in its texts.
    const auto avant = juce::Time::getMillisecondCounter();
    // Sent before any "bonjour", so the record gets number 1 with an empty id and this message as
    // dernierMessage.
    a->ecrireTrame (R"({"type": "mesures", "lufs": -14.5})");
    ASSERT_TRUE (attendre ([&] { return chef.fiches.size() == 1; }));
    const auto& fa = chef.fiches.begin()->second;
    EXPECT_EQ (fa.index, 1);
    EXPECT_TRUE (fa.id.isEmpty());
    EXPECT_EQ ((double) fa.dernierMessage["lufs"], -14.5);
    // Stamped when the message came.
    EXPECT_LE (avant, fa.derniereActivite);
    EXPECT_LE (fa.derniereActivite, juce::Time::getMillisecondCounter());

    auto b = essai::SocketBrut::connecter (chef.getBoundPort());
    EXPECT_EQ (b->lire (bienvenue.size()), bienvenue);
    b->ecrireTrame (bonjour ("bbbb", "Basse"));
    ASSERT_TRUE (attendre ([&] { return chef.fiches.size() == 2; }));
    ASSERT_NE (ficheNumero (chef, 2), nullptr);
    EXPECT_EQ (ficheNumero (chef, 2)->id, "bbbb");

    a->ecrireTrame (bonjour ("aaaa", "Kick"));
    a->ecrireTrame (R"({"type": "parametres", "parametres": [3]})");
    a->ecrireTrame (R"({"type": "piste", "piste": "Kick 2"})");
    a->ecrireTrame ("pas du JSON");
    // a and b sent six messages in all, the unreadable one included, and the test waits for six
    // change calls.
    ASSERT_TRUE (attendre ([&] { return changements == 6; }));
    const auto& f = *ficheNumero (chef, 1);
    EXPECT_EQ (f.id, "aaaa");
    EXPECT_EQ (f.plugin, "Vexalune");
    EXPECT_EQ (f.role, "plugin");
    EXPECT_EQ (f.version, "1.0.0");
    EXPECT_EQ (f.logiciel, "Essai");
    // The "piste" message replaced the "Kick" set by "bonjour".
    EXPECT_EQ (f.piste, "Kick 2");
    EXPECT_EQ (texteJson (f.parametres), "[3]");
    EXPECT_TRUE (f.dernierMessage.isVoid()); // the unreadable message, stored as what it parsed to
    // Two members have been numbered, so the next number is 3.
    EXPECT_EQ (chef.prochainIndex, 3);
}

// The record goes at once, the connection object at the next turn of the message loop.
TEST (Chef, membrePerduRetire)
{
    Chef chef;
    int changements = 0;
    chef.onChangement = [&] { ++changements; };
    ASSERT_TRUE (chef.beginWaitingForSocket (0));
    auto a = essai::SocketBrut::connecter (chef.getBoundPort());
    auto b = essai::SocketBrut::connecter (chef.getBoundPort());
    a->ecrireTrame (bonjour ("aaaa", "A"));
    b->ecrireTrame (bonjour ("bbbb", "B"));
    ASSERT_TRUE (attendre ([&] { return chef.fiches.size() == 2 && nombreClients (chef) == 2; }));

    const int avant = changements;
    a->fermer();
    ASSERT_TRUE (attendre ([&] { return chef.fiches.size() == 1; }));
    // Losing one member fires exactly one change call.
    EXPECT_EQ (changements, avant + 1);
    EXPECT_EQ (chef.fiches.begin()->second.id, "bbbb");
    EXPECT_TRUE (attendre ([&] { return nombreClients (chef) == 1; }));
}

// A removal still queued when the leader goes finds its token gone: the destructor alone deletes.
TEST (Chef, destructionAvecUnRetraitEnAttente)
{
    // Held in a unique_ptr so the leader can be destroyed in the middle of the test.
    auto chef = std::make_unique<Chef>();
    ASSERT_TRUE (chef->beginWaitingForSocket (0));
    auto a = essai::SocketBrut::connecter (chef->getBoundPort());
    a->ecrireTrame (bonjour ("aaaa", "A"));
    ASSERT_TRUE (attendre ([&] { return chef->fiches.size() == 1; }));

    Chef::Client* client = chef->fiches.begin()->first;
    client->connectionLost(); // as the loss report does: record erased, removal posted
    EXPECT_TRUE (chef->fiches.empty());
    chef.reset();
    // The dispatch loop runs for 50 ms so the removal queued earlier executes after Chef is gone;
    // the peer must still see its socket closed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (a->attendreFermeture());
}
