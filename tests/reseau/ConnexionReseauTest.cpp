#include "OutilsReseau.h"

#include "outils/MargeTemps.h"
#include "reseau/ConnexionReseau.h"
#include "reseau/ServeurReseau.h"
#include "reseau/SocketSysteme.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <limits>
#include <thread>

using morvell::reseau::ConnexionReseau;
using morvell::reseau::ServeurReseau;

namespace
{
struct ConnexionEssai : public ConnexionReseau
{
    explicit ConnexionEssai (bool surLeFil = true) : ConnexionReseau (surLeFil) {}
    ~ConnexionEssai() override { disconnect (Notifier::non); }

    void connectionMade() override { ++faites; }
    void connectionLost() override { ++perdues; }
    void messageReceived (const juce::MemoryBlock& m) override
    {
        recus.emplace_back (static_cast<const char*> (m.getData()), std::min (m.getSize(), garder));
        if (surLeMessage)
            surLeMessage();
    }

    std::atomic<int> faites { 0 }, perdues { 0 };
    std::vector<std::string> recus; // each payload's first garder bytes
    size_t garder = std::numeric_limits<size_t>::max();
    std::function<void()> surLeMessage;
};

juce::MemoryBlock bloc (const std::string& s)
{
    return juce::MemoryBlock (s.data(), s.size());
}

int portLibre()
{
    return essai::EcouteBrute (0).port;
}
} // namespace

TEST (ConnexionReseau, tramesSurLeFilDansLesDeuxSens)
{
    essai::EcouteBrute ecoute (0);
    ConnexionEssai c;
    ASSERT_TRUE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    auto pair = ecoute.accepter();
    ASSERT_NE (pair, nullptr);
    EXPECT_TRUE (essai::attendre ([&] { return c.faites == 1; }));
    EXPECT_TRUE (c.isConnected());

    EXPECT_TRUE (c.sendMessage (bloc ("abc")));
    EXPECT_TRUE (c.sendMessage ({}));
    const auto attendu = essai::entete (0x4D4F5256, 3) + "abc" + essai::entete (0x4D4F5256, 0);
    EXPECT_EQ (pair->lire (attendu.size()), attendu);

    // A zero or negative length is a header alone: skipped, and the next frame is read normally.
    pair->ecrire (essai::trame ("un") + essai::entete (0x4D4F5256, 0) + essai::entete (0x4D4F5256, 0x80000000u)
                  + essai::trame ("deux"));
    EXPECT_TRUE (essai::attendre ([&] { return c.recus.size() == 2; }));
    EXPECT_EQ (c.recus, (std::vector<std::string> { "un", "deux" }));
    EXPECT_EQ (c.perdues, 0);
}

TEST (ConnexionReseau, adresseNumeriqueEtDelai)
{
    essai::EcouteBrute ecoute (0);
    ConnexionEssai c;
    EXPECT_FALSE (c.connectToSocket ("localhost", ecoute.port, 250));
    EXPECT_FALSE (c.connectToSocket ("127.0.0.1", 0, 250));
    EXPECT_FALSE (c.isConnected());
    EXPECT_FALSE (c.sendMessage (bloc ("x")));
}

// A payload cut short by the close is delivered at its announced length, zero-filled, then the loss.
TEST (ConnexionReseau, chargeCoupeeParLaFermeture)
{
    essai::EcouteBrute ecoute (0);
    ConnexionEssai c;
    ASSERT_TRUE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    auto pair = ecoute.accepter();
    pair->ecrire (essai::entete (0x4D4F5256, 10) + "abc");
    pair->fermer();
    EXPECT_TRUE (essai::attendre ([&] { return c.perdues == 1; }));
    EXPECT_EQ (c.recus, (std::vector<std::string> { std::string ("abc\0\0\0\0\0\0\0", 10) }));
    EXPECT_FALSE (c.isConnected());
}

// Writing to a peer that has gone must not raise SIGPIPE (it would kill the host). The reader is held
// inside a callback so that it cannot notice the close first and stop the sends before the socket.
TEST (ConnexionReseau, ecritureVersUnPairPartiSansSigpipe)
{
    essai::EcouteBrute ecoute (0);
    ConnexionEssai c (false);
    std::atomic<bool> dansLeRappel { false }, liberer { false };
    c.surLeMessage = [&]
    {
        dansLeRappel = true;
        while (! liberer)
            std::this_thread::yield();
    };
    ASSERT_TRUE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    auto pair = ecoute.accepter();
    pair->ecrireTrame ("x");
    ASSERT_TRUE (essai::attendre ([&] { return dansLeRappel.load(); }));
    pair->fermer();

    // The first write reaches the closed peer, which answers with a reset; a later one gets EPIPE.
    EXPECT_TRUE (essai::attendre ([&] { return ! c.sendMessage (bloc ("y")); }));
    EXPECT_FALSE (c.isConnected());
    liberer = true;
    EXPECT_TRUE (essai::attendre ([&] { return c.perdues == 1; }));
}

// A peer that stops reading: the send that cannot complete gives up after about a second and drops
// the connection, whose loss is then reported.
TEST (ConnexionReseau, envoiBorneQuandLePairNeLitPlus)
{
    essai::EcouteBrute ecoute (0, 4096);
    ConnexionEssai c;
    ASSERT_TRUE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    auto pair = ecoute.accepter();
    const juce::MemoryBlock gros ((size_t) 1 << 20, true);

    double dureeEchec = 0.0;
    int envois = 0;
    for (; envois < 64; ++envois)
    {
        const auto debut = juce::Time::getMillisecondCounterHiRes();
        const bool ok = c.sendMessage (gros);
        const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
        EXPECT_LT (duree, essai::limiteVivacite (ConnexionReseau::delaiEnvoiMs));
        if (! ok)
        {
            dureeEchec = duree;
            break;
        }
    }
    std::cout << "[ send     ] " << envois << " sends taken, the next given up after " << dureeEchec << " ms\n";
    EXPECT_LT (envois, 64);
    EXPECT_GE (dureeEchec, 900.0);
    EXPECT_FALSE (c.isConnected());
    EXPECT_TRUE (essai::attendre ([&] { return c.perdues == 1; }));
}

