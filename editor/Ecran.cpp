/*
 * Keeps the editor's screen in step with the processor: a live spectrum, the EQ curves, draggable
 * band handles and a status line. Three update methods run from the editor's timer. majSpectre
 * reads the processor's sample FIFO and transforms it. majCourbes rebuilds the curves and handles
 * from the parameters. majStatut reads the automatic setting and the measurements. Each update
 * gathers the rectangles whose pixels change into zones, and repeindre repaints only those. The
 * mouse handlers edit band parameters, wrapping every host change in begin/end gestures, with
 * bandeTiree and glisse holding the drag in progress between calls.
 */
#include "editor/Ecran.h"

#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "editor/Spectre.h"
#include "editor/Textes.h"
#include "plugin/VexaluneProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The caller must pass an index inside tableBandes; nothing here checks it.
const vexalune::DescripteurBande& ligne (int bande)
{
    return vexalune::tableBandes[(size_t) bande];
}

// A null id gives null, so callers can pass a band's absent ids (a cut band's gain, for one)
// without testing them first.
juce::RangedAudioParameter* parametre (VexaluneProcessor& p, const char* id)
{
    return id != nullptr ? p.apvts.getParameter (id) : nullptr;
}

// Helpers that pass quietly over a null id or an unknown parameter, which is why a band without a
// gain can still go through the drag code.
void commencerGeste (VexaluneProcessor& p, const char* id)
{
    if (auto* r = parametre (p, id))
        r->beginChangeGesture();
}

void finirGeste (VexaluneProcessor& p, const char* id)
{
    if (auto* r = parametre (p, id))
        r->endChangeGesture();
}

// Two null ids never compare equal, so a band's missing id cannot match another missing id.
bool memeId (const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp (a, b) == 0;
}
} // namespace

VexaluneEditor::Ecran::Ecran (VexaluneProcessor& p)
    : processeur (p), fft (vexalune::ordreFftSpectre), fenetre ((size_t) vexalune::tailleFftSpectre),
      tamponFft ((size_t) (2 * vexalune::tailleFftSpectre), 0.0f)
{
    // A Hann window over the transform size, 4095 in the denominator so that both end samples
    // weigh zero when the window holds 4096 points.
    for (size_t i = 0; i < fenetre.size(); ++i)
        fenetre[i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / 4095.0f);
    // Every pixel is painted here, the rounded corners in the editor's background colour: nothing under the
    // screen needs painting when only the screen changes.
    setOpaque (true);
    // Room for the rectangles one update usually gathers, so pushing them seldom reallocates.
    zones.reserve (256);
    // The first call finds courbes.yVivant empty and builds the curves and handles before the
    // first paint.
    majCourbes();
}

VexaluneEditor::Ecran::~Ecran()
{
    terminerGlisse();
}

double VexaluneEditor::Ecran::frequenceAffichee() const
{
    const double fs = processeur.getSampleRate();
    // The processor reports 0 before it is prepared; 48 kHz then stands in so the frequency axis
    // and the bands still have a scale.
    return fs > 0.0 ? fs : 48000.0;
}

void VexaluneEditor::Ecran::repeindre()
{
    for (const auto& zone : zones)
        repaint (zone);
    zones.clear();
}

// A new size invalidates every cached pixel record: the spectrum path is redrawn to the new width
// and height, and the memories of painted tops and curves are emptied so no later update repaints
// only a part against stale pixels.
void VexaluneEditor::Ecran::resized()
{
    vexalune::refaireCheminSpectre (chemin, spectreAffiche, (float) getWidth(), (float) getHeight());
    hautsPeints.clear();
    courbesPeintes = {};
    majCourbes();
    repaint();
}

void VexaluneEditor::Ecran::majSpectre()
{
    // compteSpectre counts samples written; acquire pairs with the processor's release so the FIFO
    // samples behind that count are visible here.
    const auto compte = processeur.compteSpectre.load (std::memory_order_acquire);
    if (compte == dernierCompte)
    {
        // No new audio: the first three quiet ticks leave the display as it is, and from the
        // fourth on the levels fall each tick.
        if (++ticksInchanges <= 3)
            return;
        vexalune::retomber (spectreAffiche);
    }
    else
    {
        ticksInchanges = 0;
        dernierCompte = compte;
        // The count masked to the 8192-slot ring gives the slot the next write goes to, so the
        // newest samples end just before it.
        analyserFifo ((int) (compte & 8191));
    }

    const float h = (float) getHeight();
    vexalune::refaireCheminSpectre (chemin, spectreAffiche, (float) getWidth(), h);
    vexalune::zonesSpectre (spectreAffiche, hautsPeints, h, zones);
    repeindre();
}

