// A leader played from a raw socket sends what a hostile local peer could send to a real instance.
// The process must survive every case (SIGPIPE is left as it is) and the member must end up applying
// nothing it should not, staying in step or reconnecting.
#include "OutilsReseau.h"

#include "dsp/IdsParametres.h"
#include "outils/MargeTemps.h"
#include "plugin/VexaluneProcessor.h"
#include "reseau/Json.h"
#include "reseau/Messages.h"
#include "reseau/Ports.h"

#include <gtest/gtest.h>

#include <thread>

namespace ids = vexalune::ids;

using essai::attendre;

namespace
{
std::vector<float> valeurs (VexaluneProcessor& p)
{
    std::vector<float> v;
    for (auto* parametre : p.getParameters())
        v.push_back (parametre->getValue());
    return v;
}

int indexDe (VexaluneProcessor& p, const char* id)
{
    const auto& liste = p.getParameters();
    for (int i = 0; i < liste.size(); ++i)
        if (dynamic_cast<juce::RangedAudioParameter*> (liste[i])->getParameterID() == id)
            return i;
    return -1;
}

const std::string reglerVolume = R"({"type": "regler", "parametre": "volume", "brut": 6.0})";

std::string chargeAvec (const std::string& extra)
{
    return R"({"type": "regler", "parametre": "volume", "brut": 6.0, "x": )" + extra + "}";
}

std::string trameCompleteeA (size_t taille)
{
    auto charge = reglerVolume;
    charge.resize (taille, ' '); // still valid JSON: it would apply if it were delivered
    return essai::trame (charge);
}

class PairHostile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (ecoute.ouverte());
        processeur = std::make_unique<VexaluneProcessor>();
        reconnecter();
    }

    void TearDown() override { processeur.reset(); }

    void reconnecter()
    {
        pair = ecoute.accepter();
        ASSERT_NE (pair, nullptr);
        ASSERT_EQ (pair->attendreType ("bonjour")["type"].toString(), "bonjour");
        ASSERT_TRUE (attendre ([&] { return processeur->membre.relie.load(); }));
    }

    // A regler on "pan" goes through behind whatever was sent before it.
    bool marquer()
    {
        const float cible = (float) (++marques) - 50.0f;
        pair->ecrireTrame (texteOctets (morvell::reseau::messageReglerBrut (ids::pan, cible)));
        return attendre ([&] { return processeur->apvts.getRawParameterValue (ids::pan)->load() == cible; });
    }

    static std::string texteOctets (const juce::var& message)
    {
        const auto b = morvell::reseau::jsonVersBloc (message);
        return std::string (static_cast<const char*> (b.getData()), b.getSize());
    }

    // tailleReception: small, so that a leader that stops reading is felt quickly.
    essai::EcouteBrute ecoute { morvell::reseau::portDeBase(), 4096 };
    std::unique_ptr<VexaluneProcessor> processeur;
    std::unique_ptr<essai::SocketBrut> pair;
    int marques = 0;
};
} // namespace

