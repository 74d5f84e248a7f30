// The editor's band selection, control updates, pill actions, theme switch and timer.
#include "dsp/IdsParametres.h"
#include "editor/Bandes.h"
#include "editor/Bouton.h"
#include "editor/BoutonAuto.h"
#include "editor/Ecran.h"
#include "editor/Palette.h"
#include "editor/PeintureEditeur.h"
#include "editor/Pilule.h"
#include "editor/Textes.h"
#include "editor/VexaluneEditor.h"
#include "editor/VuReduction.h"
#include "plugin/VexaluneProcessor.h"

#include <cmath>

namespace
{
// No bounds check is made; callers pass a band already held within 0..nombreBandes-1.
const vexalune::DescripteurBande& ligne (int bande)
{
    return vexalune::tableBandes[(size_t) bande];
}

// One complete gesture: 0 when the normalised value is above 0.5, 1 otherwise.
void basculer (juce::AudioProcessorValueTreeState& arbre, const char* id)
{
    // A null ID, or an ID the tree does not know, leaves everything as it was.
    auto* parametre = id != nullptr ? arbre.getParameter (id) : nullptr;
    if (parametre == nullptr)
        return;
    // The begin/end pair makes the host record the switch as one gesture. Example: 0.7 gives 0,
    // while 0.5 and 0.2 give 1.
    parametre->beginChangeGesture();
    parametre->setValueNotifyingHost (parametre->getValue() > 0.5f ? 0.0f : 1.0f);
    parametre->endChangeGesture();
}
} // namespace

void VexaluneEditor::choisirBande (int bande)
{
    // Out-of-range input is clamped, so -1 selects band 0. The screen keeps its own copy of the
    // selection.
    bande = juce::jlimit (0, vexalune::nombreBandes - 1, bande);
    bandeChoisie = bande;
    ecran->bandeChoisie = bande;

    const auto& b = ligne (bande);
    // A band without gain or Q passes a null ID, which leaves that knob unbound before it is
    // hidden below.
    boutonFreq->attacher (b.idFreq);
    boutonGain->attacher (b.idGain);
    boutonQ->attacher (b.idQ);
    boutonSeuil->attacher (b.idSeuil);

    boutonGain->setVisible (b.idGain != nullptr);
    boutonQ->setVisible (b.idQ != nullptr);
    piluleDynamique->setVisible (b.idDyn != nullptr);
    boutonSeuil->setVisible (b.idDyn != nullptr);

    // Runs after the visibility changes above, so the dynamic pill and threshold knob take the new
    // band's state before the layout in resized.
    majDynamique();
    for (int k = 0; k < vexalune::nombreBandes; ++k)
    {
        pilulesBandes[(size_t) k]->actif = k == bande;
        pilulesBandes[(size_t) k]->repaint();
    }
    majPenteEtPhase();
    majGainDynamique();
    ecran->majCourbes();
    // The layout runs again because the set of visible controls may have changed.
    resized();
    repaint();
}

void VexaluneEditor::majVisibilite()
{
    // Shows every control that all bands share; the four that depend on the band are then set from
    // its descriptor.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             ecran.get(), piluleZeroLatence.get(), pilulePhaseLineaire.get(), boutonAuto.get(), &choixInstrument,
             boutonFreq.get(), boutonVolume.get(), boutonPan.get(), vuReduction.get(), piluleComp.get() })
        c->setVisible (true);
    for (auto& p : pilulesBandes)
        p->setVisible (true);
    for (auto* b : boutonsComp())
        b->setVisible (true);

    const auto& b = ligne (bandeChoisie);
    boutonGain->setVisible (b.idGain != nullptr);
    boutonQ->setVisible (b.idQ != nullptr);
    piluleDynamique->setVisible (b.idDyn != nullptr);
    boutonSeuil->setVisible (b.idDyn != nullptr);

    majPenteEtPhase();
    resized();
    repaint();
}

