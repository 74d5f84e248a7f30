// Linear phase under automation, through the processor: FIR hand-overs without a gap, exact and repeatable
// offline renders, dynamic bells in step with the FIR, and the compressor unmoved by the volume.
#include "dsp/IdsParametres.h"
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
namespace ids = vexalune::ids;
using essai::regler;

constexpr double pi = 3.14159265358979323846;

// A sine of constant amplitude through the processor, block by block. Before each block `automation` sets
// parameters for the block's first sample, as a host delivers them; in real time the blocks come at the
// pace of the sample rate. Channel 0 of the output is kept.
struct Banc
{
    Banc (double fs, int taille, bool horsTempsReel) : frequence (fs), bloc (taille), tampon (2, taille)
    {
        regler (p, ids::phase, 1.0f);
        p.setNonRealtime (horsTempsReel);
        p.prepareToPlay (fs, taille);
        tempsReel = ! horsTempsReel;
    }

    void jouer (double secondes, double frequenceTon, float amplitude,
                const std::function<void (VexaluneProcessor&, double)>& automation)
    {
        const auto total = (int64_t) std::llround (secondes * frequence);
        const double debutMs = juce::Time::getMillisecondCounterHiRes();
        for (int64_t t = 0; t < total; t += bloc)
        {
            if (tempsReel)
                while (juce::Time::getMillisecondCounterHiRes() < debutMs + 1000.0 * (double) t / frequence)
                    juce::Thread::sleep (1);
            automation (p, (double) t / frequence);
            for (int i = 0; i < bloc; ++i)
            {
                const auto x = (float) (amplitude * std::sin (2.0 * pi * frequenceTon * (double) (t + i) / frequence));
                tampon.setSample (0, i, x);
                tampon.setSample (1, i, x);
            }
            p.processBlock (tampon, midi);
            sortie.insert (sortie.end(), tampon.getReadPointer (0), tampon.getReadPointer (0) + bloc);
        }
    }

    int latence() const { return p.phaseLineaire.tailleFir.load() / 2; }

    VexaluneProcessor p;
    double frequence;
    int bloc;
    bool tempsReel = true;
    juce::AudioBuffer<float> tampon;
    juce::MidiBuffer midi;
    std::vector<float> sortie;
};

// RMS in dB of consecutive windows of `fenetre` samples (a whole number of periods) from `debut`.
std::vector<double> niveaux (const std::vector<float>& s, size_t debut, size_t fenetre)
{
    std::vector<double> n;
    for (size_t a = debut; a + fenetre <= s.size(); a += fenetre)
    {
        double somme = 0.0;
        for (size_t i = a; i < a + fenetre; ++i)
            somme += (double) s[i] * s[i];
        n.push_back (10.0 * std::log10 (std::max (somme / (double) fenetre, 1e-30)));
    }
    return n;
}

double ecartMaximal (const std::vector<double>& n, double reference)
{
    double pire = 0.0;
    for (double v : n)
        pire = std::max (pire, std::abs (v - reference));
    return pire;
}

// A 4 kHz tone at -12 dBFS peak: -15.05 dBFS RMS.
const double niveauTon = 20.0 * std::log10 (0.25 / std::sqrt (2.0));
} // namespace

// A bell far below the tone swept continuously over +-12 dB: each new FIR takes over on the same input
// history, so the tone, where every FIR agrees, never moves.
TEST (AutomationPhaseLineaire, tonStableSousAutomationContinue)
{
    for (double fs : { 48000.0, 96000.0 })
        for (int bloc : { 64, 512 })
        {
            Banc b (fs, bloc, false);
            regler (b.p, ids::cloche1Freq, 150.0f);
            regler (b.p, ids::cloche1Q, 2.0f);
            b.jouer (0.9, 4000.0, 0.25f,
                     [] (VexaluneProcessor& p, double t)
                     { regler (p, ids::cloche1Gain, (float) (12.0 * std::sin (2.0 * pi * 3.0 * t))); });
            const auto n = niveaux (b.sortie, (size_t) b.p.phaseLineaire.tailleFir.load(), (size_t) (fs / 400.0));
            ASSERT_GT (n.size(), 100u);
            const double ecart = ecartMaximal (n, niveauTon);
            std::cout << "[ mesure ] " << fs << " Hz, blocs de " << bloc << " : ecart maximal " << ecart << " dB\n";
            EXPECT_LT (ecart, 1.0) << fs << " " << bloc;
        }
}

// One step of a bell at the tone's frequency: the tone moves from its old level to its new one and nowhere
// else, rising only.
TEST (AutomationPhaseLineaire, unPasVaDroitAuNouveauNiveau)
{
    Banc b (48000.0, 512, false);
    regler (b.p, ids::cloche2Freq, 1000.0f);
    b.jouer (0.9, 1000.0, 0.25f,
             [] (VexaluneProcessor& p, double t) { regler (p, ids::cloche2Gain, t < 0.4 ? 0.0f : 6.0f); });
    const auto n = niveaux (b.sortie, (size_t) b.p.phaseLineaire.tailleFir.load(), 48);
    const double avant = n.front(), apres = n.back();
    EXPECT_NEAR (avant, niveauTon, 0.01);
    EXPECT_NEAR (apres, niveauTon + 6.0, 0.05);
    for (size_t i = 1; i < n.size(); ++i)
    {
        ASSERT_GE (n[i], n[i - 1] - 0.01) << i;
        ASSERT_GE (n[i], avant - 0.01) << i;
        ASSERT_LE (n[i], apres + 0.01) << i;
    }
}

