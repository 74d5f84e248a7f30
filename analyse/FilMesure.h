#pragma once

#include "analyse/AnneauMesure.h"
#include "analyse/BilanMesure.h"
#include "analyse/MesurePiste.h"
#include "dsp/Compresseur.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace vexalune
{
// Measuring thread "Vexalune mesure": drains the meter ring into a track analyser, publishes the
// snapshot every 300 ms and reports it to the network leader while audio keeps arriving. It knows
// nothing of its owner: what it reads and where its results go come in through Liens.
class FilMesure : public juce::Thread
{
public:
    // What the owner lends the loop, for the loop's whole life.
    struct Liens
    {
        AnneauMesure& anneau;
        // Written by prepareToPlay: the format first, then the counter.
        const std::atomic<double>& frequence;
        const std::atomic<int>& canaux;
        const std::atomic<int>& compteurPreparation;
        // The dynamic bells' applied gains (dB), and whether a leader is linked.
        const std::array<std::atomic<float>, 3>& gainsCloches;
        const std::atomic<bool>& relie;
        // The compressor's reduction since the previous call.
        std::function<StatistiquesReduction()> releverReduction;
        // Hands a new snapshot to the owner's readers.
        std::function<void (const BilanMesure&)> publier;
    };

    // envoi sends one message to the leader.
    FilMesure (Liens liens, std::function<void (const juce::var&)> envoi);
    void run() override;

    // The "mesures" message for one publication.
    static juce::var messageMesures (const BilanMesure& bilan, StatistiquesReduction reduction,
                                     const std::array<float, 3>& cloches);

    // The state of one run and its passes. The clock (ms) and the send are passed in so that the
    // timing rules can be driven without waiting. Used by one thread only.
    class Boucle
    {
    public:
        Boucle (Liens liens, std::function<double()> horloge, std::function<void (const juce::var&)> envoi);

        // One pass: preparation, reading, publication. Returns how long to wait before the next
        // pass, in ms: 40 when the ring is left empty, else 0.
        int pas();

        static constexpr int tailleLecture = 4096;
        static constexpr int maximumParPassage = 192000;
        static constexpr double intervallePublication = 300.0;
        static constexpr double fenetreAudio = 1000.0;
        static constexpr int attenteVide = 40;

        MesurePiste mesure;

    private:
        void preparerSiBesoin();
        void viderAnneau();
        void lire();
        void publier();

        Liens liens;
        std::function<double()> horloge;
        std::function<void (const juce::var&)> envoi;
        std::vector<float> gauche, droite;
        int dernierCompteur = -1;
        bool prepare = false;
        double dernierePublication = 0.0;
        double derniereLecture = -1.0e9;
    };

private:
    Liens liens;
    std::function<void (const juce::var&)> envoi;
};
} // namespace vexalune