TEST_F (PairHostile, tableDesTramesHostiles)
{
    const float inf = std::numeric_limits<float>::infinity();
    (void) inf;
    struct Cas
    {
        const char* nom;
        std::string octets;
        bool fermer;           // the peer closes right after: the loss must be reported, then a reconnection
        const char* parametre; // the parameter that changes, or nullptr when nothing may change
        float normalise;
    };
    const std::string magieFausse = essai::entete (0x12345678, (juce::uint32) reglerVolume.size()) + reglerVolume;
    const Cas cas[] = {
        { "magie fausse, puis une trame correcte, puis fermeture", magieFausse + essai::trame (reglerVolume), true,
          nullptr, 0 },
        { "longueur 0x7FFFFFF0 puis fermeture", essai::entete (0x4D4F5256, 0x7FFFFFF0) + std::string (100000, '['),
          true, nullptr, 0 },
        { "charge de 1 Mio + 1 sautee, le flux reste en phase", trameCompleteeA ((1 << 20) + 1), false, nullptr, 0 },
        { "entete coupe puis fermeture", essai::entete (0x4D4F5256, 40).substr (0, 5), true, nullptr, 0 },
        { "charge coupee puis fermeture", essai::entete (0x4D4F5256, 200) + reglerVolume, true, nullptr, 0 },
        { "40000 crochets", essai::trame (chargeAvec (std::string (40000, '[') + std::string (40000, ']'))), false,
          nullptr, 0 },
        { "UTF-8 invalide", essai::trame (chargeAvec ("\"\xc0\xaf\"")), false, nullptr, 0 },
        { "octet NUL", essai::trame (chargeAvec (std::string ("\"a\0b\"", 5))), false, nullptr, 0 },
        { "type inconnu", essai::trame (R"({"type": "reglage", "parametre": "volume", "brut": 6.0})"), false, nullptr,
          0 },
        { "ID inconnu", essai::trame (R"({"type": "regler", "parametre": "volumeX", "brut": 6.0})"), false, nullptr,
          0 },
        { "ID vide", essai::trame (R"({"type": "regler", "brut": 6.0})"), false, nullptr, 0 },
        { "nan en valeur", essai::trame (R"({"type": "regler", "parametre": "volume", "valeur": "nan"})"), false,
          nullptr, 0 },
        { "nan en brut", essai::trame (R"({"type": "regler", "parametre": "volume", "brut": "NaN"})"), false, nullptr,
          0 },
        { "valeur hors plage", essai::trame (R"({"type": "regler", "parametre": "volume", "valeur": 1.7})"), false,
          "volume", 1.0f },
        { "brut infini", essai::trame (R"({"type": "regler", "parametre": "compSeuil", "brut": 1e999})"), false,
          "compSeuil", 1.0f },
        { "brut infini negatif", essai::trame (R"({"type": "regler", "parametre": "graveGain", "brut": "-inf"})"),
          false, "graveGain", 0.0f },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        auto attendu = valeurs (*processeur);
        if (c.parametre != nullptr)
            attendu[(size_t) indexDe (*processeur, c.parametre)] = c.normalise;
        const size_t pan = (size_t) indexDe (*processeur, ids::pan);

        ASSERT_TRUE (pair->ecrire (c.octets));
        if (c.fermer)
        {
            pair->fermer();
            // Sends towards the closed peer before the loss is handled: no SIGPIPE.
            for (int i = 0; i < 3; ++i)
                processeur->membre.envoyer (morvell::reseau::messagePiste ("apres fermeture"));
            ASSERT_TRUE (attendre ([&] { return ! processeur->membre.relie.load(); }));
            reconnecter();
        }
        else
        {
            ASSERT_TRUE (marquer());
        }
        auto obtenu = valeurs (*processeur);
        obtenu[pan] = attendu[pan];
        EXPECT_EQ (obtenu, attendu);
    }
}

// A leader that stops reading: every send gives up within about a second, holding the member's lock no
// longer than that, the connection is dropped and the member comes back.
TEST_F (PairHostile, chefQuiNeLitPlus)
{
    const auto gros =
        morvell::reseau::objetJson ({ { "type", "mesures" }, { "x", juce::String::repeatedString ("a", 1 << 20) } });

    std::atomic<bool> fini { false };
    std::atomic<double> attentePiste { 0.0 };
    std::thread hote (
        [&]
        {
            for (int i = 0; ! fini; ++i)
            {
                const auto debut = juce::Time::getMillisecondCounterHiRes();
                processeur->membre.definirPiste ("piste " + juce::String (i));
                attentePiste = std::max (attentePiste.load(), juce::Time::getMillisecondCounterHiRes() - debut);
                juce::Thread::sleep (20);
            }
        });

    double plusLong = 0.0;
    for (int i = 0; i < 64 && processeur->membre.relie; ++i)
    {
        const auto debut = juce::Time::getMillisecondCounterHiRes();
        processeur->membre.envoyer (gros);
        plusLong = std::max (plusLong, juce::Time::getMillisecondCounterHiRes() - debut);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    EXPECT_TRUE (attendre ([&] { return ! processeur->membre.relie.load(); }));
    fini = true;
    hote.join();

    EXPECT_GE (plusLong, 900.0);
    EXPECT_LT (plusLong, 1800.0 * essai::margeTemps);
    EXPECT_LT (attentePiste.load(), 1800.0 * essai::margeTemps);
    reconnecter();
}
