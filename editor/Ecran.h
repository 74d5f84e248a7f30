#pragma once

#include "dsp/Reglages.h"
#include "editor/Palette.h"
#include "editor/SceneEcran.h"
#include "editor/Spectre.h"
#include "editor/Textes.h"
#include "editor/VexaluneEditor.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <functional>
#include <vector>

// The editor's screen: live spectrum, EQ curve, draggable band handles and the status line.
// Message thread only. The editor's timer brings it up to date; each update repaints only the areas whose
// pixels change, and paint draws what the updates worked out.
class VexaluneEditor::Ecran : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Ecran (VexaluneProcessor& processeur);
    // Ends the change gestures of a drag still in progress.
    ~Ecran() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& molette) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One update of the spectrum from the processor's FIFO; the editor's timer calls it every tick.
    void majSpectre();
    // The curves and handles brought in line with the parameters and the live bell gains.
    void majCourbes();
    // The status line brought in line with the automatic setting, the loudness and the link.
    void majStatut();
    // A drag whose mouse button is no longer down anywhere (its release never reached the screen) ends
    // here, gestures included.
    void surveillerGlisse();

    // The response of a setting across the screen's width.
    juce::Path courbeReponse (const vexalune::ReglagesEQ& reglages, double frequenceEchantillonnage) const;
    // The band whose handle lies under a point (the one drawn on top), or -1.
    int bandeSous (juce::Point<float> point) const;

    std::function<void (int)> onChoixBande;
    int bandeChoisie = 2;
    VexaluneProcessor& processeur;
    juce::dsp::FFT fft;
    std::vector<float> fenetre;
    std::vector<float> tamponFft;
    std::vector<float> spectreAffiche;
    std::vector<float> spectreNeuf;
    // compteSpectre at the last transform; -1 before the first.
    std::int64_t dernierCompte = -1;
    int ticksInchanges = 0;
    int bandeTiree = -1;
    vexalune::LigneStatut statut;

    // Pointer moves within this distance of the press move nothing, as JUCE's own drag threshold.
    static constexpr float seuilGlisse = 4.0f;

private:
    // Where a drag started: the pointer, and the band's values then.
    struct Glisse
    {
        juce::Point<float> ancre;
        float frequence = 0.0f, gain = 0.0f;
        bool engage = false;
        int source = -1;
    };

    double frequenceAffichee() const;
    vexalune::EntreesCourbes lireEntrees() const;
    void terminerGlisse();
    // One complete gesture, or a plain set when the drag in progress already holds the parameter.
    void reglerParGeste (const char* id, float valeur);
    // The newest 4096 samples before slot p of the FIFO turned into the shown levels.
    void analyserFifo (int p);
    void repeindre();

    void refaireFond (const vexalune::Palette& p, float echelle);
    void dessinerGrille (juce::Graphics& g, const vexalune::Palette& p) const;
    void dessinerPoignees (juce::Graphics& g, const vexalune::Palette& p) const;
    void dessinerStatut (juce::Graphics& g, const vexalune::Palette& p) const;

    Glisse glisse;
    std::vector<vexalune::BandeColonne> bandes;
    double frequenceBandes = 0.0;
    juce::Path chemin;
    std::vector<float> hautsPeints;
    vexalune::CourbesEcran courbes;
    vexalune::CourbesPeintes courbesPeintes;
    vexalune::Poignees poignees;
    std::vector<juce::Rectangle<int>> zones;
    // The background with its grid in the window's pixels, and the spectrum's gradient: made again only for
    // another size, pixel scale or palette.
    juce::Image fond;
    float echelleDuFond = 1.0f;
    const vexalune::Palette* paletteDuFond = nullptr;
    juce::FillType fondSpectre;

    JUCE_DECLARE_NON_COPYABLE (Ecran)
};
