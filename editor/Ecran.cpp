#include "editor/Ecran.h"

#include "editor/Palette.h"
#include "editor/Spectre.h"
#include "plugin/VexaluneProcessor.h"

#include <cmath>

VexaluneEditor::Ecran::Ecran (VexaluneProcessor& p)
    : processeur (p), fft (vexalune::ordreFftSpectre), fenetre ((size_t) vexalune::tailleFftSpectre),
      tamponFft ((size_t) (2 * vexalune::tailleFftSpectre), 0.0f)
{
    for (size_t i = 0; i < fenetre.size(); ++i)
        fenetre[i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / 4095.0f);
}

VexaluneEditor::Ecran::~Ecran() = default;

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

    double fs = processeur.getSampleRate();
    if (! (fs > 0.0))
        fs = 48000.0;

    const int colonnes = juce::jmax (getWidth(), 1);
    if ((int) spectreAffiche.size() != colonnes)
        spectreAffiche.assign ((size_t) colonnes, vexalune::plancherSpectre);
    spectreNeuf.resize ((size_t) colonnes);
    for (int i = 0; i < colonnes; ++i)
        spectreNeuf[(size_t) i] = vexalune::niveauColonne (tamponFft.data(), i, colonnes, fs);

    vexalune::lisserEtRetomber (spectreNeuf, spectreAffiche);
    repaint();
}

void VexaluneEditor::Ecran::paint (juce::Graphics& g)
{
    vexalune::dessinerSpectre (g, spectreAffiche, (float) getWidth(), (float) getHeight(), *vexalune::palette);
}
