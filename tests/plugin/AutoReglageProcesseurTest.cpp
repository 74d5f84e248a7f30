// The automatic setting inside the processor: the capture fed by processBlock, the preparation, tear-down.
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

// Destroying the processor while the worker analyses waits for it, and the analysis can still read the
// parameters and the track name until it ends.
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
    p->autoReglage.analyse = [brut, commence, fini] (const juce::AudioBuffer<float>&, double)
    {
        commence->store (true);
        // Reads the processor as the real analysis does, for a while after destruction has begun.
        const auto limite = Horloge::now() + std::chrono::milliseconds (300);
        float somme = 0.0f;
        while (Horloge::now() < limite)
        {
            somme += brut->lireReglagesEQ().volume;
            std::lock_guard<std::mutex> l (brut->membre.verrou);
            somme += (float) brut->membre.piste.length();
        }
        fini->store (true);
        Resultat r;
        r.resume = juce::String (somme);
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
