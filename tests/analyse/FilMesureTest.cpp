// The measuring loop on a fake clock (the processor's own thread stopped), and once on its real thread.
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using Boucle = VexaluneProcessor::FilMesure::Boucle;

// The processor's own threads are stopped, so the only passes are the pas() calls made here. Each
// pas() reads the clock through the lambda, which first writes 4096 samples when producteur is
// set, and each sent message goes to messages.
class FilMesureHorloge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.filMesure->stopThread (2000);
        p.membre.stopThread (3000);
        // With relie false nothing is sent, as rienNEstEnvoyeSansLeader shows, so most tests set
        // it true.
        p.membre.relie.store (true);
        boucle = std::make_unique<Boucle> (
            p.liensMesure(),
            [this]
            {
                if (producteur)
                    ecrire (4096);
                return maintenant;
            },
            [this] (const juce::var& m) { messages.push_back (m); });
    }

    // What prepareToPlay hands to the thread.
    void preparer (double fs, int canaux = 2)
    {
        // The rate and channels are stored before the counter is bumped; the bump is what makes
        // the loop re-prepare with them.
        p.frequenceMesure.exchange (fs);
        p.canauxMesure.exchange (canaux);
        p.compteurPreparation.fetch_add (1);
    }

    // What the audio thread writes: a 1 kHz tone at -23 dBFS on both channels (at 48 kHz).
    int ecrire (int n)
    {
        auto& a = p.anneauMesure;
        int d1, t1, d2, t2;
        // The free region may wrap and come in two parts, and t1 + t2 can be smaller than n when
        // the ring lacks room.
        a.fifo.prepareToWrite (n, d1, t1, d2, t2);
        for (int i = 0; i < t1 + t2; ++i)
        {
            const auto v =
                (float) (0.0707946
                         * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) phase++ / 48000.0));
            // Index i maps into the first part, then into the second once i passes t1.
            const auto k = (size_t) (i < t1 ? d1 + i : d2 + i - t1);
            a.gauche[k] = v;
            a.droite[k] = v;
        }
        a.fifo.finishedWrite (t1 + t2);
        // The caller gets the count actually written, which the tests compare with what they asked
        // for.
        return t1 + t2;
    }

    // One pass at time t; tells whether it published.
    bool pasA (double t)
    {
        maintenant = t;
        {
            const juce::SpinLock::ScopedLockType l (p.verrouBilan);
            // Setting secondes to -1 under the lock lets pasA tell a fresh publish, which
            // overwrites it, from no publish.
            p.bilan.secondes = -1.0;
        }
        // pas returns the wait before the next pass: 40 when the ring is drained, 0 when audio is
        // left.
        attente = boucle->pas();
        return p.lireMesures().secondes != -1.0;
    }

    VexaluneProcessor p;
    std::unique_ptr<Boucle> boucle;
    double maintenant = 0.0;
    bool producteur = false; // writes 4096 samples each time the loop reads the clock
    int attente = -1;
    int64_t phase = 0;
    std::vector<juce::var> messages;
};

