// End to end: the built bundle runs in the host tool at real-time pace while a leader in this test listens.
#include "HoteEnFond.h"

#include "dsp/IdsParametres.h"
#include "reseau/ConnexionReseau.h"
#include "reseau/Json.h"
#include "reseau/Messages.h"
#include "reseau/ServeurReseau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

// A leader that only records what members send, and can answer the last one.
class ChefEssai : public ServeurReseau
{
public:
    class Client : public ConnexionReseau
    {
    public:
        explicit Client (ChefEssai& c) : chef (c) {}
        ~Client() override { disconnect (Notifier::non); }
        void connectionMade() override {}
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

    void envoyer (const juce::var& message)
    {
        const std::lock_guard<std::mutex> l (verrou);
        if (! clients.empty())
            clients.back()->sendMessage (jsonVersBloc (message));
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

int portPourChef (ChefEssai& chef)
{
    for (int essai = 0; essai < 50; ++essai)
    {
        const int port = 20000 + juce::Random::getSystemRandom().nextInt (30000);
        if (chef.beginWaitingForSocket (port))
            return port;
    }
    return -1;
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
    // reports come about every 300 ms until about a second after that, then stop.
    ChefEssai chef;
    const int port = portPourChef (chef);
    ASSERT_GT (port, 0);
    HoteEnFond hote ({ "--port-reseau", juce::String (port), "--transport", "lecture", "--signal", "sinus:1000:-20",
                       "--jouer", "7", "--arret-a", "4" });
    ASSERT_TRUE (attendre ([&] { return ! hote.enCours(); }, 30000)) << hote.texte();
    const double finMs = juce::Time::getMillisecondCounterHiRes();

    const auto mesures = chef.parType ("mesures");
    ASSERT_GE (mesures.size(), 8u) << hote.texte();

    std::vector<double> ecarts;
    for (size_t i = 1; i < mesures.size(); ++i)
        ecarts.push_back (mesures[i].instantMs - mesures[i - 1].instantMs);
    std::sort (ecarts.begin(), ecarts.end());
    const double median = ecarts[ecarts.size() / 2];
    EXPECT_GT (median, 280.0);
    EXPECT_LT (median, 380.0);

    // Reports span about 4 s of playing plus up to one second; the last of the 7 s is silent.
    const double duree = mesures.back().instantMs - mesures.front().instantMs;
    EXPECT_GT (duree, 3300.0);
    EXPECT_LT (duree, 5600.0);
    EXPECT_GT (finMs - mesures.back().instantMs, 1200.0);

    int valides = 0;
    for (const auto& m : mesures)
        if (! m.message["lufs"].isVoid() && (double) m.message["secondes"] > 3.5)
        {
            EXPECT_NEAR ((double) m.message["lufs"], -20.0, 0.05);
            ++valides;
        }
    EXPECT_GT (valides, 0);
}