namespace
{
struct ServeurEssai : public ServeurReseau
{
    ~ServeurEssai() override { stop(); }
    ConnexionReseau* createConnectionObject() override
    {
        connexions.push_back (std::make_unique<ConnexionEssai>());
        ++creees;
        return connexions.back().get();
    }
    std::vector<std::unique_ptr<ConnexionEssai>> connexions; // server thread only until stop()
    std::atomic<int> creees { 0 };
};
} // namespace

TEST (ConnexionReseau, serveurAccepteEtConfieLaSocket)
{
    ServeurEssai serveur;
    ASSERT_TRUE (serveur.beginWaitingForSocket (0));
    const int port = serveur.getBoundPort();
    ASSERT_GT (port, 0);

    auto pair = essai::SocketBrut::connecter (port);
    ASSERT_NE (pair, nullptr);
    pair->ecrireTrame ("bonjour");
    pair->fermer();

    ASSERT_TRUE (essai::attendre ([&] { return serveur.creees == 1; }));
    serveur.stop();
    ASSERT_EQ (serveur.connexions.size(), 1u);
    auto& c = *serveur.connexions[0];
    EXPECT_TRUE (essai::attendre ([&] { return c.perdues == 1; }));
    EXPECT_EQ (c.faites, 1);
    EXPECT_EQ (c.recus, (std::vector<std::string> { "bonjour" }));
    EXPECT_EQ (essai::SocketBrut::connecter (port), nullptr);
}

// A listener whose backlog is full drops new connection requests: the attempt ends with its time-out.
TEST (ConnexionReseau, connexionBorneeParSonDelai)
{
    essai::EcouteBrute ecoute (0, 0, 0);
    auto occupant = essai::SocketBrut::connecter (ecoute.port);
    ASSERT_NE (occupant, nullptr);

    ConnexionEssai c;
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
    std::cout << "[ connect  ] attempt given up after " << duree << " ms\n";
    EXPECT_GE (duree, 200.0);
    EXPECT_LT (duree, essai::limiteVivacite (250.0));
}

// Counts the frames that its reader has taken off the socket.
struct ConnexionComptee : public ConnexionEssai
{
    ~ConnexionComptee() override { disconnect (Notifier::non); }
    void trameRecue (juce::MemoryBlock charge) override
    {
        ++lues;
        ConnexionEssai::trameRecue (std::move (charge));
    }
    std::atomic<int> lues { 0 };
};

// The message loop does not run, so nothing takes the frames: the reader stops reading once fileMax wait
// for the message thread (the next one in its hands), and TCP then holds the peer back rather than the
// process's memory growing. When the loop runs again, every frame comes, in order.
TEST (ConnexionReseau, fileBorneeRetientLePair)
{
    essai::EcouteBrute ecoute (0);
    ConnexionComptee c;
    c.garder = 8;
    ASSERT_TRUE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    auto pair = ecoute.accepter();
    ASSERT_NE (pair, nullptr);

    constexpr int total = 100;
    const std::string remplissage (65536, ' ');
    std::thread ecrivain (
        [&]
        {
            for (int i = 0; i < total; ++i)
                pair->ecrireTrame (juce::String (i).paddedLeft ('0', 8).toStdString() + remplissage);
        });

    const int plafond = ConnexionReseau::fileMax + 1;
    const auto fin = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (c.lues < plafond && juce::Time::getMillisecondCounterHiRes() < fin)
        juce::Thread::sleep (5);
    juce::Thread::sleep (300); // time for the reader to go on, if it did not stop
    EXPECT_EQ (c.lues, plafond);
    EXPECT_TRUE (c.recus.empty());

    EXPECT_TRUE (essai::attendre ([&] { return (int) c.recus.size() == total; }, 30000));
    ecrivain.join();
    ASSERT_EQ ((int) c.recus.size(), total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (c.recus[(size_t) i], juce::String (i).paddedLeft ('0', 8).toStdString());
    EXPECT_EQ (c.perdues, 0);
}

// TCP connects a socket to itself when it is bound to the port it connects to and nobody listens there.
// Such a connection is refused, and closed so that a leader can listen on the port at once.
TEST (ConnexionReseau, connexionASoiMemeRefusee)
{
    namespace systeme = morvell::reseau::systeme;
    ConnexionEssai c;
    const int port = portLibre();
    EXPECT_FALSE (c.connectToSocket ("127.0.0.1", port, 250, port));
    EXPECT_FALSE (c.isConnected());
    EXPECT_EQ (c.faites, 0);
    EXPECT_TRUE (essai::EcouteBrute (port).ouverte()); // nothing left that keeps a leader from the port

    // What it refused: the same attempt, on another free port, below the connection.
    const int autre = portLibre();
    const auto d = systeme::connecter ("127.0.0.1", autre, 250, autre);
    ASSERT_NE (d, systeme::aucun);
    EXPECT_TRUE (systeme::connecteASoiMeme (d));
    systeme::fermer (d);

    essai::EcouteBrute ecoute (0);
    ASSERT_TRUE (c.connectToSocket ("127.0.0.1", ecoute.port, 250));
    EXPECT_TRUE (essai::attendre ([&] { return c.faites == 1; }));
}