// Before any preparation a pass still drains the ring but publishes nothing and sends nothing.
TEST_F (FilMesureHorloge, avantLaPreparationRienNEstMesureNiEnvoye)
{
    ecrire (48000);
    EXPECT_FALSE (pasA (10000.0));
    EXPECT_EQ (attente, 40) << "the ring was emptied";
    ecrire (48000);
    EXPECT_FALSE (pasA (11000.0));
    EXPECT_EQ (attente, 40);
    EXPECT_EQ (p.anneauMesure.fifo.getNumReady(), 0);

    const auto bilan = p.lireMesures();
    EXPECT_FALSE (bilan.valide);
    EXPECT_EQ (bilan.lufs, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE (messages.empty());
}

TEST_F (FilMesureHorloge, publicationToutesLes300msEtEnvoiPendantUneSecondeApresLAudio)
{
    preparer (48000.0);
    struct Etape
    {
        double t;
        int ecrits;
        bool publie, envoie;
        const char* quoi;
    };
    // A publish needs more than 300 ms since the last one, and a send also needs audio read less
    // than 1000 ms ago. At 10799, 10799 - 10100 = 699 ms, so it sends; at 11100 the gap is exactly
    // 1000 ms, so it does not.
    const Etape etapes[] = {
        { 10000.0, 0, true, false, "first pass publishes at once, nothing valid yet" },
        { 10100.0, 24000, false, false, "reads half a second of audio" },
        { 10300.0, 0, false, false, "exactly 300 ms: not yet" },
        { 10300.5, 0, true, true, "publishes and sends" },
        { 10600.5, 0, false, false, "exactly 300 ms again" },
        { 10799.0, 0, true, true, "audio read 699 ms ago" },
        { 11100.0, 0, true, false, "audio read exactly 1000 ms ago: published, not sent" },
        { 11200.0, 4800, false, false, "audio again" },
        { 11401.0, 0, true, true, "sent again" },
    };
    size_t envoyes = 0;
    for (const auto& e : etapes)
    {
        ASSERT_EQ (ecrire (e.ecrits), e.ecrits);
        EXPECT_EQ (pasA (e.t), e.publie) << e.quoi;
        EXPECT_EQ (attente, 40) << e.quoi;
        envoyes += e.envoie ? 1 : 0;
        EXPECT_EQ (messages.size(), envoyes) << e.quoi;
    }
    // 24000 + 4800 samples at 48 kHz make 0.6 s.
    EXPECT_DOUBLE_EQ (p.lireMesures().secondes, 0.6);
    EXPECT_NEAR (p.lireMesures().lufs, -23.0, 0.01);
}

// Without the link the loop still publishes valid results but sends no message.
TEST_F (FilMesureHorloge, rienNEstEnvoyeSansLeader)
{
    p.membre.relie.store (false);
    preparer (48000.0);
    pasA (9000.0);
    ecrire (48000);
    EXPECT_TRUE (pasA (10000.0));
    EXPECT_TRUE (p.lireMesures().valide);
    ecrire (4800);
    EXPECT_TRUE (pasA (10301.0));
    EXPECT_TRUE (messages.empty());
}

TEST_F (FilMesureHorloge, unPassageLitAuPlus192000EchantillonsPuisNAttendPas)
{
    preparer (48000.0);
    pasA (10000.0);
    // The ring full, and a producer that keeps it so.
    ecrire (131071);
    producteur = true;
    // The producer refills the ring on each clock read, so the pass stops once it has read at
    // least 192000 samples, overshooting by less than one 4096 write.
    pasA (10100.0);
    EXPECT_EQ (attente, 0) << "audio is left: the next pass starts at once";
    EXPECT_GE (boucle->mesure.echantillons, 192000);
    EXPECT_LT (boucle->mesure.echantillons, 192000 + 4096);
}

TEST_F (FilMesureHorloge, nouvellePreparationRepartDeZeroEtJetteLAnneau)
{
    preparer (48000.0);
    pasA (9000.0);
    ecrire (48000);
    pasA (10000.0);
    // 48000 samples at 48 kHz make one second.
    ASSERT_DOUBLE_EQ (p.lireMesures().secondes, 1.0);

    ecrire (9600); // written before the new preparation: dropped
    preparer (96000.0);
    // A new preparation publishes at once, drops what the ring held and restarts the counts from
    // zero.
    EXPECT_TRUE (pasA (10400.0));
    EXPECT_EQ (p.anneauMesure.fifo.getNumReady(), 0);
    EXPECT_EQ (boucle->mesure.frequenceAnalyse, 96000.0);
    EXPECT_EQ (p.lireMesures().secondes, 0.0);
    EXPECT_FALSE (p.lireMesures().valide);

    // A rate of 0 keeps the analysis but still drops the ring.
    ecrire (48000);
    pasA (10800.0);
    // 48000 samples at 96 kHz make 0.5 s.
    ASSERT_DOUBLE_EQ (p.lireMesures().secondes, 0.5);
    ecrire (9600);
    preparer (0.0);
    EXPECT_TRUE (pasA (11200.0));
    EXPECT_EQ (p.anneauMesure.fifo.getNumReady(), 0);
    EXPECT_EQ (boucle->mesure.frequenceAnalyse, 96000.0);
    EXPECT_DOUBLE_EQ (p.lireMesures().secondes, 0.5);
    EXPECT_TRUE (p.lireMesures().valide);
}

// The three gainsDynamiques values come out, in order, as clochesAppliquees widened to double.
TEST_F (FilMesureHorloge, messageMesuresDansLOrdreEtAvecSesValeurs)
{
    p.gainsDynamiques[0].store (1.5f);
    p.gainsDynamiques[1].store (-2.25f);
    p.gainsDynamiques[2].store (0.1f);
    preparer (48000.0);
    pasA (9000.0);
    ecrire (24000);
    pasA (10000.0);
    ASSERT_EQ (messages.size(), 1u);

    const auto& m = messages[0];
    const auto& proprietes = m.getDynamicObject()->getProperties();
    const char* cles[] = { "type",     "lufs",      "crete",          "bandes",
                           "secondes", "reduction", "reductionCrete", "clochesAppliquees" };
    // The message must hold exactly these eight keys in this order.
    ASSERT_EQ (proprietes.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (proprietes.getName (i).toString(), cles[i]);

    EXPECT_EQ (m["type"].toString(), "mesures");
    EXPECT_NEAR ((double) m["lufs"], -23.0, 0.01);
    EXPECT_NEAR ((double) m["crete"], -23.0, 0.01);
    ASSERT_EQ (m["bandes"].size(), 6);
    EXPECT_NEAR ((double) m["bandes"][3], 0.0, 0.05);
    EXPECT_EQ ((double) m["bandes"][0], -40.0);
    EXPECT_DOUBLE_EQ ((double) m["secondes"], 0.5);
    EXPECT_TRUE (m["reduction"].isDouble());
    EXPECT_TRUE (m["reductionCrete"].isDouble());
    ASSERT_EQ (m["clochesAppliquees"].size(), 3);
    EXPECT_EQ ((double) m["clochesAppliquees"][0], 1.5);
    EXPECT_EQ ((double) m["clochesAppliquees"][1], -2.25);
    EXPECT_EQ ((double) m["clochesAppliquees"][2], (double) 0.1f) << "single precision widened";
}

TEST_F (FilMesureHorloge, silenceEstEnvoyeAvecSesValeursPlancher)
{
    preparer (48000.0);
    pasA (9000.0);
    auto& a = p.anneauMesure;
    int d1, t1, d2, t2;
    a.fifo.prepareToWrite (24000, d1, t1, d2, t2);
    // Nothing has been written to this ring yet, so the region starts unwrapped and t1 covers it
    // all.
    std::fill_n (a.gauche.begin() + d1, t1, 0.0f);
    std::fill_n (a.droite.begin() + d1, t1, 0.0f);
    a.fifo.finishedWrite (t1 + t2);
    pasA (10000.0);
    ASSERT_EQ (messages.size(), 1u);
    // Silence gives the finite floors -200.691 LUFS and -400 dB, not void.
    EXPECT_NEAR ((double) messages[0]["lufs"], -200.691, 1e-9);
    EXPECT_NEAR ((double) messages[0]["crete"], -400.0, 1e-9);
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ ((double) messages[0]["bandes"][b], -40.0);
}

// messageMesures turns each non-finite value into void and passes finite ones through.
TEST (FilMesure, valeursNonFiniesDeviennentNulles)
{
    vexalune::BilanMesure bilan;
    bilan.lufs = std::nan ("");
    bilan.bandes[2] = std::numeric_limits<double>::infinity();
    const auto m = VexaluneProcessor::FilMesure::messageMesures (bilan, { 2.5f, 6.0f }, { 0.0f, 0.0f, 0.0f });
    EXPECT_TRUE (m["lufs"].isVoid());
    // A default bilan has creteDb at minus infinity, which also becomes void.
    EXPECT_TRUE (m["crete"].isVoid()) << "minus infinity";
    EXPECT_TRUE (m["bandes"][2].isVoid());
    // An untouched band stays 0.0.
    EXPECT_EQ ((double) m["bandes"][1], 0.0);
    EXPECT_EQ ((double) m["reduction"], 2.5);
    EXPECT_EQ ((double) m["reductionCrete"], 6.0);
}

// The real thread: prepareToPlay wakes it, and it drains what processBlock writes and publishes it.
TEST (FilMesure, filReelPublieCeQueLeBlocAudioEcrit)
{
    VexaluneProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> tampon (2, 512);
    juce::MidiBuffer midi;
    int64_t n = 0;

    // Audio keeps coming, as from a playing host, until a valid snapshot with a second of audio shows.
    const auto limite = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    vexalune::BilanMesure bilan;
    while (juce::Time::getMillisecondCounterHiRes() < limite)
    {
        for (int i = 0; i < 512; ++i, ++n)
        {
            const auto v =
                (float) (0.0707946 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / 48000.0));
            tampon.setSample (0, i, v);
            tampon.setSample (1, i, v);
        }
        p.processBlock (tampon, midi);

        bilan = p.lireMesures();
        if (bilan.valide && bilan.secondes >= 1.0)
            break;
        // The short sleep gives the real thread time to drain the ring and publish between blocks.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_TRUE (bilan.valide);
    EXPECT_GE (bilan.secondes, 1.0);
    EXPECT_NEAR (bilan.lufs, -23.0, 0.05);
}
} // namespace
