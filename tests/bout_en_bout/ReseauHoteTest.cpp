// End to end: the built bundle runs in the host tool at real-time pace while a leader in this test listens.
#include "HoteEnFond.h"

#include "outils/MargeTemps.h"

#include "dsp/IdsParametres.h"
#include "reseau/ConnexionReseau.h"
#include "reseau/Json.h"
#include "reseau/Messages.h"
#include "reseau/ServeurReseau.h"
#include "tests/reseau/OutilsReseau.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using namespace morvell::reseau;
using essai::attendre;
using essai::HoteEnFond;

namespace
{
struct Recu
{
    double instantMs;
    juce::var message;
};

// A leader that greets each member, records what members send, and can answer the last one.
class ChefEssai : public ServeurReseau
{
public:
    class Client : public ConnexionReseau
    {
    public:
        explicit Client (ChefEssai& c) : chef (c) {}
        ~Client() override { disconnect (Notifier::non); }
        void connectionMade() override { sendMessage (jsonVersBloc (messageBienvenue())); }
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock& charge) override
        {
            chef.recus.push_back ({ juce::Time::getMillisecondCounterHiRes(), blocVersJson (charge) });
        }
        ChefEssai& chef;
    };

    ~ChefEssai() override
    {
        stop();
        clients.clear();
    }

    ConnexionReseau* createConnectionObject() override
    {
        const std::lock_guard<std::mutex> l (verrou);
        clients.push_back (std::make_unique<Client> (*this));
        return clients.back().get();
    }

    void envoyer (const juce::var& message) { envoyerTexte (jsonVersBloc (message).toString().toStdString()); }

    void envoyerTexte (const std::string& json)
    {
        const std::lock_guard<std::mutex> l (verrou);
        if (! clients.empty())
            clients.back()->sendMessage (juce::MemoryBlock (json.data(), json.size()));
    }

    std::vector<Recu> parType (const juce::String& type) const
    {
        std::vector<Recu> r;
        for (const auto& m : recus)
            if (m.message["type"].toString() == type)
                r.push_back (m);
        return r;
    }

    std::mutex verrou;
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<Recu> recus; // message thread only
};

int portAuHasard()
{
    return 20000 + juce::Random::getSystemRandom().nextInt (30000);
}

int portPourChef (ChefEssai& chef)
{
    for (int fois = 0; fois < 50; ++fois)
    {
        const int port = portAuHasard();
        if (chef.beginWaitingForSocket (port))
            return port;
    }
    return -1;
}

// The number that follows the text avant in what the tool printed, or -1.
double nombreApres (const juce::String& texte, const juce::String& avant)
{
    if (! texte.contains (avant))
        return -1.0;
    return texte.fromFirstOccurrenceOf (avant, false, false).getDoubleValue();
}
} // namespace

TEST (BoutEnBout, nomDePisteEtReglageDuMeneur)
{
    // The leader starts listening only once the tool plays, so the member's next attempt
    // (every 2 s) already carries the track name given on the command line.
    ChefEssai chef;
    const int port = portPourChef (chef);
    ASSERT_GT (port, 0);
    chef.stop();

    const auto nom = juce::String::fromUTF8 ("Basse « é » \"DI\"");
    HoteEnFond hote ({ "--port-reseau", juce::String (port), "--piste", nom, "--transport", "lecture", "--signal",
                       "silence", "--jouer", "6", "--piste-a", "3.5:Voix lead" });
    ASSERT_TRUE (attendre ([&] { return hote.texte().contains ("jouer: debut"); }, 20000)) << hote.texte();
    ASSERT_TRUE (chef.beginWaitingForSocket (port));

    ASSERT_TRUE (attendre ([&] { return ! chef.parType ("bonjour").empty(); }, 5000)) << hote.texte();
    const auto bonjour = chef.parType ("bonjour").front().message;
    EXPECT_EQ (bonjour["piste"].toString(), nom);
    EXPECT_EQ (bonjour["plugin"].toString(), "Vexalune");
    EXPECT_EQ (bonjour["parametres"].size(), 34);

    chef.envoyer (messageReglerBrut (vexalune::ids::volume, -6.0));
    ASSERT_TRUE (attendre ([&] { return ! chef.parType ("piste").empty(); }, 6000)) << hote.texte();
    EXPECT_EQ (chef.parType ("piste").front().message["piste"].toString(), "Voix lead");

    ASSERT_TRUE (attendre ([&] { return ! hote.enCours(); }, 15000));
    const auto texte = hote.texte();
    EXPECT_TRUE (texte.contains ("geste debut parametre 0 \"Volume\"")) << texte;
    EXPECT_TRUE (texte.contains ("parametre 0 \"Volume\" = ")) << texte;
    EXPECT_TRUE (texte.contains ("\"-6.0\"")) << texte;
    EXPECT_TRUE (texte.contains ("geste fin parametre 0 \"Volume\"")) << texte;
}