// Offline, a render with automation gives the same bits twice, and a step lands where it was made.
TEST (AutomationPhaseLineaire, rendusHorsTempsReelExactsEtRepetables)
{
    auto automation = [] (VexaluneProcessor& p, double t)
    {
        regler (p, ids::cloche1Gain, (float) (10.0 * std::sin (2.0 * pi * 2.0 * t)));
        regler (p, ids::cloche1Dyn, t > 0.3 && t < 0.5 ? 1.0f : 0.0f);
        regler (p, ids::cloche2Gain, t < 0.25 ? 0.0f : -12.0f);
    };
    std::vector<std::vector<float>> rendus;
    for (int essai = 0; essai < 2; ++essai)
    {
        Banc b (48000.0, 512, true);
        regler (b.p, ids::cloche2Freq, 1000.0f);
        b.jouer (0.8, 1000.0, 0.25f, automation);
        rendus.push_back (b.sortie);
    }
    ASSERT_EQ (rendus[0].size(), rendus[1].size());
    EXPECT_EQ (std::memcmp (rendus[0].data(), rendus[1].data(), rendus[0].size() * sizeof (float)), 0);

    // The step alone: the tone keeps its old level until the block's input comes out, the reported latency
    // later, and has its new one a cross-fade after that.
    Banc b (48000.0, 512, true);
    regler (b.p, ids::cloche2Freq, 1000.0f);
    const int blocPas = 30;
    b.jouer (0.7, 1000.0, 0.25f,
             [&] (VexaluneProcessor& p, double t)
             { regler (p, ids::cloche2Gain, t < blocPas * 512 / 48000.0 ? 0.0f : -12.0f); });
    ASSERT_EQ (b.p.getLatencySamples(), b.latence());
    const auto n = niveaux (b.sortie, 0, 48);
    const auto sortieDuPas = (size_t) (blocPas * 512 + b.latence());
    const auto fondu = (size_t) (vexalune::PhaseLineaire::dureeFondu * 48000.0);
    for (size_t i = (size_t) b.latence() / 48 + 2; i < n.size(); ++i)
    {
        if ((i + 1) * 48 <= sortieDuPas)
        {
            ASSERT_NEAR (n[i], niveauTon, 0.01) << i * 48;
        }
        else if (i * 48 >= sortieDuPas + fondu)
        {
            ASSERT_NEAR (n[i], niveauTon - 12.0, 0.01) << i * 48;
        }
    }
    EXPECT_LT (n[(sortieDuPas + fondu / 2) / 48], niveauTon - 3.0);
}

// A +12 dB bell switched between dynamic (fully open on a loud tone) and static: the dynamic-only engine
// and the FIR change sides at the same hand-over, so the tone keeps about its 12 dB throughout.
TEST (AutomationPhaseLineaire, clocheBasculeeGardeSonGain)
{
    for (bool horsTempsReel : { true, false })
    {
        Banc b (48000.0, 256, horsTempsReel);
        regler (b.p, ids::cloche2Freq, 1000.0f);
        regler (b.p, ids::cloche2Gain, 12.0f);
        regler (b.p, ids::cloche2Seuil, -60.0f);
        b.jouer (1.4, 1000.0, 0.25f,
                 [] (VexaluneProcessor& p, double t)
                 { regler (p, ids::cloche2Dyn, (int) (t / 0.25) % 2 == 1 ? 1.0f : 0.0f); });
        const auto n = niveaux (b.sortie, (size_t) b.p.phaseLineaire.tailleFir.load(), 48);
        const double ecart = ecartMaximal (n, niveauTon + 12.0);
        std::cout << "[ mesure ] bascule " << (horsTempsReel ? "hors temps reel" : "en temps reel")
                  << " : ecart maximal " << ecart << " dB\n";
        EXPECT_LT (ecart, 2.0) << horsTempsReel;
    }
}

// A volume move leaves the gain reduction where it was, in both modes: the compressor takes off the volume
// that was actually applied.
TEST (AutomationPhaseLineaire, volumeNeBougePasLaReduction)
{
    for (int mode : { 1, 0 })
    {
        Banc b (48000.0, 64, false);
        regler (b.p, ids::phase, (float) mode);
        b.p.prepareToPlay (48000.0, 64);
        regler (b.p, ids::compActif, 1.0f);
        regler (b.p, ids::compSeuil, -30.0f);
        regler (b.p, ids::compRatio, 4.0f);
        regler (b.p, ids::compAttaque, 1.0f);
        regler (b.p, ids::compRelache, 50.0f);
        std::vector<float> reductions;
        b.tempsReel = false; // nothing to design: no need for real-time pace
        b.jouer (1.2, 1000.0, 0.25f,
                 [&] (VexaluneProcessor& p, double t)
                 {
                     regler (p, ids::volume, t < 0.6 ? 0.0f : t < 0.9 ? -12.0f : 6.0f);
                     reductions.push_back (p.compresseur.lireReduction());
                 });
        const size_t debut = (size_t) (0.5 * 48000.0 / 64);
        const double reference = reductions[debut];
        EXPECT_GT (reference, 10.0) << mode;
        double pire = 0.0;
        for (size_t i = debut; i < reductions.size(); ++i)
            pire = std::max (pire, std::abs (reductions[i] - reference));
        std::cout << "[ mesure ] mode " << mode << " : la reduction s'ecarte de " << pire << " dB\n";
        EXPECT_LT (pire, 0.5) << mode;
    }
}
