#pragma once

#include "editor/Palette.h"
#include "editor/SuiviTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VexaluneProcessor;

// The plug-in's window, 1040 x 776, not resizable. Message thread only.
class VexaluneEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    class Ecran;
    class Bouton;
    class Pilule;
    class VuReduction;
    class BoutonAuto;

    explicit VexaluneEditor (VexaluneProcessor& processeur);
    ~VexaluneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Every 33 ms: theme poll, Auto button and message, the screen (a lost drag, spectrum, curves, status
    // line), pills, meter, live dynamic value, compressor caption; each repaints only what changed.
    void timerCallback() override;

    void choisirBande (int bande);
    void majVisibilite();
    void majPenteEtPhase();
    void majComp();
    void majDynamique();
    // The live gain under the DYNAMIC box, repainted when its text changes.
    void majGainDynamique();
    // The compressor's caption, repainted when the leader link comes or goes.
    void majLien();

    // The pills' click actions.
    void basculerPente();
    void basculerDynamique();
    void choisirPhase (int index);
    void basculerComp();

    void appliquerTheme (bool sombre);

    VexaluneProcessor& processeur;
    std::unique_ptr<Ecran> ecran;
    std::unique_ptr<Bouton> boutonFreq, boutonGain, boutonQ;
    std::unique_ptr<Bouton> boutonVolume, boutonPan;
    std::vector<std::unique_ptr<Pilule>> pilulesBandes;
    std::unique_ptr<Pilule> pilulePente;
    std::unique_ptr<Pilule> piluleDynamique;
    std::unique_ptr<Bouton> boutonSeuil;
    int etatDynamique = -1;
    std::unique_ptr<Pilule> piluleZeroLatence, pilulePhaseLineaire;
    std::unique_ptr<Bouton> boutonCompSeuil, boutonCompRatio, boutonCompAttaque, boutonCompRelache, boutonCompGain,
        boutonCompMix;
    std::unique_ptr<Pilule> piluleComp;
    std::unique_ptr<VuReduction> vuReduction;
    std::unique_ptr<BoutonAuto> boutonAuto;
    juce::LookAndFeel_V4 lookSombre;
    juce::LookAndFeel_V4 lookClair;
    juce::ComboBox choixInstrument;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attacheInstrument;
    juce::String dernierMessage;
    int etatComp = -1;
    juce::LookAndFeel_V4 lookInfobulles;
    juce::TooltipWindow infobulles { this, 500 };
    int bandeChoisie = 2;
    juce::Rectangle<int> zoneEntete, zoneEcran, zoneBandes, zoneComp, zoneSortie;
    juce::Rectangle<int> zoneDynamique;
    morvell::theme::Suivi suivi;
    int compteurTicks = 0;
    // The leader link as the compressor's caption shows it; -1 before the first update.
    int etatLien = -1;
    // The live gain as the DYNAMIC box shows it.
    float gainDynamiqueAffiche = 0.0f;

    // Ticks without new audio after which the gain-reduction meter falls to 0 (about 300 ms).
    static constexpr int ticksAvantRetombee = 9;

private:
    void creerEnfants();
    void creerChoixInstrument();
    void peindreBandes (juce::Graphics& g, const vexalune::Palette& p);
    // The six compressor knobs, THRESHOLD to MIX.
    std::vector<Bouton*> boutonsComp() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexaluneEditor)
};