TEST (BoutEnBout, mesuresPendantLaLectureSeulement)
{
    // A 1 kHz sine at -20 dBFS on both channels reads -20 LUFS. The transport stops at 4 s:
    // reports come about every 300 ms until about a second after that, then stop for the last 3 s.
    ChefEssai chef;
    const int port = portPourChef (chef);
    ASSERT_GT (port, 0);
    HoteEnFond hote ({ "--port-reseau", juce::String (port), "--transport", "lecture", "--signal", "sinus:1000:-20",
                       "--jouer", "7", "--arret-a", "4" });
    ASSERT_TRUE (attendre ([&] { return ! hote.enCours(); }, 30000)) << hote.texte();

    const auto mesures = chef.parType ("mesures");
    ASSERT_GE (mesures.size(), 8u) << hote.texte();

    std::vector<double> ecarts;
    for (size_t i = 1; i < mesures.size(); ++i)
        ecarts.push_back (mesures[i].instantMs - mesures[i - 1].instantMs);
    std::sort (ecarts.begin(), ecarts.end());
    const double median = ecarts[ecarts.size() / 2];
    // Once the transport stops no more audio is analysed, so the last reports carry the same "secondes";
    // sent every 300 ms for less than a second, they are four at most, however busy the machine.
    size_t apresArret = 0;
    for (auto m = mesures.rbegin(); m != mesures.rend() && m->message["secondes"] == mesures.back().message["secondes"];
         ++m)
        ++apresArret;
    std::cout << "[ reports  ] " << mesures.size() << " reports, median interval " << median << " ms, " << apresArret
              << " after the audio stopped\n";
    // The period itself is tested against a clock of the test's own (FilMesureHorloge): here, never much
    // sooner, and later only when the machine is too busy to keep up.
    EXPECT_GT (median, 150.0);
    EXPECT_LT (median, essai::limiteVivacite (300.0));
    EXPECT_GE (apresArret, 1u);
    EXPECT_LE (apresArret, 4u);

    int valides = 0;
    for (const auto& m : mesures)
        if (! m.message["lufs"].isVoid() && (double) m.message["secondes"] > 3.5)
        {
            EXPECT_NEAR ((double) m.message["lufs"], -20.0, 0.05);
            ++valides;
        }
    EXPECT_GT (valides, 0);
}

namespace
{
// A raw leader on a free port.
std::unique_ptr<essai::EcouteBrute> meneurBrut()
{
    std::unique_ptr<essai::EcouteBrute> meneur;
    for (int fois = 0; fois < 50 && (meneur == nullptr || ! meneur->ouverte()); ++fois)
        meneur = std::make_unique<essai::EcouteBrute> (portAuHasard());
    return meneur;
}

// The connection of the instance that greets the leader back. The instance that the host made to scan the
// bundle may have come and gone first.
std::unique_ptr<essai::SocketBrut> pairAccueilli (essai::EcouteBrute& meneur)
{
    for (int fois = 0; fois < 5; ++fois)
    {
        auto candidat = meneur.accepter();
        if (candidat == nullptr)
            break;
        candidat->ecrireTrame (R"({"type": "bienvenue"})");
        if (candidat->attendreType ("bonjour", 3000)["type"].toString() == "bonjour")
            return candidat;
    }
    return nullptr;
}

// Reads and drops what the member sends until told to stop.
std::thread vidange (essai::SocketBrut& pair, const std::atomic<bool>& arreter)
{
    return std::thread (
        [&pair, &arreter]
        {
            char tampon[65536];
            while (! arreter)
            {
                pollfd p { pair.fd, POLLIN, 0 };
                if (::poll (&p, 1, 50) > 0 && ::recv (pair.fd, tampon, sizeof (tampon), 0) <= 0)
                    break;
            }
        });
}

// A report carrying 4095 names never seen before.
std::string nomsInedits (int numero)
{
    std::string texte = R"({"type": "mesures")";
    char nom[40];
    for (int i = 1; i < 4096; ++i)
    {
        std::snprintf (nom, sizeof (nom), ",\"n%08x-%04x\":0", numero, i);
        texte += nom;
    }
    return texte + "}";
}
} // namespace