void VexaluneEditor::majPenteEtPhase()
{
    const bool lineaire = processeur.brutPhase->load() > 0.5f;
    // The two phase pills repaint only when either disagrees with the parameter, read raw, where
    // above 0.5 means linear phase.
    if (piluleZeroLatence->actif == lineaire || pilulePhaseLineaire->actif != lineaire)
    {
        piluleZeroLatence->actif = ! lineaire;
        pilulePhaseLineaire->actif = lineaire;
        piluleZeroLatence->repaint();
        pilulePhaseLineaire->repaint();
    }

    const auto& b = ligne (bandeChoisie);
    // Bands without a slope ID hide the pill. Its text changes, and repaints, only when the slope
    // parameter crosses 0.5.
    pilulePente->setVisible (b.idPente != nullptr);
    if (b.idPente != nullptr)
    {
        const juce::String texte =
            vexalune::lireValeurBrute (processeur.apvts, b.idPente) > 0.5f ? "24 dB/oct" : "12 dB/oct";
        if (texte != pilulePente->texte)
        {
            pilulePente->texte = texte;
            pilulePente->repaint();
        }
    }
}

void VexaluneEditor::majComp()
{
    const bool actif = vexalune::lireValeurBrute (processeur.apvts, vexalune::ids::compActif) > 0.5f;
    // etatComp caches the last state seen, so the alphas and the pill are touched only on a
    // change. An alpha of 0.35 dims the compressor's controls while it is off.
    if ((int) actif != etatComp)
    {
        etatComp = (int) actif;
        piluleComp->actif = actif;
        piluleComp->texte = actif ? "ON" : "OFF";
        piluleComp->repaint();
        for (auto* b : boutonsComp())
            b->setAlpha (actif ? 1.0f : 0.35f);
        vuReduction->setAlpha (actif ? 1.0f : 0.35f);
        repaint (zoneComp);
    }

    // The compressor's reading is the last block's: once blocks stop coming the meter falls to 0.
    const bool audio = ecran->ticksInchanges < ticksAvantRetombee;
    const float ancienne = vuReduction->reductionDb;
    // The target is 0 while the compressor is off or no blocks have come for ticksAvantRetombee
    // ticks; prochaineReduction gets the old reading and that target.
    const float nouvelle =
        vexalune::prochaineReduction (ancienne, actif && audio ? processeur.compresseur.lireReduction() : 0.0f);
    vuReduction->reductionDb = nouvelle;
    // Changes of 0.005 dB or less are not repainted.
    if (std::abs (nouvelle - ancienne) > 0.005f)
        vuReduction->repaint();
}

void VexaluneEditor::majDynamique()
{
    const auto& b = ligne (bandeChoisie);
    // The state is -1 for a band without a dynamic parameter, else 0 for off and 1 for on.
    const int etat = b.idDyn == nullptr ? -1 : (vexalune::lireValeurBrute (processeur.apvts, b.idDyn) > 0.5f ? 1 : 0);
    if (etat == etatDynamique)
        return;
    etatDynamique = etat;
    // A band without a dynamic parameter still repaints the band area and recomputes the curves,
    // but leaves the pill alone.
    if (etat >= 0)
    {
        piluleDynamique->actif = etat == 1;
        piluleDynamique->texte = etat == 1 ? "ON" : "OFF";
        piluleDynamique->repaint();
        boutonSeuil->setAlpha (etat == 1 ? 1.0f : 0.35f);
    }
    repaint (zoneBandes);
    ecran->majCourbes();
}

void VexaluneEditor::majGainDynamique()
{
    // Only bands 2 to 4 read a dynamic gain, from slots 0 to 2 of gainsDynamiques; other bands
    // show 0.
    const bool cloche = bandeChoisie >= 2 && bandeChoisie <= 4;
    const float gain = cloche ? processeur.gainsDynamiques[(size_t) (bandeChoisie - 2)].load() : 0.0f;
    // Values are compared as displayed text, so a move too small to change the text repaints
    // nothing.
    if (vexalune::texteGainDynamique (gain) == vexalune::texteGainDynamique (gainDynamiqueAffiche))
        return;
    gainDynamiqueAffiche = gain;
    // The value is stored even while the dynamic is off; only the repaint waits for state 1.
    if (etatDynamique == 1)
        repaint (vexalune::zoneGainDynamique (zoneDynamique));
}

