// processBlock must never allocate: only the current thread's allocations count, and only around processBlock.
#include "dsp/IdsParametres.h"
#include "outils/CompteurAllocations.h"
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
