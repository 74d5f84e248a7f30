#pragma once

#include "analyse/MesurePiste.h"
#include "plugin/VexaluneProcessor.h"

#include <array>
#include <functional>
#include <vector>

// Measuring thread "Vexalune mesure": drains the meter ring into a track analyser, publishes the
// snapshot every 300 ms and reports it to the network leader while audio keeps arriving.
class VexaluneProcessor::FilMesure : public juce::Thread
{
public:
    explicit FilMesure (VexaluneProcessor& p) : juce::Thread ("Vexalune mesure"), processeur (&p) {}
    void run() override;

    // The "mesures" message for one publication.
    static juce::var messageMesures (const vexalune::BilanMesure& bilan, vexalune::StatistiquesReduction reduction,
                                     const std::array<float, 3>& cloches);

    // The state of one run and its passes. The clock (ms) and the send are passed in so that the
    // timing rules can be driven without waiting. Used by one thread only.
    class Boucle
    {
    public:
        Boucle (VexaluneProcessor& p, std::function<double()> horloge, std::function<void (const juce::var&)> envoi);

        // One pass: preparation, reading, publication. Returns how long to wait before the next
        // pass, in ms: 40 when the ring is left empty, else 0.
        int pas();

        static constexpr int tailleLecture = 4096;
        static constexpr int maximumParPassage = 192000;
        static constexpr double intervallePublication = 300.0;
        static constexpr double fenetreAudio = 1000.0;
        static constexpr int attenteVide = 40;

        vexalune::MesurePiste mesure;

    private:
        void preparerSiBesoin();
        void viderAnneau();
        void lire();
        void publier();

        VexaluneProcessor& processeur;
        std::function<double()> horloge;
        std::function<void (const juce::var&)> envoi;
        std::vector<float> gauche, droite;
        int dernierCompteur = -1;
        bool prepare = false;
        double dernierePublication = 0.0;
        double derniereLecture = -1.0e9;
    };

    VexaluneProcessor* processeur;
};
