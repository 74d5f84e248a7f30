// processBlock must never allocate: only the current thread's allocations count, and only around processBlock.
#include "dsp/IdsParametres.h"
#include "outils/CompteurAllocations.h"
#include "outils/CompteurVerrous.h"
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace ids = vexalune::ids;
using essai::regler;

namespace
{
struct TeteDeLecture : juce::AudioPlayHead
{
    bool enLecture = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setIsPlaying (enLecture);
        return p;
    }
};
} // namespace

// Many blocks of 1 to 8192 samples (most larger than the prepared 512), with every kind of parameter
// change between them, mode switches, dynamic bells, pan moves and the transport toggling, mono and stereo,
// while the automatic setting captures (filling up, switching itself off and started again).
TEST (Allocation, processBlockNAllouePas)
{
    for (int canaux : { 2, 1 })
    {
        VexaluneProcessor p;
        const auto jeu = canaux == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::AudioProcessor::BusesLayout disposition;
        disposition.inputBuses.add (jeu);
        disposition.outputBuses.add (jeu);
        ASSERT_TRUE (p.setBusesLayout (disposition));
        TeteDeLecture tete;
        p.setPlayHead (&tete);
        p.prepareToPlay (48000.0, 512);
        p.autoReglage.lancer();
        ASSERT_EQ (p.autoReglage.etat.load(), (int32_t) morvell::autoreglage::EtatAuto::ecoute);
        int capturesPleines = 0;

        std::mt19937 alea (1234u + (unsigned) canaux);
        std::uniform_real_distribution<float> u (-1.0f, 1.0f);
        std::vector<std::vector<float>> donnees ((size_t) canaux, std::vector<float> (8192));
        std::vector<float*> pointeurs;
        for (auto& d : donnees)
            pointeurs.push_back (d.data());
        juce::MidiBuffer midi;

        const int tailles[] = { 1, 2, 3, 15, 16, 17, 64, 100, 511, 512, 513, 1024, 2047, 4096, 8192 };
        const char* mobiles[] = { ids::volume,      ids::coupeBas, ids::coupeHaut, ids::graveGain, ids::cloche1Gain,
                                  ids::cloche2Freq, ids::cloche3Q, ids::aiguGain,  ids::pan,       ids::cloche1Seuil };
        long total = 0;
        for (int tour = 0; tour < 300; ++tour)
        {
            // Parameter changes happen outside the counted region (the host's own code may allocate).
            for (const char* id : mobiles)
                if (alea() % 3 == 0)
                {
                    auto* r = p.apvts.getParameter (id);
                    r->setValueNotifyingHost ((u (alea) + 1.0f) * 0.5f);
                }
            regler (p, ids::cloche1Dyn, tour % 40 < 25 ? 1.0f : 0.0f);
            regler (p, ids::cloche2Dyn, tour % 17 < 9 ? 1.0f : 0.0f);
            regler (p, ids::penteBas, (float) (tour / 7 % 2));
            regler (p, ids::compActif, (float) (tour / 11 % 2));
            regler (p, ids::phase, tour % 50 == 49 ? 1.0f : 0.0f);
            tete.enLecture = tour % 13 != 0;
            if (! p.autoReglage.enCapture.load())
            {
                ++capturesPleines;
                p.autoReglage.lancer();
            }

            const int n = tailles[(size_t) tour % std::size (tailles)];
            for (auto& d : donnees)
                for (int i = 0; i < n; ++i)
                    d[(size_t) i] = 0.5f * u (alea);
            juce::AudioBuffer<float> tampon (pointeurs.data(), canaux, n);

            int allocations = 0;
            {
                essai::SurveillanceAllocations surveillance;
                p.processBlock (tampon, midi);
                allocations = surveillance.nombre();
            }
            total += allocations;
            ASSERT_EQ (allocations, 0) << "block " << tour << " of " << n << " samples, " << canaux << " channel(s)";
        }
        EXPECT_EQ (total, 0);
        EXPECT_GE (capturesPleines, 1);
        p.setPlayHead (nullptr);
    }
}

// "phase" automated as a VST3 host delivers it: the new value is set on the audio thread, just before the
// block (JUCE's wrapper calls setValueNotifyingHost there), and the engines switch back and forth. Neither
// the delivery nor the block allocates; the delivery takes only the framework's own listener locks, exactly
// as many as a "volume" change, and the block none. The message thread still learns the new latency.
TEST (Allocation, phaseAutomatiseeCommeParUnHote)
{
    VexaluneProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> tampon (2, 256);
    juce::MidiBuffer midi;
    juce::Random alea (5);
    auto* phase = p.apvts.getParameter (ids::phase);
    auto* volume = p.apvts.getParameter (ids::volume);

    struct Compte
    {
        int allocations = 0, verrousLivraison = 0, verrousBloc = 0, livraisons = 0;
    };
    auto jouer = [&] (juce::AudioProcessorParameter* parametre, auto valeur)
    {
        Compte c;
        for (int tour = 0; tour < 60; ++tour)
        {
            for (int canal = 0; canal < 2; ++canal)
                for (int i = 0; i < 256; ++i)
                    tampon.setSample (canal, i, alea.nextFloat() - 0.5f);
            const float v = valeur (tour);
            const bool change = v != parametre->getValue();
            essai::SurveillanceAllocations allocations;
            {
                essai::SurveillanceVerrous verrous;
                if (change)
                    parametre->setValueNotifyingHost (v);
                c.verrousLivraison += verrous.nombre();
            }
            {
                essai::SurveillanceVerrous verrous;
                p.processBlock (tampon, midi);
                c.verrousBloc += verrous.nombre();
            }
            c.allocations += allocations.nombre();
            c.livraisons += change ? 1 : 0;
        }
        return c;
    };

    const auto phases = jouer (phase, [] (int tour) { return (float) (tour / 3 % 2); });
    const auto volumes = jouer (volume, [] (int tour) { return 0.3f + 0.01f * (float) tour; });
    ASSERT_GT (phases.livraisons, 10);
    EXPECT_EQ (phases.allocations, 0);
    EXPECT_EQ (phases.verrousBloc, 0);
    EXPECT_EQ (volumes.allocations, 0);
    EXPECT_EQ (volumes.verrousBloc, 0);
    if (essai::verrousComptes())
    {
        EXPECT_EQ (phases.verrousLivraison * volumes.livraisons, volumes.verrousLivraison * phases.livraisons);
    }

    phase->setValueNotifyingHost (1.0f);
    p.timerCallback();
    EXPECT_EQ (p.getLatencySamples(), 8192);
}
