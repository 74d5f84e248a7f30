// The automatic setting's front end with a stand-in analysis, a driven clock and direct timer ticks.
#include "analyse/AutoReglage.h"
#include "outils/ProcesseurArbre.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

using morvell::autoreglage::Auto;
using morvell::autoreglage::EtatAuto;
using morvell::autoreglage::Resultat;

namespace
{
using Paires = std::vector<std::pair<juce::String, float>>;
using Horloge = std::chrono::steady_clock;

juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

const juce::String pasPret = utf8 ("Auto : le plugin n'est pas encore prêt : relance la lecture.");
const juce::String rienEntendu =
    utf8 ("Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto.");
const juce::String calculEchoue = utf8 ("Auto : le calcul a échoué.");

// One parameter of each kind the front end meets: stepped, skewed and continuous, a choice, a switch.
class ProcesseurEssai : public essai::ProcesseurArbre
{
public:
    ProcesseurEssai() : ProcesseurArbre (disposition()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout disposition()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-15.0f, 15.0f, 0.1f), 0.0f));
        juce::NormalisableRange<float> frequences (20.0f, 20000.0f);
        frequences.setSkewForCentre (1000.0f);
        l.add (
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "freq", 1 }, "Freq", frequences, 1000.0f));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "pente", 1 }, "Pente",
                                                             juce::StringArray { "6", "12", "24" }, 0));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "actif", 1 }, "Actif", false));
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "seuil", 1 }, "Seuil", juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f), -30.0f));
        return l;
    }
};

