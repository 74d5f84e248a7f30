#include "editor/Ecran.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Editors opened, driven and closed on the message thread while another thread plays audio through the
// processor, as a host does. Run under the sanitizers, this is where a teardown fault would show.
TEST (VieEditeur, ouvrirEtFermerPendantLaLecture)
{
    essai::ThemeEssai theme (true);
    VexaluneProcessor processeur;
    processeur.prepareToPlay (48000.0, 256);
    essai::regler (processeur, vexalune::ids::compActif, 1.0f);
    essai::regler (processeur, vexalune::ids::cloche1Dyn, 1.0f);

    std::atomic<bool> fin { false };
    std::atomic<int> blocs { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> bloc (2, 256);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! fin.load())
            {
                for (int i = 0; i < 256; ++i, phase += 0.07)
                    for (int c = 0; c < 2; ++c)
                        bloc.setSample (c, i, 0.5f * (float) std::sin (phase));
                processeur.processBlock (bloc, midi);
                blocs.fetch_add (1);
            }
        });

    for (int fois = 0; fois < 20; ++fois)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editeur (processeur.createEditor());
        auto& e = dynamic_cast<VexaluneEditor&> (*editeur);
        for (int tick = 0; tick < 5; ++tick)
            e.timerCallback();
        if (fois % 5 == 0)
            essai::cliche (e);
        e.choisirBande (fois % 7);
        editeur.reset();
    }

    // The audio really ran alongside.
    const auto debut = juce::Time::getMillisecondCounter();
    while (blocs.load() < 50 && juce::Time::getMillisecondCounter() - debut < 5000)
        std::this_thread::yield();
    fin.store (true);
    audio.join();
    EXPECT_GE (blocs.load(), 50);
    processeur.releaseResources();
}
