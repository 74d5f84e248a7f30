// The automatic setting inside the processor: the capture fed by processBlock, the preparation, tear-down.
#include "analyse/ReglageAuto.h"
#include "dsp/IdsParametres.h"
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

namespace ids = vexalune::ids;
using essai::regler;
using morvell::autoreglage::EtatAuto;
using morvell::autoreglage::Resultat;

namespace
{
using Horloge = std::chrono::steady_clock;

EtatAuto etat (VexaluneProcessor& p)
{
    return (EtatAuto) p.autoReglage.etat.load();
}

juce::String message (VexaluneProcessor& p)
{
    std::lock_guard<std::mutex> l (p.autoReglage.verrou);
    return p.autoReglage.message;
}

// Ticks the timer until the state leaves listening and computing, or a deadline passes.
void attendreIssue (VexaluneProcessor& p, std::chrono::seconds delai = std::chrono::seconds (60))
{
    const auto limite = Horloge::now() + delai;
    while ((etat (p) == EtatAuto::ecoute || etat (p) == EtatAuto::calcul) && Horloge::now() < limite)
    {
        p.autoReglage.timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

juce::AudioBuffer<float> bruit (int n, float amplitude, unsigned graine)
{
    std::mt19937 alea (graine);
    std::uniform_real_distribution<float> u (-amplitude, amplitude);
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, u (alea));
    return b;
}
} // namespace

// What the worker analyses is the untouched input of the audible blocks, end to end, at the prepared rate;
// blocks under 0.001 of peak are left out.
TEST (AutoReglageProcesseur, leCalculRecoitLEntreeAudible)
{
    juce::AudioBuffer<float> vu;
    double frequenceVue = 0.0;
    VexaluneProcessor p;
    p.prepareToPlay (44100.0, 512);
    regler (p, ids::volume, -12.0f);
    regler (p, ids::cloche1Gain, 9.0f);
    p.autoReglage.analyse = [&] (const juce::AudioBuffer<float>& audio, double fs)
    {
        vu.makeCopyOf (audio);
        frequenceVue = fs;
        return Resultat {};
    };
    p.autoReglage.arbre = &p.apvts;
    p.autoReglage.lancer();
    ASSERT_EQ (etat (p), EtatAuto::ecoute);

    juce::AudioBuffer<float> attendu (2, p.autoReglage.capture.getNumSamples());
    int rempli = 0;
    juce::MidiBuffer midi;
    for (unsigned bloc = 0; etat (p) == EtatAuto::ecoute && bloc < 2000; ++bloc)
    {
        const bool calme = bloc % 5 == 3;
        auto b = bruit (512, calme ? 0.0009f : 0.5f, bloc);
        if (! calme)
        {
            const int k = juce::jmin (512, attendu.getNumSamples() - rempli);
            for (int c = 0; c < 2; ++c)
                attendu.copyFrom (c, rempli, b, c, 0, k);
            rempli += k;
        }
        p.processBlock (b, midi);
        if (bloc % 8 == 0)
            p.autoReglage.timerCallback();
    }
    attendreIssue (p);

    ASSERT_EQ (etat (p), EtatAuto::applique);
    EXPECT_EQ (frequenceVue, 44100.0);
    ASSERT_EQ (vu.getNumSamples(), attendu.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < vu.getNumSamples(); ++i)
            ASSERT_EQ (vu.getSample (c, i), attendu.getSample (c, i)) << "channel " << c << " at " << i;
}

// A preparation at another rate while listening switches the capture off and empties it: unless the
// timer had taken it already, the attempt fails at 25 s as if nothing had been heard.
TEST (AutoReglageProcesseur, preparationPendantLEcoute)
{
    double maintenant = 1000.0;
    int analyses = 0;
    VexaluneProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.autoReglage.horloge = [&] { return maintenant; };
    p.autoReglage.analyse = [&] (const juce::AudioBuffer<float>&, double)
    {
        ++analyses;
        return Resultat {};
    };
    p.autoReglage.lancer();

    juce::MidiBuffer midi;
    for (unsigned bloc = 0; bloc < 300; ++bloc)
    {
        auto b = bruit (512, 0.5f, bloc);
        p.processBlock (b, midi);
    }
    ASSERT_EQ (p.autoReglage.captures.load(), 300 * 512);

    p.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (p.autoReglage.enCapture.load());
    EXPECT_EQ (p.autoReglage.captures.load(), 0);
    p.autoReglage.timerCallback();
    EXPECT_EQ (etat (p), EtatAuto::ecoute);

    maintenant += 25000.0;
    p.autoReglage.timerCallback();
    EXPECT_EQ (etat (p), EtatAuto::echec);
    EXPECT_EQ (message (p), juce::String::fromUTF8 ("Auto : je n'ai rien entendu : lance la lecture d'un passage où "
                                                    "ta piste joue, puis clique sur Auto."));
    EXPECT_EQ (analyses, 0);
}

// Destroying the processor while the timer really runs in listening returns at once, and no tick reaches
// the destroyed object afterwards.
TEST (AutoReglageProcesseur, destructionPendantLEcoute)
{
    auto p = std::make_unique<VexaluneProcessor>();
    p->prepareToPlay (48000.0, 512);
    p->autoReglage.analyse = [] (const juce::AudioBuffer<float>&, double) { return Resultat {}; };
    p->autoReglage.lancer();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (350);
    ASSERT_EQ (etat (*p), EtatAuto::ecoute);
    ASSERT_TRUE (p->autoReglage.isTimerRunning());

    const auto debut = Horloge::now();
    p.reset();
    EXPECT_LT (Horloge::now() - debut, std::chrono::seconds (10));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (350);
}

// Destroying the processor while the worker analyses waits for it: the analysis goes on reading the
// parameters and the track name, then runs the real analysis, while destruction has begun.
TEST (AutoReglageProcesseur, destructionPendantLeCalcul)
{
    auto p = std::make_unique<VexaluneProcessor>();
    p->prepareToPlay (48000.0, 512);
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = "Kick In";
    p->updateTrackProperties (proprietes);

    auto commence = std::make_shared<std::atomic<bool>> (false);
    auto fini = std::make_shared<std::atomic<bool>> (false);
    auto* brut = p.get();
    auto reelle = p->autoReglage.analyse;
    p->autoReglage.analyse = [brut, reelle, commence, fini] (const juce::AudioBuffer<float>& audio, double fs)
    {
        commence->store (true);
        const auto limite = Horloge::now() + std::chrono::milliseconds (300);
        float somme = 0.0f;
        while (Horloge::now() < limite)
        {
            somme += brut->lireReglagesEQ().volume;
            std::lock_guard<std::mutex> l (brut->membre.verrou);
            somme += (float) brut->membre.piste.length();
        }
        auto r = reelle (audio, fs);
        r.resume << juce::String (somme);
        fini->store (true);
        return r;
    };
    p->autoReglage.arbre = &p->apvts;
    p->autoReglage.lancer();

    juce::MidiBuffer midi;
    for (unsigned bloc = 0; p->autoReglage.enCapture.load(); ++bloc)
    {
        auto b = bruit (512, 0.5f, bloc);
        p->processBlock (b, midi);
    }
    p->autoReglage.timerCallback();
    ASSERT_EQ (etat (*p), EtatAuto::calcul);
    const auto limite = Horloge::now() + std::chrono::seconds (20);
    while (! commence->load() && Horloge::now() < limite)
        std::this_thread::yield();
    ASSERT_TRUE (commence->load());

    p.reset();
    EXPECT_TRUE (fini->load());
}

namespace
{
// A kick-like loop at 120 BPM: a pitch drop from 160 Hz to 50 Hz under a fast decay, and a short click.
float kick (long long i, double fs)
{
    constexpr double deuxPi = 2.0 * 3.14159265358979323846;
    const double t = std::fmod ((double) i / fs, 0.5);
    const double tau = 0.035;
    const double phase = deuxPi * (50.0 * t + 110.0 * tau * (1.0 - std::exp (-t / tau)));
    const double corps = 0.8 * std::exp (-t / 0.09) * std::sin (phase);
    const double clic = 0.25 * std::exp (-t / 0.002) * std::sin (deuxPi * 3000.0 * t);
    return (float) (corps + clic);
}

// The host's audio thread: plays the loop through processBlock until stopped.
struct Lecture
{
    explicit Lecture (VexaluneProcessor& p)
        : fil (
            [this, &p]
            {
                juce::AudioBuffer<float> b (2, 512);
                juce::MidiBuffer midi;
                for (long long i = 0; ! arret.load(); i += 512)
                {
                    for (int n = 0; n < 512; ++n)
                    {
                        const float v = kick (i + n, 48000.0);
                        b.setSample (0, n, v);
                        b.setSample (1, n, v);
                    }
                    p.processBlock (b, midi);
                    blocs.fetch_add (1);
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }
            })
    {
    }
    ~Lecture() { arreter(); }