// What the host sees, in order: 'd' gesture begin, 'c' change, 'f' gesture end.
struct EcouteHote : juce::AudioProcessorListener
{
    struct Evenement
    {
        char genre;
        int index;
        float valeur;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
    {
        evenements.push_back ({ 'c', index, v });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        evenements.push_back ({ 'd', index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        evenements.push_back ({ 'f', index, 0.0f });
    }

    std::vector<Evenement> evenements;
};

// The Auto on a small tree, with a stand-in analysis, a clock the test moves and the audio thread's
// capture played by the test.
struct Banc
{
    ProcesseurEssai proc;
    double maintenant = 5000.0;
    Resultat reponse;
    std::function<void()> pendantAnalyse;
    int analyses = 0;
    juce::AudioBuffer<float> vu;
    double frequenceVue = 0.0;
    // Last, so that it goes first and joins its worker while what the worker uses still exists.
    Auto a;

    Banc()
    {
        a.horloge = [this] { return maintenant; };
        a.analyse = [this] (const juce::AudioBuffer<float>& audio, double fs)
        {
            ++analyses;
            vu.makeCopyOf (audio);
            frequenceVue = fs;
            if (pendantAnalyse)
                pendantAnalyse();
            return reponse;
        };
        a.arbre = &proc.arbre;
        preparer (48000.0, 2);
    }

    // As the processor's preparation does, under the lock.
    void preparer (double fs, int canaux)
    {
        std::lock_guard<std::mutex> l (a.verrou);
        a.capture.setSize (canaux, (int) std::ceil (6.0 * fs));
        a.frequence = fs;
        a.enCapture = false;
        a.captures = 0;
    }

    static float motif (int canal, int i) { return (float) (i % 997 + 1) * (canal == 0 ? 1.0e-3f : -1.0e-3f); }

    // As the audio thread does with audible blocks: samples first, then the count.
    void entendre (int n)
    {
        ASSERT_TRUE (a.enCapture.load());
        const int deja = a.captures.load();
        const int k = juce::jmin (n, a.capture.getNumSamples() - deja);
        for (int c = 0; c < a.capture.getNumChannels(); ++c)
            for (int i = deja; i < deja + k; ++i)
                a.capture.setSample (c, i, motif (c, i));
        a.captures = deja + k;
        if (deja + k >= a.capture.getNumSamples())
            a.enCapture = false;
    }

    EtatAuto etat() const { return (EtatAuto) a.etat.load(); }

    juce::String message()
    {
        std::lock_guard<std::mutex> l (a.verrou);
        return a.message;
    }

    // The editor's button: the operation follows from the state; a click while computing does nothing.
    void cliquer()
    {
        a.arbre = &proc.arbre;
        switch (etat())
        {
            case EtatAuto::repos:
            case EtatAuto::echec: a.lancer(); break;
            case EtatAuto::ecoute: a.arreter(); break;
            case EtatAuto::applique: a.restaurer(); break;
            case EtatAuto::calcul:
            default: break;
        }
    }

    // Ticks until the worker's result is taken (or a generous deadline passes).
    void attendreFinCalcul()
    {
        const auto limite = Horloge::now() + std::chrono::seconds (20);
        while (etat() == EtatAuto::calcul && Horloge::now() < limite)
        {
            a.timerCallback();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    // Listens until the capture is full, then lets the worker finish.
    void executer()
    {
        cliquer();
        ASSERT_EQ (etat(), EtatAuto::ecoute);
        entendre (a.capture.getNumSamples());
        a.timerCallback();
        attendreFinCalcul();
    }

    juce::RangedAudioParameter& parametre (const char* id) { return *proc.arbre.getParameter (id); }
    float reel (const char* id) { return parametre (id).convertFrom0to1 (parametre (id).getValue()); }
    void regler (const char* id, float v) { parametre (id).setValueNotifyingHost (parametre (id).convertTo0to1 (v)); }
};

// Blocks the worker until the test opens it.
struct Porte
{
    std::mutex m;
    std::condition_variable cv;
    bool ouverte = false, atteinte = false;

    void attendre()
    {
        std::unique_lock<std::mutex> l (m);
        atteinte = true;
        cv.notify_all();
        cv.wait_for (l, std::chrono::seconds (20), [this] { return ouverte; });
    }
    bool atteindre()
    {
        std::unique_lock<std::mutex> l (m);
        return cv.wait_for (l, std::chrono::seconds (20), [this] { return atteinte; });
    }
    void ouvrir()
    {
        std::lock_guard<std::mutex> l (m);
        ouverte = true;
        cv.notify_all();
    }
};
} // namespace

// A click that cannot start: never prepared (no capture room), or no analysis installed; from idle or
// after a failure alike. Nothing is captured and the timer stays off.
TEST (AutoReglage, clicRefuseQuandPasPret)
{
    struct Cas
    {
        const char* nom;
        bool prepare, analyse;
        EtatAuto depart;
    };
    const Cas cas[] = {
        { "never prepared", false, true, EtatAuto::repos },
        { "no analysis", true, false, EtatAuto::repos },
        { "never prepared, after a failure", false, true, EtatAuto::echec },
    };
    for (const auto& c : cas)
    {
        Banc b;
        if (! c.prepare)
            b.preparer (0.0, 1);
        if (! c.analyse)
            b.a.analyse = nullptr;
        b.a.etat = (int32_t) c.depart;
        b.cliquer();
        EXPECT_EQ (b.etat(), EtatAuto::echec) << c.nom;
        EXPECT_EQ (b.message(), pasPret) << c.nom;
        EXPECT_FALSE (b.a.enCapture.load()) << c.nom;
        EXPECT_FALSE (b.a.isTimerRunning()) << c.nom;
    }
}

// A click starts listening from idle or after a failure (count reset, message cleared, clock noted,
// timer on); a second click stops it.
TEST (AutoReglage, ecoutePuisArret)
{
    for (auto depart : { EtatAuto::repos, EtatAuto::echec })
    {
        Banc b;
        b.a.etat = (int32_t) depart;
        b.a.definirMessage ("ancien");
        b.a.captures = 1234;
        b.maintenant = 777.0;
        b.cliquer();
        EXPECT_EQ (b.etat(), EtatAuto::ecoute);
        EXPECT_EQ (b.message(), "");
        EXPECT_EQ (b.a.captures.load(), 0);
        EXPECT_TRUE (b.a.enCapture.load());
        EXPECT_EQ (b.a.debut, 777.0);
        EXPECT_TRUE (b.a.isTimerRunning());

        b.cliquer();
        EXPECT_EQ (b.etat(), EtatAuto::repos);
        EXPECT_EQ (b.message(), utf8 ("Auto arrêté."));
        EXPECT_FALSE (b.a.enCapture.load());
        EXPECT_FALSE (b.a.isTimerRunning());
        EXPECT_EQ (b.analyses, 0);
    }
}

// How listening ends: at once when six seconds are in, at 25 s with what was heard, and only with two
// seconds or more; the worker receives exactly the captured samples and the capture's rate.
TEST (AutoReglage, finDeLEcoute)
{
    struct Cas
    {
        const char* nom;
        int entendus;
        double secondes;
        EtatAuto attendu;
    };
    const int plein = 6 * 48000;
    const Cas cas[] = {
        { "six seconds in, at the next tick", plein, 0.1, EtatAuto::calcul },
        { "two seconds at 25 s", 2 * 48000, 25.0, EtatAuto::calcul },
        { "one sample short of two seconds at 25 s", 2 * 48000 - 1, 25.0, EtatAuto::echec },
        { "1.9 s at 25 s", 91200, 25.0, EtatAuto::echec },
        { "silence at 25 s", 0, 25.0, EtatAuto::echec },
        { "five seconds just before 25 s", 5 * 48000, 24.999, EtatAuto::ecoute },
    };
    for (const auto& c : cas)
    {
        Banc b;
        b.cliquer();
        if (c.entendus > 0)
            b.entendre (c.entendus);
        b.maintenant += c.secondes * 1000.0;
        b.a.timerCallback();

        EXPECT_EQ (b.etat(), c.attendu) << c.nom;
        EXPECT_EQ (b.a.isTimerRunning(), c.attendu != EtatAuto::echec) << c.nom;
        EXPECT_EQ (b.a.enCapture.load(), c.attendu == EtatAuto::ecoute) << c.nom;
        if (c.attendu == EtatAuto::echec)
        {
            EXPECT_EQ (b.message(), rienEntendu) << c.nom;
        }
        if (c.attendu == EtatAuto::ecoute)
        {
            EXPECT_EQ (b.message(), "") << c.nom;
        }

        b.attendreFinCalcul();
        EXPECT_EQ (b.analyses, c.attendu == EtatAuto::calcul ? 1 : 0) << c.nom;
        if (c.attendu != EtatAuto::calcul)
            continue;
        EXPECT_EQ (b.frequenceVue, 48000.0) << c.nom;
        ASSERT_EQ (b.vu.getNumChannels(), 2) << c.nom;
        ASSERT_EQ (b.vu.getNumSamples(), c.entendus) << c.nom;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.entendus; ++i)
                ASSERT_EQ (b.vu.getSample (ch, i), Banc::motif (ch, i)) << c.nom << " channel " << ch << " at " << i;
    }
}

// While the worker computes, ticks wait with the timer on and a click changes nothing; the result is
// taken at the first tick after it is stored.
TEST (AutoReglage, calculEnCours)
{
    Porte porte;
    Banc b;
    b.pendantAnalyse = [&] { porte.attendre(); };
    b.reponse.resume = utf8 ("Kick : rien à corriger dans l'EQ");
    b.cliquer();
    b.entendre (b.a.capture.getNumSamples());
    b.a.timerCallback();
    ASSERT_TRUE (porte.atteindre());

    for (int i = 0; i < 3; ++i)
    {
        b.a.timerCallback();
        b.cliquer();
    }
    EXPECT_EQ (b.etat(), EtatAuto::calcul);
    EXPECT_TRUE (b.a.isTimerRunning());
    EXPECT_EQ (b.message(), "");

    porte.ouvrir();
    b.attendreFinCalcul();
    EXPECT_EQ (b.etat(), EtatAuto::applique);
    EXPECT_FALSE (b.a.isTimerRunning());
    EXPECT_EQ (b.message(), b.reponse.resume);
    EXPECT_FALSE (b.a.resultatPret.load());
    EXPECT_FALSE (b.a.fil.joinable());
}

// A refusal or an exception of the analysis ends in a failure with its reason; nothing is written and the
// saved values of an earlier run stay as they were.
TEST (AutoReglage, resultatEnErreur)
{
    struct Cas
    {
        const char* nom;
        bool lance;
        const char* erreur;
        juce::String message;
    };
    const Cas cas[] = {
        { "refusal", false, "ta piste est trop faible : je n'ai rien pu mesurer",
          "Auto : ta piste est trop faible : je n'ai rien pu mesurer." },
        { "exception", true, "", calculEchoue },
    };
    for (const auto& c : cas)
    {
        Banc b;
        b.reponse.reglages = { { "gain", 6.0f } };
        b.reponse.resume = "ne doit pas paraitre";
        if (c.lance)
            b.pendantAnalyse = [] { throw std::runtime_error ("en panne"); };
        else
            b.reponse = Resultat { {}, {}, utf8 (c.erreur) };
        b.a.avant = { { "seuil", -12.0f } };

        EXPECT_NO_FATAL_FAILURE (b.executer());
        EXPECT_EQ (b.etat(), EtatAuto::echec) << c.nom;
        EXPECT_EQ (b.message(), c.message) << c.nom;
        EXPECT_FALSE (b.a.isTimerRunning()) << c.nom;
        EXPECT_EQ (b.reel ("gain"), 0.0f) << c.nom;
        ASSERT_EQ (b.a.avant.size(), 1u) << c.nom;
        EXPECT_EQ (b.a.avant[0].first, "seuil") << c.nom;
        EXPECT_EQ (b.a.avant[0].second, -12.0f) << c.nom;
    }
}

// An applied result: one complete gesture per known pair, in the result's order, each value clamped to
// its range and put on its grid; the values it replaced are saved as real values on their grids. The
// restore writes the same parameters, in the same order, back to those values.
TEST (AutoReglage, appliqueEtRestaure)
{
    Banc b;
    b.regler ("gain", -2.5f);
    b.parametre ("freq").setValueNotifyingHost (0.123456789f);
    const float freqAvant = b.reel ("freq");
    b.regler ("seuil", -30.0f);

    b.reponse.reglages = { { "gain", 3.14159f }, { "inconnu", 1.0f }, { "freq", 50000.0f },
                           { "pente", 1.6f },    { "actif", 1.0f },   { "seuil", -70.0f } };
    b.reponse.resume = utf8 ("Kick : coupe-bas 40 Hz, comp laissé tel quel");

    EcouteHote hote;
    b.proc.addListener (&hote);
    ASSERT_NO_FATAL_FAILURE (b.executer());
    ASSERT_EQ (b.etat(), EtatAuto::applique);
    EXPECT_EQ (b.message(), b.reponse.resume);

    struct Ecrit
    {
        const char* id;
        float reel;
    };
    auto verifierGestes = [&] (const std::vector<Ecrit>& attendus, const char* quand)
    {
        ASSERT_EQ (hote.evenements.size(), 3 * attendus.size()) << quand;
        for (size_t k = 0; k < attendus.size(); ++k)
        {
            auto& p = b.parametre (attendus[k].id);
            const int index = p.getParameterIndex();
            const auto* e = &hote.evenements[3 * k];
            EXPECT_EQ (e[0].genre, 'd') << quand << " " << attendus[k].id;
            EXPECT_EQ (e[1].genre, 'c') << quand << " " << attendus[k].id;
            EXPECT_EQ (e[2].genre, 'f') << quand << " " << attendus[k].id;
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ (e[j].index, index) << quand << " " << attendus[k].id;
            EXPECT_NEAR (e[1].valeur, p.convertTo0to1 (attendus[k].reel), 1e-6f) << quand << " " << attendus[k].id;
            EXPECT_NEAR (b.reel (attendus[k].id), attendus[k].reel, 1e-3f) << quand << " " << attendus[k].id;
        }
        hote.evenements.clear();
    };
    verifierGestes (
        { { "gain", 3.1f }, { "freq", 20000.0f }, { "pente", 2.0f }, { "actif", 1.0f }, { "seuil", -60.0f } },
        "applied");

    const Paires avantAttendu = {
        { "gain", -2.5f }, { "freq", freqAvant }, { "pente", 0.0f }, { "actif", 0.0f }, { "seuil", -30.0f }
    };
    ASSERT_EQ (b.a.avant.size(), avantAttendu.size());
    for (size_t k = 0; k < avantAttendu.size(); ++k)
    {
        EXPECT_EQ (b.a.avant[k].first, avantAttendu[k].first);
        EXPECT_NEAR (b.a.avant[k].second, avantAttendu[k].second, 1e-4f) << avantAttendu[k].first;
    }

    b.cliquer();
    EXPECT_EQ (b.etat(), EtatAuto::repos);
    EXPECT_EQ (b.message(), utf8 ("Réglages d'avant l'Auto remis."));
    EXPECT_TRUE (b.a.avant.empty());
    EXPECT_FALSE (b.a.isTimerRunning());
    verifierGestes (
        { { "gain", -2.5f }, { "freq", freqAvant }, { "pente", 0.0f }, { "actif", 0.0f }, { "seuil", -30.0f } },
        "restored");
    b.proc.removeListener (&hote);
}

// A value that is not a number leaves its parameter alone (no gesture); the others are still written.
TEST (AutoReglage, valeurNonNumeriqueIgnoree)
{
    Banc b;
    EcouteHote hote;
    b.proc.addListener (&hote);
    b.a.appliquer ({ { "gain", std::numeric_limits<float>::quiet_NaN() }, { "seuil", -6.0f } });
    ASSERT_EQ (hote.evenements.size(), 3u);
    EXPECT_EQ (hote.evenements[0].index, b.parametre ("seuil").getParameterIndex());
    EXPECT_EQ (b.reel ("gain"), 0.0f);
    EXPECT_NEAR (b.reel ("seuil"), -6.0f, 1e-4f);

    // Without a tree, nothing is written.
    b.a.arbre = nullptr;
    b.a.appliquer ({ { "seuil", -3.0f } });
    EXPECT_EQ (hote.evenements.size(), 3u);
    b.proc.removeListener (&hote);
}

// After an applied result the first click restores, the second starts a new run.
TEST (AutoReglage, nouvelAutoApresApplicationDemandeDeuxClics)
{
    Banc b;
    b.reponse.reglages = { { "gain", 4.0f } };
    ASSERT_NO_FATAL_FAILURE (b.executer());
    ASSERT_EQ (b.etat(), EtatAuto::applique);
    EXPECT_NEAR (b.reel ("gain"), 4.0f, 1e-4f);

    b.cliquer();
    EXPECT_EQ (b.etat(), EtatAuto::repos);
    EXPECT_EQ (b.reel ("gain"), 0.0f);
    EXPECT_FALSE (b.a.enCapture.load());

    b.cliquer();
    EXPECT_EQ (b.etat(), EtatAuto::ecoute);
    EXPECT_TRUE (b.a.enCapture.load());
    EXPECT_TRUE (b.a.isTimerRunning());
}

// A worker thread that cannot be started ends the attempt as a failed computation instead of leaving it
// computing forever; the next attempt works.
TEST (AutoReglage, filImpossibleADemarrer)
{
    using Demarreur = std::function<std::thread (std::function<void()>)>;
    const Demarreur refus[] = {
        [] (std::function<void()>) -> std::thread
        { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); },
        [] (std::function<void()>) { return std::thread(); },
    };
    for (const auto& demarreur : refus)
    {
        Banc b;
        b.reponse.reglages = { { "gain", 2.0f } };
        const auto ordinaire = b.a.demarrerFil;
        b.a.demarrerFil = demarreur;
        b.cliquer();
        b.entendre (b.a.capture.getNumSamples());
        b.a.timerCallback();
        EXPECT_EQ (b.etat(), EtatAuto::echec);
        EXPECT_EQ (b.message(), calculEchoue);
        EXPECT_FALSE (b.a.isTimerRunning());
        EXPECT_EQ (b.analyses, 0);

        b.a.demarrerFil = ordinaire;
        ASSERT_NO_FATAL_FAILURE (b.executer());
        EXPECT_EQ (b.etat(), EtatAuto::applique);
        EXPECT_NEAR (b.reel ("gain"), 2.0f, 1e-4f);
    }
}

// A preparation on another thread (holding the lock, as the processor's does) that starts while listening
// ends is not overlapped by the copy: the timer waits, then sees the new, empty capture.
TEST (AutoReglage, copieAttendLaPreparation)
{
    Banc b;
    b.cliquer();
    b.entendre (3 * 48000);

    std::mutex m;
    std::condition_variable cv;
    bool tenu = false, horlogeLue = false;
    b.a.horloge = [&]
    {
        std::lock_guard<std::mutex> l (m);
        horlogeLue = true;
        cv.notify_all();
        return b.a.debut + 25000.0;
    };

    std::thread preparation (
        [&]
        {
            std::lock_guard<std::mutex> verrou (b.a.verrou);
            std::unique_lock<std::mutex> l (m);
            tenu = true;
            cv.notify_all();
            // Resize only once the timer is on its way to the copy.
            cv.wait_for (l, std::chrono::seconds (20), [&] { return horlogeLue; });
            b.a.enCapture = false;
            b.a.capture.setSize (1, (int) std::ceil (6.0 * 44100.0));
            b.a.frequence = 44100.0;
            b.a.captures = 0;
        });
    {
        std::unique_lock<std::mutex> l (m);
        ASSERT_TRUE (cv.wait_for (l, std::chrono::seconds (20), [&] { return tenu; }));
    }
    b.a.timerCallback();
    preparation.join();

    EXPECT_EQ (b.etat(), EtatAuto::echec);
    EXPECT_EQ (b.message(), rienEntendu);
    EXPECT_EQ (b.a.tampon.getNumSamples(), 0);
    EXPECT_EQ (b.analyses, 0);
}