// A leader floods the member with legal frames as fast as it takes them: settings padded to 1 MiB, reports
// of 1 MiB that the member does not read, settings carrying 100000 keys, and reports of 4095 names never
// seen before. A second host runs beside it with a leader that sends nothing. The flooded host's peak
// memory stays within 10 MiB of the other's, its message thread keeps answering, and the connection stays
// in step. VEXALUNE_DUREE_INONDATION sets the flood's length in seconds (5 by default).
TEST (BoutEnBout, inondationParLeMeneur)
{
    const double secondes =
        std::max (5.0, juce::SystemStats::getEnvironmentVariable ("VEXALUNE_DUREE_INONDATION", {}).getDoubleValue());
    const auto meneur = meneurBrut(), meneurCalme = meneurBrut();
    ASSERT_TRUE (meneur != nullptr && meneur->ouverte() && meneurCalme != nullptr && meneurCalme->ouverte());

    const auto jouer = juce::String (secondes + 5.0);
    HoteEnFond hote ({ "--port-reseau", juce::String (meneur->port), "--signal", "silence", "--jouer", jouer });
    HoteEnFond calme ({ "--port-reseau", juce::String (meneurCalme->port), "--signal", "silence", "--jouer", jouer });
    for (auto* h : { &hote, &calme })
        ASSERT_TRUE (attendre ([&] { return h->texte().contains ("jouer: debut"); }, 20000)) << h->texte();
    const auto pair = pairAccueilli (*meneur), pairCalme = pairAccueilli (*meneurCalme);
    ASSERT_NE (pair, nullptr) << hote.texte();
    ASSERT_NE (pairCalme, nullptr) << calme.texte();

    constexpr size_t tailleMax = ConnexionReseau::tailleMaxCharge;
    auto reglage = std::string (R"({"type": "regler", "parametre": "volume", "brut": 6.0})");
    reglage.resize (tailleMax, ' ');
    const auto rapport = R"({"type": "mesures", "x": ")" + std::string (tailleMax - 40, 'a') + "\"}";
    std::string cles = R"({"type": "regler", "parametre": "volume", "brut": -20.0)";
    for (int i = 0; i < 100000; ++i)
        cles += ",\"" + juce::String::toHexString (i).toStdString() + "\":0";
    const std::string trames[] = { essai::trame (reglage), essai::trame (rapport), essai::trame (cles + "}") };

    // One thread writes as fast as the member takes; two others read and drop what the members send.
    std::atomic<bool> arreter { false };
    std::atomic<int> ecrites { 0 }, inedites { 0 };
    std::thread inondation (
        [&]
        {
            for (int i = 0; ! arreter; ++i)
            {
                const bool nouveaux = i % 4 == 3;
                if (! pair->ecrire (nouveaux ? essai::trame (nomsInedits (inedites++)) : trames[i % 4]))
                    break;
                ++ecrites;
            }
        });
    auto vidangeInondee = vidange (*pair, arreter), vidangeCalme = vidange (*pairCalme, arreter);
    attendre ([] { return false; }, (int) (secondes * 1000.0));
    arreter = true;
    inondation.join();
    vidangeInondee.join();
    vidangeCalme.join();
    pair->ecrireTrame (R"({"type": "regler", "parametre": "pan", "brut": 25})");

    const int limite = (int) essai::limiteVivacite (2000.0);
    ASSERT_TRUE (attendre ([&] { return ! hote.enCours() && ! calme.enCours(); }, limite)) << hote.texte();
    const auto texte = hote.texte();
    const double memoire = nombreApres (texte, "memoire: crete "),
                 memoireCalme = nombreApres (calme.texte(), "memoire: crete ");
    const double tour = nombreApres (texte, "boucle de messages: plus long tour ");
    std::cout << "[ flood    ] " << ecrites << " frames in " << secondes << " s (" << inedites
              << " of new names); host: peak memory " << memoire << " MiB (" << memoireCalme
              << " MiB without the flood), longest message-loop turn " << tour << " ms of processor time\n";
    EXPECT_GE (ecrites, 50);
    EXPECT_GT (memoireCalme, 0.0) << calme.texte().getLastCharacters (2000);
    EXPECT_LT (memoire - memoireCalme, 10.0) << texte.getLastCharacters (2000);
    // The host's own message thread: the plug-in's messages run on a thread of its own while no editor is
    // open, so this only shows that the host was not held up.
    EXPECT_GE (tour, 0.0);
    EXPECT_LT (tour, essai::limiteVivacite (5.0));
    EXPECT_TRUE (texte.contains ("\"Pan\" = 0.6250")) << texte.getLastCharacters (2000);
}