    void arreter()
    {
        arret = true;
        if (fil.joinable())
            fil.join();
    }

    // True once a few more blocks went through.
    bool avance()
    {
        const int depart = blocs.load();
        const auto limite = Horloge::now() + std::chrono::seconds (20);
        while (blocs.load() < depart + 10 && Horloge::now() < limite)
            std::this_thread::yield();
        return blocs.load() >= depart + 10;
    }

    std::atomic<bool> arret { false };
    std::atomic<int> blocs { 0 };
    std::thread fil;
};
} // namespace

// End to end with the real analysis: a kick loop plays on its own thread on a track named "Kick In", the
// user clicks, the timer runs until the result is in; the parameters then hold what the analysis returns
// for that capture and the message is its summary (or its refusal), and a click puts every value back.
TEST (AutoReglageProcesseur, boutEnBoutAvecLAnalyse)
{
    struct Cas
    {
        const char* nom;
        int instrument;
        bool applique;
        const char* message; // the whole failure, or how the summary starts
    };
    const Cas cas[] = {
        { "Auto, the name decides", 0, true, "Kick : " },
        { "Bass chosen", 5, true, "Basse : " },
        { "Ne pas toucher", 12, false, "Auto : l'instrument est réglé sur « Ne pas toucher »." },
    };
    for (const auto& c : cas)
    {
        VexaluneProcessor p;
        p.prepareToPlay (48000.0, 512);
        juce::AudioProcessor::TrackProperties proprietes;
        proprietes.name = "Kick In";
        p.updateTrackProperties (proprietes);
        regler (p, ids::instrument, (float) c.instrument);
        for (auto [id, v] : { std::pair { ids::coupeBas, 35.0f },
                              { ids::cloche1Gain, 1.5f },
                              { ids::cloche2Q, 2.0f },
                              { ids::aiguGain, -1.0f },
                              { ids::compActif, 1.0f },
                              { ids::compSeuil, -12.0f },
                              { ids::compRatio, 3.0f },
                              { ids::volume, -3.0f } })
            regler (p, id, v);
        const auto reglagesAvant = p.lireReglagesEQ();
        std::vector<float> valeursAvant;
        for (auto* q : p.getParameters())
            valeursAvant.push_back (q->getValue());

        Lecture lecture (p);
        p.autoReglage.arbre = &p.apvts;
        p.autoReglage.lancer();
        ASSERT_EQ (etat (p), EtatAuto::ecoute) << c.nom;
        attendreIssue (p, std::chrono::seconds (180));
        EXPECT_TRUE (lecture.avance()) << c.nom;
        lecture.arreter();

        ASSERT_EQ (p.autoReglage.tampon.getNumSamples(), 6 * 48000) << c.nom;
        const auto attendu =
            morvell::autoreglage::reglageAuto (p.autoReglage.tampon, 48000.0, "Kick In", reglagesAvant, c.instrument);
        if (! c.applique)
        {
            EXPECT_EQ (etat (p), EtatAuto::echec) << c.nom;
            EXPECT_EQ (message (p), "Auto : " + attendu.erreur + ".") << c.nom;
            EXPECT_EQ (message (p), juce::String::fromUTF8 (c.message)) << c.nom;
            for (size_t k = 0; k < valeursAvant.size(); ++k)
                EXPECT_EQ (p.getParameters()[(int) k]->getValue(), valeursAvant[k]) << c.nom << " parameter " << k;
            continue;
        }

        ASSERT_EQ (etat (p), EtatAuto::applique) << c.nom << ": " << message (p);
        ASSERT_TRUE (attendu.erreur.isEmpty()) << c.nom;
        ASSERT_FALSE (attendu.reglages.empty()) << c.nom;
        EXPECT_EQ (message (p), attendu.resume) << c.nom;
        // The track name reached the analysis, and the choice overrides it.
        EXPECT_TRUE (message (p).startsWith (c.message)) << c.nom << ": " << message (p);
        juce::StringArray ecrits;
        for (const auto& [id, v] : attendu.reglages)
        {
            auto* q = p.apvts.getParameter (id);
            ASSERT_NE (q, nullptr) << id;
            const auto& plage = q->getNormalisableRange();
            const float voulu = plage.snapToLegalValue (juce::jlimit (plage.start, plage.end, v));
            EXPECT_NEAR (q->getValue(), plage.convertTo0to1 (voulu), 1e-6f) << c.nom << " " << id;
            ecrits.add (id);
        }
        for (auto* q : p.apvts.processor.getParameters())
        {
            auto* r = dynamic_cast<juce::RangedAudioParameter*> (q);
            if (! ecrits.contains (r->getParameterID()))
            {
                EXPECT_EQ (r->getValue(), valeursAvant[(size_t) r->getParameterIndex()])
                    << c.nom << " " << r->getParameterID();
            }
        }

        p.autoReglage.restaurer();
        EXPECT_EQ (etat (p), EtatAuto::repos) << c.nom;
        for (size_t k = 0; k < valeursAvant.size(); ++k)
            EXPECT_NEAR (p.getParameters()[(int) k]->getValue(), valeursAvant[k], 1e-6f) << c.nom << " parameter " << k;
    }
}