void VexaluneEditor::majLien()
{
    const int relie = processeur.membre.relie.load() ? 1 : 0;
    if (relie == etatLien)
        return;
    etatLien = relie;
    repaint (vexalune::zoneLegendeComp (zoneComp));
}

void VexaluneEditor::basculerPente()
{
    // The pill is refreshed at once rather than at the next timer tick.
    basculer (processeur.apvts, ligne (bandeChoisie).idPente);
    majPenteEtPhase();
}

void VexaluneEditor::basculerDynamique()
{
    basculer (processeur.apvts, ligne (bandeChoisie).idDyn);
    majDynamique();
}

void VexaluneEditor::choisirPhase (int index)
{
    if (auto* parametre = processeur.apvts.getParameter (vexalune::ids::phase))
    {
        parametre->beginChangeGesture();
        // setValueNotifyingHost takes a normalised value and the index is sent as is, so 0 and 1
        // are the two ends of the range.
        parametre->setValueNotifyingHost ((float) index);
        parametre->endChangeGesture();
    }
    majPenteEtPhase();
}

void VexaluneEditor::basculerComp()
{
    basculer (processeur.apvts, vexalune::ids::compActif);
    majComp();
}

void VexaluneEditor::appliquerTheme (bool sombre)
{
    // The palette is a shared pointer read by the drawing functions, so switching it changes every
    // later paint.
    vexalune::palette = sombre ? &vexalune::paletteSombre : &vexalune::paletteClaire;

    auto& lookChoix = sombre ? lookSombre : lookClair;
    if (&choixInstrument.getLookAndFeel() != &lookChoix)
        choixInstrument.setLookAndFeel (&lookChoix);

    if (sombre)
    {
        // Dark tooltips go back to the default look only if the light one is installed.
        if (&infobulles.getLookAndFeel() == &lookInfobulles)
            infobulles.setLookAndFeel (nullptr);
    }
    else
    {
        const auto& p = vexalune::paletteClaire;
        // The light tooltip colours are set on every call, before the look is installed.
        lookInfobulles.setColour (juce::TooltipWindow::backgroundColourId, p[vexalune::CouleurPalette::panneau]);
        lookInfobulles.setColour (juce::TooltipWindow::textColourId, p[vexalune::CouleurPalette::textePrincipal]);
        lookInfobulles.setColour (juce::TooltipWindow::outlineColourId, p[vexalune::CouleurPalette::bordure]);
        if (&infobulles.getLookAndFeel() != &lookInfobulles)
            infobulles.setLookAndFeel (&lookInfobulles);
    }
    repaint();
}

void VexaluneEditor::timerCallback()
{
    // Every 30th tick the system's dark setting is checked. onChangement runs only when the
    // setting differs from the last one seen and a handler is set.
    if (++compteurTicks >= 30)
    {
        compteurTicks = 0;
        const bool sombre = vexalune::estSombre();
        if (sombre != suivi.dernierSombre)
        {
            suivi.dernierSombre = sombre;
            if (suivi.onChangement)
                suivi.onChangement (sombre);
        }
    }

    boutonAuto->actualiser();

    {
        // The message is guarded by autoReglage's mutex, so it is read and copied only while that
        // mutex is held.
        const std::lock_guard<std::mutex> verrou (processeur.autoReglage.verrou);
        if (processeur.autoReglage.message != dernierMessage)
            dernierMessage = processeur.autoReglage.message;
    }

    ecran->surveillerGlisse();
    ecran->majSpectre();
    ecran->majCourbes();
    ecran->majStatut();
    // Each of the editor's maj functions below compares against its cached state and repaints only
    // on a change.
    majPenteEtPhase();
    majComp();
    majDynamique();
    majGainDynamique();
    majLien();
}