// Something that accepts on the first port and never speaks, the leader on the next: the leader gets
// the announcement within a few seconds, the squatter nothing. Then the leader's settings: an integer
// beyond 64 bits is the number it is, a value that is not a number changes nothing.
TEST (BoutEnBout, squatteurMuetPuisMeneur)
{
    ChefEssai chef;
    std::unique_ptr<essai::EcouteBrute> squatteur;
    int base = -1;
    for (int fois = 0; fois < 50 && base < 0; ++fois)
    {
        const int port = portAuHasard();
        squatteur = std::make_unique<essai::EcouteBrute> (port);
        if (squatteur->ouverte() && chef.beginWaitingForSocket (port + 1))
            base = port;
    }
    ASSERT_GT (base, 0);

    const auto debut = juce::Time::getMillisecondCounterHiRes();
    HoteEnFond hote ({ "--port-reseau", juce::String (base), "--signal", "silence", "--jouer", "6" });
    // Within the squatter's two seconds to greet, and the host's start.
    ASSERT_TRUE (attendre ([&] { return ! chef.parType ("bonjour").empty(); }, (int) essai::limiteVivacite (2500.0)))
        << hote.texte();
    const double delai = chef.parType ("bonjour").front().instantMs - debut;
    std::cout << "[ squatter ] announcement reached the leader " << delai << " ms after the host started\n";

    auto intrus = squatteur->accepter (1000);
    ASSERT_NE (intrus, nullptr);
    EXPECT_EQ (intrus->lire (1, 1000), std::nullopt); // closed without a byte

    chef.envoyerTexte (R"({"type": "regler", "parametre": "volume", "brut": 9223372036854775808})");
    for (const std::string valeur : { "true", "\"7\"", "[1, 2]", "{\"a\": 1}", "null" })
        chef.envoyerTexte (R"({"type": "regler", "parametre": "compSeuil", "brut": )" + valeur + "}");
    chef.envoyerTexte (R"({"type": "regler", "parametre": "pan", "brut": -99999999999999999999999})");

    ASSERT_TRUE (attendre ([&] { return ! hote.enCours(); }, 20000)) << hote.texte();
    const auto texte = hote.texte();
    EXPECT_TRUE (texte.contains ("parametre 0 \"Volume\" = 1.0000")) << texte;
    EXPECT_TRUE (texte.contains ("\"Pan\" = 0.0000")) << texte;
    EXPECT_FALSE (texte.contains ("\"Threshold\" = ")) << texte;
}

namespace
{
// How many TCP sockets of this network namespace, in any state, have both ends on the port.
int socketsVersSoiMeme (int port)
{
    std::ifstream table ("/proc/net/tcp");
    std::string ligne;
    std::getline (table, ligne); // titles
    int n = 0;
    while (std::getline (table, ligne))
    {
        const auto champs = juce::StringArray::fromTokens (juce::String (ligne), " ", "");
        if (champs.size() > 2 && champs[1].fromLastOccurrenceOf (":", false, false).getHexValue32() == port
            && champs[2].fromLastOccurrenceOf (":", false, false).getHexValue32() == port)
            ++n;
    }
    return n;
}
} // namespace

// Run by ctest in a network namespace of its own whose only ephemeral port is the base port
// (VEXALUNE_PORT_EPHEMERE): the member's first attempt there, with nobody listening, can only connect to
// itself. It must refuse that connection and reach the leader on the next port.
TEST (BoutEnBout, connexionASoiMemeForcee)
{
    const int base = juce::SystemStats::getEnvironmentVariable ("VEXALUNE_PORT_EPHEMERE", {}).getIntValue();
    if (base <= 0)
        GTEST_SKIP() << "needs a network namespace whose only ephemeral port is given";

    ChefEssai chef;
    ASSERT_TRUE (chef.beginWaitingForSocket (base + 1));
    HoteEnFond hote ({ "--port-reseau", juce::String (base), "--signal", "silence", "--jouer", "5" });
    ASSERT_TRUE (attendre ([&] { return ! chef.parType ("bonjour").empty(); }, 10000)) << hote.texte();
    // Reset, not kept until a greeting fails to come and then closed: nothing is left on the port, not
    // even a connection waiting out its close.
    EXPECT_EQ (socketsVersSoiMeme (base), 0);
    ASSERT_TRUE (attendre ([&] { return ! hote.enCours(); }, 20000)) << hote.texte();
}
