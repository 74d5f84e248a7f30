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

#include <iostream>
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
        pair->ecrireTrame (texteOctets (morvell::reseau::messageBienvenue()));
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
    struct Cas
    {
        const char* nom;
        std::string octets;
        bool fermer;           // the peer closes right after: the loss must be reported, then a reconnection
        const char* parametre; // the parameter that changes, or nullptr when nothing may change
        float normalise;
    };
    const auto regler = [] (const char* id, const std::string& cleEtValeur)
    { return essai::trame (std::string (R"({"type": "regler", "parametre": ")") + id + "\", " + cleEtValeur + "}"); };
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
        { "ID inconnu", regler ("volumeX", R"("brut": 6.0)"), false, nullptr, 0 },
        { "ID vide", essai::trame (R"({"type": "regler", "brut": 6.0})"), false, nullptr, 0 },
        // A value that is not a JSON number changes nothing, whatever JUCE would convert it to.
        { "brut booleen", regler (ids::compSeuil, R"("brut": true)"), false, nullptr, 0 },
        { "brut texte", regler (ids::compSeuil, R"("brut": "7")"), false, nullptr, 0 },
        { "brut tableau", regler (ids::compSeuil, R"("brut": [1, 2])"), false, nullptr, 0 },
        { "brut objet", regler (ids::compSeuil, R"("brut": {"a": 1})"), false, nullptr, 0 },
        { "brut null", regler (ids::compSeuil, R"("brut": null)"), false, nullptr, 0 },
        { "valeur null", regler (ids::compSeuil, R"("valeur": null)"), false, nullptr, 0 },
        { "nan en texte", regler (ids::compSeuil, R"("valeur": "nan")"), false, nullptr, 0 },
        // Integers beyond 64 bits are the numbers they are: clamped toward their sign.
        { "entier de 2^63", regler (ids::volume, R"("brut": 9223372036854775808)"), false, ids::volume, 1.0f },
        { "entier de -10^23", regler (ids::graveGain, R"("brut": -99999999999999999999999)"), false, ids::graveGain,
          0.0f },
        { "entier de 400 chiffres", regler (ids::aiguGain, "\"valeur\": 1" + std::string (400, '0')), false,
          ids::aiguGain, 1.0f },
        { "valeur hors plage", regler (ids::cloche1Gain, R"("valeur": -1.7)"), false, ids::cloche1Gain, 0.0f },
        { "brut infini", regler (ids::compSeuil, R"("brut": 1e999)"), false, ids::compSeuil, 1.0f },
        { "brut infini negatif", regler (ids::cloche2Gain, R"("brut": -1e999)"), false, ids::cloche2Gain, 0.0f },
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

    std::cout << "[ stalled  ] longest send " << plusLong << " ms, longest track-name report " << attentePiste
              << " ms\n";
    EXPECT_GE (plusLong, 900.0);
    const auto limite = essai::limiteVivacite (morvell::reseau::ConnexionReseau::delaiEnvoiMs);
    EXPECT_LT (plusLong, limite);
    EXPECT_LT (attentePiste.load(), limite);
    reconnecter();
}

// A leader floods legal frames of about 1 MiB as fast as it can: settings padded to the limit, reports
// that the member does not read, and settings carrying 100000 keys. The message thread stays free, the
// process's memory stays flat, the keys are refused, and the connection stays in step.
TEST_F (PairHostile, inondationDeTramesMaximales)
{
    constexpr auto tailleMax = (size_t) morvell::reseau::ConnexionReseau::tailleMaxCharge;
    const auto reglage = trameCompleteeA (tailleMax); // volume 6 dB
    const auto rapport = essai::trame (R"({"type": "mesures", "x": ")" + std::string (tailleMax - 40, 'a') + "\"}");
    std::string cles = R"({"type": "regler", "parametre": "volume", "brut": -20.0)";
    for (int i = 0; i < 100000; ++i)
        cles += ",\"" + juce::String::toHexString (i).toStdString() + "\":0";
    ASSERT_LE (cles.size() + 1, tailleMax);
    const auto centMilleCles = essai::trame (cles + "}");

    std::atomic<bool> arreter { false }, arrete { false };
    std::atomic<int> trames { 0 };
    std::thread inondation (
        [&]
        {
            const std::string* suite[] = { &reglage, &rapport, &centMilleCles };
            for (int i = 0; ! arreter && pair->ecrire (*suite[i % 3]); ++i)
                ++trames;
            arrete = true;
        });

    const double memoireAvant = essai::memoireTenueMo();
    double memoireMax = memoireAvant, plusLongTour = 0.0;
    const auto fin = juce::Time::getMillisecondCounterHiRes() + 3000.0;
    essai::attendreEnMesurant (
        [&]
        {
            memoireMax = std::max (memoireMax, essai::memoireTenueMo());
            return juce::Time::getMillisecondCounterHiRes() > fin;
        },
        5000, plusLongTour);
    arreter = true;
    EXPECT_TRUE (attendre ([&] { return arrete.load(); })); // a write held back by TCP ends once the reader goes on
    inondation.join();

    std::cout << "[ flood    ] " << trames << " frames in 3 s, longest message-loop turn " << plusLongTour
              << " ms of processor time, memory +" << memoireMax - memoireAvant << " MiB\n";
    EXPECT_GE (trames, 6); // each kind twice at least, even in a sanitizer build
    // About 2 ms of processor time when the thread is free; a busy kernel's interrupts and a hypervisor's
    // stolen time count to whichever thread they interrupt, so only a runaway is caught here (the work
    // itself is counted by MembreEssai.filDeMessagesSansLeCoutDeLaTrame).
    EXPECT_LT (plusLongTour, essai::limiteVivacite (2.0));
    EXPECT_LT (memoireMax - memoireAvant, 200.0);
    ASSERT_TRUE (marquer());
    EXPECT_EQ (processeur->apvts.getRawParameterValue (vexalune::ids::volume)->load(), 6.0f);
}
