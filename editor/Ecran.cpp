#include "editor/Ecran.h"

#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "editor/Spectre.h"
#include "editor/Textes.h"
#include "plugin/VexaluneProcessor.h"

#include <cmath>

namespace
{
const vexalune::DescripteurBande& ligne (int bande)
{
    return vexalune::tableBandes[(size_t) bande];
}

juce::RangedAudioParameter* parametre (VexaluneProcessor& p, const char* id)
{
    return id != nullptr ? p.apvts.getParameter (id) : nullptr;
}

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
} // namespace

VexaluneEditor::Ecran::Ecran (VexaluneProcessor& p)
    : processeur (p), fft (vexalune::ordreFftSpectre), fenetre ((size_t) vexalune::tailleFftSpectre),
      tamponFft ((size_t) (2 * vexalune::tailleFftSpectre), 0.0f)
{
    for (size_t i = 0; i < fenetre.size(); ++i)
        fenetre[i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / 4095.0f);
}

VexaluneEditor::Ecran::~Ecran() = default;

double VexaluneEditor::Ecran::frequenceAffichee() const
{
    const double fs = processeur.getSampleRate();
    return fs > 0.0 ? fs : 48000.0;
}

void VexaluneEditor::Ecran::majSpectre()
{
    const int p = processeur.indexSpectre.load (std::memory_order_acquire);
    if (p == dernierIndex)
    {
        if (++ticksInchanges <= 3)
            return;
        vexalune::retomber (spectreAffiche);
        repaint();
        return;
    }
    ticksInchanges = 0;
    dernierIndex = p;

    constexpr int n = vexalune::tailleFftSpectre;
    const auto& fifo = processeur.fifoSpectre;
    for (int i = 0; i < n; ++i)
        tamponFft[(size_t) i] =
            fifo[(size_t) ((p - n + i) & 8191)].load (std::memory_order_relaxed) * fenetre[(size_t) i];
    std::fill (tamponFft.begin() + n, tamponFft.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (tamponFft.data());

    const double fs = frequenceAffichee();
    const int colonnes = juce::jmax (getWidth(), 1);
    if ((int) spectreAffiche.size() != colonnes)
        spectreAffiche.assign ((size_t) colonnes, vexalune::plancherSpectre);
    spectreNeuf.resize ((size_t) colonnes);
    for (int i = 0; i < colonnes; ++i)
        spectreNeuf[(size_t) i] = vexalune::niveauColonne (tamponFft.data(), i, colonnes, fs);

    vexalune::lisserEtRetomber (spectreNeuf, spectreAffiche);
    repaint();
}

juce::Path VexaluneEditor::Ecran::courbeReponse (const vexalune::ReglagesEQ& reglages,
                                                 double frequenceEchantillonnage) const
{
    return vexalune::courbeReponse (reglages, frequenceEchantillonnage, getWidth(), getHeight());
}

int VexaluneEditor::Ecran::bandeSous (juce::Point<float> point) const
{
    return vexalune::bandeSousPoint (processeur.apvts, point, (float) getWidth(), (float) getHeight());
}

void VexaluneEditor::Ecran::mouseMove (const juce::MouseEvent& e)
{
    const int k = bandeSous (e.position);
    setMouseCursor (k >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (k >= 0 ? vexalune::aidePoignee (ligne (k)) : juce::String());
}

void VexaluneEditor::Ecran::mouseDown (const juce::MouseEvent& e)
{
    const int k = bandeSous (e.position);
    bandeTiree = k;
    if (k < 0)
        return;
    bandeChoisie = k;
    if (onChoixBande)
        onChoixBande (k);
    commencerGeste (processeur, ligne (k).idFreq);
    commencerGeste (processeur, ligne (k).idGain);
}

void VexaluneEditor::Ecran::mouseDrag (const juce::MouseEvent& e)
{
    if (bandeTiree < 0)
        return;
    const auto& b = ligne (bandeTiree);
    if (auto* frequence = parametre (processeur, b.idFreq))
    {
        const auto& gamme = frequence->getNormalisableRange();
        const float f = juce::jlimit (gamme.start, gamme.end, vexalune::frequenceDeX (e.position.x, getWidth()));
        vexalune::reglerValeurReelle (processeur.apvts, b.idFreq, f);
    }
    if (b.idGain != nullptr)
    {
        const double g = std::round (vexalune::gainDeY (e.position.y, (float) getHeight()) * 10.0) / 10.0;
        vexalune::reglerValeurReelle (processeur.apvts, b.idGain, (float) juce::jlimit (-15.0, 15.0, g));
    }
    repaint();
}

void VexaluneEditor::Ecran::mouseUp (const juce::MouseEvent&)
{
    if (bandeTiree < 0)
        return;
    finirGeste (processeur, ligne (bandeTiree).idFreq);
    finirGeste (processeur, ligne (bandeTiree).idGain);
    bandeTiree = -1;
}

void VexaluneEditor::Ecran::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int k = bandeSous (e.position);
    if (k < 0)
        return;
    const auto& b = ligne (k);
    if (b.genre != vexalune::GenreBande::coupure)
        vexalune::reglerValeurReelle (processeur.apvts, b.idGain, 0.0f);
    else
        vexalune::reglerValeurReelle (processeur.apvts, b.idFreq, vexalune::estCoupeBas (b) ? 20.0f : 20000.0f);
    repaint();
}

void VexaluneEditor::Ecran::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& molette)
{
    int k = bandeSous (e.position);
    if (k < 0)
        k = juce::jlimit (0, vexalune::nombreBandes - 1, bandeChoisie);
    const auto& b = ligne (k);
    const float dy = molette.deltaY;
    if (b.idQ != nullptr)
    {
        const float q = vexalune::lireValeurBrute (processeur.apvts, b.idQ) * std::pow (1.25f, 4.0f * dy);
        vexalune::reglerValeurReelle (processeur.apvts, b.idQ, juce::jlimit (0.3f, 8.0f, q));
    }
    else if (b.idPente != nullptr && std::abs (dy) > 0.05f)
    {
        if (auto* pente = parametre (processeur, b.idPente))
            pente->setValueNotifyingHost (dy > 0.0f ? 1.0f : 0.0f);
    }
    repaint();
}