void VexaluneEditor::Ecran::analyserFifo (int p)
{
    const double fs = frequenceAffichee();
    const int colonnes = juce::jmax (getWidth(), 1);
    if ((int) spectreAffiche.size() != colonnes)
        spectreAffiche.assign ((size_t) colonnes, vexalune::plancherSpectre);

    constexpr int n = vexalune::tailleFftSpectre;
    const auto& fifo = processeur.fifoSpectre;
    // Reads the 4096 samples before slot p, wrapping round the ring: for p = 10 the first index is
    // (10 − 4096) & 8191 = 4106, running up to 8191 and then from 0 to 9.
    for (int i = 0; i < n; ++i)
        tamponFft[(size_t) i] =
            fifo[(size_t) ((p - n + i) & 8191)].load (std::memory_order_relaxed) * fenetre[(size_t) i];
    // Digital silence reads -180 dB in every column, under the floor: the display only falls.
    if (std::all_of (tamponFft.begin(), tamponFft.begin() + n, [] (float x) { return x == 0.0f; }))
    {
        vexalune::retomber (spectreAffiche);
        return;
    }
    // JUCE's frequency-only transform works in place on a buffer twice the transform size, so the
    // upper half is cleared before it runs.
    std::fill (tamponFft.begin() + n, tamponFft.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (tamponFft.data());

    // The column-to-bin mapping is rebuilt only when the width or the sample rate changes; other
    // ticks reuse it.
    if ((int) bandes.size() != colonnes || frequenceBandes != fs)
    {
        bandes.resize ((size_t) colonnes);
        for (int i = 0; i < colonnes; ++i)
            bandes[(size_t) i] = vexalune::bandeColonne (i, colonnes, fs);
        frequenceBandes = fs;
    }
    spectreNeuf.resize ((size_t) colonnes);
    for (int i = 0; i < colonnes; ++i)
        spectreNeuf[(size_t) i] = vexalune::niveauColonne (tamponFft.data(), bandes[(size_t) i], fs);
    // The new levels are blended into the shown ones instead of replacing them.
    vexalune::lisserEtRetomber (spectreNeuf, spectreAffiche);
}

vexalune::EntreesCourbes VexaluneEditor::Ecran::lireEntrees() const
{
    vexalune::EntreesCourbes e;
    e.reglages = processeur.lireReglagesEQ();
    // Any volume setting reaches the curve inputs as 0.
    e.reglages.volume = 0.0f;
    for (size_t b = 0; b < e.vifs.size(); ++b)
        e.vifs[b] = e.reglages.cloches[b].dynamique ? processeur.gainsDynamiques[b].load() : 0.0f;
    e.frequence = frequenceAffichee();
    e.largeur = getWidth();
    e.hauteur = getHeight();
    return e;
}

void VexaluneEditor::Ecran::majCourbes()
{
    const auto entrees = lireEntrees();
    // The curves are rebuilt only when an input differs, or on the first call; zonesCourbes
    // collects the areas between old and new curves before the old ones are dropped.
    if (! vexalune::memesEntrees (entrees, courbes.entrees) || courbes.yVivant.empty())
    {
        auto neuves = vexalune::construireCourbes (entrees);
        vexalune::zonesCourbes (courbes, neuves, courbesPeintes, zones);
        courbes = std::move (neuves);
    }

    const auto neuves =
        vexalune::lirePoignees (processeur.apvts,
                                { processeur.gainsDynamiques[0].load(), processeur.gainsDynamiques[1].load(),
                                  processeur.gainsDynamiques[2].load() },
                                bandeChoisie, (float) getWidth(), (float) getHeight());
    for (size_t k = 0; k < neuves.size(); ++k)
    {
        // A moved handle needs both its old place cleared and its new place drawn, hence two
        // zones.
        if (neuves[k] != poignees[k])
        {
            zones.push_back (vexalune::zonePoignee (poignees[k]));
            zones.push_back (vexalune::zonePoignee (neuves[k]));
        }
    }
    poignees = neuves;
    repeindre();
}

void VexaluneEditor::Ecran::majStatut()
{
    auto& autoReglage = processeur.autoReglage;
    juce::String message;
    double instant = 0.0;
    {
        // The message and its time are copied together under the lock so they always belong to the
        // same message; the state is read after it, unlocked.
        const std::lock_guard<std::mutex> verrou (autoReglage.verrou);
        message = autoReglage.message;
        instant = autoReglage.instantMessage;
    }
    const int etat = autoReglage.etat.load();
    // A message that has stood too long for its state is dropped, and the line falls back to the
    // measurements.
    if (! vexalune::messageEnVue (etat, autoReglage.horloge() - instant))
        message.clear();

    const bool relie = processeur.membre.relie.load();
    // The measurements are read only when there is no message to show.
    const auto bilan = message.isEmpty() ? processeur.lireMesures() : vexalune::BilanMesure {};
    auto neuf = vexalune::ligneStatut (message, relie, bilan);
    // The failure colour applies only while a message is shown and the automatic setting reports
    // failure.
    neuf.echec = neuf.message && etat == (int) morvell::autoreglage::EtatAuto::echec;
    // Only the status strip is repainted, and only when its text or look changed.
    if (neuf.texte != statut.texte || neuf.message != statut.message || neuf.echec != statut.echec)
    {
        statut = neuf;
        repaint (vexalune::zoneStatut (getWidth()));
    }
}

juce::Path VexaluneEditor::Ecran::courbeReponse (const vexalune::ReglagesEQ& reglages,
                                                 double frequenceEchantillonnage) const
{
    return vexalune::courbeReponse (reglages, frequenceEchantillonnage, getWidth(), getHeight());
}

int VexaluneEditor::Ecran::bandeSous (juce::Point<float> point) const
{
    return vexalune::bandeSousPoint (processeur.apvts, point, (float) getWidth(), (float) getHeight(), bandeChoisie);
}

void VexaluneEditor::Ecran::mouseMove (const juce::MouseEvent& e)
{
    const int k = bandeSous (e.position);
    setMouseCursor (k >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (k >= 0 ? vexalune::aidePoignee (ligne (k)) : juce::String());
}

// The press records the pointer, the band's frequency and gain, and the pointer's source index;
// the values come back in mouseDrag as the base every move is measured from.
void VexaluneEditor::Ecran::mouseDown (const juce::MouseEvent& e)
{
    // A drag whose release never came ends before another begins.
    terminerGlisse();
    const int k = bandeSous (e.position);
    if (k < 0)
        return;
    bandeTiree = k;
    const auto& b = ligne (k);
    glisse = { e.position, vexalune::lireValeurBrute (processeur.apvts, b.idFreq),
               vexalune::lireValeurBrute (processeur.apvts, b.idGain), false, e.source.getIndex() };
    bandeChoisie = k;
    if (onChoixBande)
        onChoixBande (k);
    // Gestures open on press so the whole drag reaches the host as one undoable change; for a band
    // without a gain id the second call does nothing.
    commencerGeste (processeur, b.idFreq);
    commencerGeste (processeur, b.idGain);
    majCourbes();
}

void VexaluneEditor::Ecran::mouseDrag (const juce::MouseEvent& e)
{
    if (bandeTiree < 0)
        return;
    const auto deplacement = e.position - glisse.ancre;
    // Until the pointer has gone 4 px from the press nothing is set, so a plain click changes no
    // value; once engaged the drag stays engaged even if the pointer comes back near the anchor.
    if (! glisse.engage && deplacement.getDistanceFromOrigin() < seuilGlisse)
        return;
    glisse.engage = true;

    // Only what moves reaches the host: a drag along one axis leaves the other value alone.
    auto regler = [this] (const char* id, float valeur)
    {
        auto* r = parametre (processeur, id);
        if (r == nullptr)
            return;
        const auto& gamme = r->getNormalisableRange();
        // The value is clamped to the range, snapped to a legal step and normalised; an unchanged
        // normalised value is not sent, so the host sees no extra automation.
        const float normalisee =
            gamme.convertTo0to1 (gamme.snapToLegalValue (juce::jlimit (gamme.start, gamme.end, valeur)));
        if (normalisee != r->getValue())
            r->setValueNotifyingHost (normalisee);
    };
    const auto& b = ligne (bandeTiree);
    // Frequency follows the horizontal offset from the anchor, gain the vertical one, each
    // computed from the values at the press rather than the previous move.
    regler (b.idFreq, vexalune::frequenceGlissee (glisse.frequence, deplacement.x, getWidth()));
    if (b.idGain != nullptr)
        regler (b.idGain, vexalune::gainGlisse (glisse.gain, deplacement.y, (float) getHeight()));
    majCourbes();
}

void VexaluneEditor::Ecran::mouseUp (const juce::MouseEvent&)
{
    terminerGlisse();
}

void VexaluneEditor::Ecran::terminerGlisse()
{
    if (bandeTiree < 0)
        return;
    // b refers to the table row, not to bandeTiree, so its ids stay readable after bandeTiree is
    // cleared.
    const auto& b = ligne (bandeTiree);
    bandeTiree = -1;
    finirGeste (processeur, b.idFreq);
    finirGeste (processeur, b.idGain);
}

void VexaluneEditor::Ecran::surveillerGlisse()
{
    if (bandeTiree < 0)
        return;
    // The drag's own input source is looked up by the index saved at the press, so another pointer
    // on the screen does not end it.
    auto* source = juce::Desktop::getInstance().getMouseSource (glisse.source);
    if (source == nullptr || ! source->isDragging())
        terminerGlisse();
}

void VexaluneEditor::Ecran::reglerParGeste (const char* id, float valeur)
{
    // While a drag already holds this parameter's gesture, the value is set inside it; opening a
    // second gesture on the same parameter is avoided.
    const bool tenu =
        bandeTiree >= 0 && (memeId (id, ligne (bandeTiree).idFreq) || memeId (id, ligne (bandeTiree).idGain));
    if (tenu)
    {
        vexalune::reglerValeurReelle (processeur.apvts, id, valeur);
        return;
    }
    commencerGeste (processeur, id);
    vexalune::reglerValeurReelle (processeur.apvts, id, valeur);
    finirGeste (processeur, id);
}

void VexaluneEditor::Ecran::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int k = bandeSous (e.position);
    if (k < 0)
        return;
    const auto& b = ligne (k);
    // A double click sets a bell or shelf gain back to 0 dB, and sends a cut band's frequency to
    // the end of its range: 20 Hz for a low cut, 20 kHz otherwise.
    if (b.genre != vexalune::GenreBande::coupure)
        reglerParGeste (b.idGain, 0.0f);
    else
        reglerParGeste (b.idFreq, vexalune::estCoupeBas (b) ? 20.0f : 20000.0f);
    // A drag still held from this press starts again from the reset values.
    if (bandeTiree == k)
        glisse = { e.position, vexalune::lireValeurBrute (processeur.apvts, b.idFreq),
                   vexalune::lireValeurBrute (processeur.apvts, b.idGain), false, glisse.source };
    majCourbes();
}

void VexaluneEditor::Ecran::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& molette)
{
    int k = bandeSous (e.position);
    // Over empty screen the wheel acts on the chosen band, clamped into the band range.
    if (k < 0)
        k = juce::jlimit (0, vexalune::nombreBandes - 1, bandeChoisie);
    const auto& b = ligne (k);
    const float dy = molette.deltaY;
    if (b.idQ != nullptr)
    {
        // Each wheel step scales Q by 1.25 raised to 4 × deltaY: deltaY = 0.25 multiplies Q by
        // 1.25 and −0.25 by 0.8; the result stays within 0.3 to 8.
        const float q = vexalune::lireValeurBrute (processeur.apvts, b.idQ) * std::pow (1.25f, 4.0f * dy);
        reglerParGeste (b.idQ, juce::jlimit (0.3f, 8.0f, q));
    }
    else if (b.idPente != nullptr && std::abs (dy) > 0.05f)
    {
        if (auto* pente = parametre (processeur, b.idPente))
        {
            pente->beginChangeGesture();
            // A downward turn sends 0 and an upward turn 1, each as its own complete gesture.
            pente->setValueNotifyingHost (dy > 0.0f ? 1.0f : 0.0f);
            pente->endChangeGesture();
        }
    }
    majCourbes();
}
