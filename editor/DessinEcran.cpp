// The screen's drawing: background, grid, spectrum, curves, handles, status line.
#include "editor/Ecran.h"

#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "editor/Polices.h"
#include "editor/Spectre.h"
#include "editor/Textes.h"
#include "plugin/VexaluneProcessor.h"

#include <cmath>

namespace
{
using vexalune::CouleurPalette;

const juce::Colour orange { 0xffea580c };

const vexalune::DescripteurBande& ligne (int bande)
{
    return vexalune::tableBandes[(size_t) bande];
}

void pointiller (juce::Graphics& g, const juce::Path& chemin, float epaisseur, const float* motif, int n)
{
    juce::Path tirets;
    juce::PathStrokeType (epaisseur, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (tirets, chemin, motif, n);
    g.fillPath (tirets);
}
} // namespace

void VexaluneEditor::Ecran::paint (juce::Graphics& g)
{
    const auto& p = *vexalune::palette;
    const float w = (float) getWidth(), h = (float) getHeight();
    if (paletteDesFonds != &p || hauteurDesFonds != getHeight())
    {
        fondEcran = juce::FillType (juce::ColourGradient (p[CouleurPalette::ecranHaut], 0.0f, 0.0f,
                                                          p[CouleurPalette::ecranBas], 0.0f, h, false));
        fondSpectre = vexalune::remplissageSpectre (p, h);
        paletteDesFonds = &p;
        hauteurDesFonds = getHeight();
    }

    // The corners outside the rounded background show the editor's own background.
    g.fillAll (p[CouleurPalette::fond]);
    g.setFillType (fondEcran);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    dessinerGrille (g, p);
    if (! spectreAffiche.empty())
    {
        g.setFillType (fondSpectre);
        g.fillPath (chemin);
    }

    g.setColour (vexalune::avecAlpha (p[CouleurPalette::accent], 0.1f));
    g.fillPath (courbes.remplissage);
    if (! courbes.tirets.isEmpty())
    {
        g.setColour (vexalune::avecAlpha (p[CouleurPalette::accentVif], 0.5f));
        g.fillPath (courbes.tirets);
    }
    g.setColour (p[CouleurPalette::accentVif]);
    g.fillPath (courbes.trait);

    dessinerPoignees (g, p);
    if (g.clipRegionIntersects (vexalune::zoneStatut (getWidth())))
        dessinerStatut (g, p);
}

void VexaluneEditor::Ecran::dessinerGrille (juce::Graphics& g, const vexalune::Palette& p) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setFont (vexalune::policeSans (10.5f, juce::Font::plain));
    for (int f : { 30, 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const float x = vexalune::xDeFrequence (f, w);
        if (h > 0.0f)
        {
            g.setColour (p[CouleurPalette::grille]);
            g.drawVerticalLine ((int) x, 0.0f, h);
        }
        const juce::Rectangle<float> boite (x + 3.0f, h - 16.0f, 40.0f, 14.0f);
        if (! g.clipRegionIntersects (boite.getSmallestIntegerContainer()))
            continue;
        g.setColour (p[CouleurPalette::texteGrille]);
        g.drawText (vexalune::libelleFrequence (f), boite, juce::Justification::left, true);
    }
    for (int db : { -12, -6, 0, 6, 12 })
    {
        const float y = vexalune::yDeGain (db, h);
        if (w > 0.0f)
        {
            g.setColour (p[db == 0 ? CouleurPalette::ligneZero : CouleurPalette::grille]);
            g.drawHorizontalLine ((int) y, 0.0f, w);
        }
        const juce::Rectangle<float> boite (w - 34.0f, y - 14.0f, 30.0f, 13.0f);
        if (! g.clipRegionIntersects (boite.getSmallestIntegerContainer()))
            continue;
        g.setColour (p[CouleurPalette::texteGrille]);
        g.drawText (vexalune::libelleGain (db), boite, juce::Justification::right, true);
    }
}

void VexaluneEditor::Ecran::dessinerPoignees (juce::Graphics& g, const vexalune::Palette& p) const
{
    for (int k = 0; k < vexalune::nombreBandes; ++k)
    {
        const auto& poignee = poignees[(size_t) k];
        if (! g.clipRegionIntersects (vexalune::zonePoignee (poignee)))
            continue;
        const auto pos = poignee.centre;
        const bool choisie = poignee.choisie, neutre = poignee.neutre;
        const float s = choisie ? 24.0f : 20.0f, demi = s / 2.0f;
        const juce::Rectangle<float> boite (pos.x - demi, pos.y - demi, s, s);

        if (choisie)
        {
            g.setColour (vexalune::avecAlpha (p[CouleurPalette::accent], 0.25f));
            g.fillEllipse (pos.x - 18.0f, pos.y - 18.0f, 36.0f, 36.0f);
        }

        if (poignee.dynamique)
        {
            const float yv = poignee.yVif;
            if (std::abs (yv - pos.y) > demi)
            {
                juce::Path trait;
                trait.startNewSubPath (pos);
                trait.lineTo (pos.x, yv);
                const float motif[] = { 2.0f, 3.0f };
                g.setColour (vexalune::avecAlpha (p[CouleurPalette::accentVif], 0.6f));
                pointiller (g, trait, 1.2f, motif, 2);
            }
            const juce::Rectangle<float> point (pos.x - 4.0f, yv - 4.0f, 8.0f, 8.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (point);
            g.setColour (orange);
            g.drawEllipse (point, 1.5f);
            const float ecart = choisie ? 3.5f : 4.0f;
            g.setColour (vexalune::avecAlpha (p[CouleurPalette::accentVif], 0.9f));
            g.drawEllipse (boite.expanded (ecart), 1.6f);
        }

        g.setColour (neutre ? vexalune::avecAlpha (p[CouleurPalette::fond], 0.85f) : orange);
        g.fillEllipse (boite);
        if (choisie)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (boite, 2.0f);
        }
        else
        {
            g.setColour (neutre ? vexalune::avecAlpha (p[CouleurPalette::accent], 0.7f) : p[CouleurPalette::accentVif]);
            g.drawEllipse (boite, 1.4f);
        }

        const auto etiquette = juce::String::fromUTF8 (ligne (k).etiquette);
        g.setColour (neutre ? p[CouleurPalette::texteSecondaire] : juce::Colours::white);
        g.setFont (vexalune::policeSans (etiquette.length() >= 2 ? 9.5f : 11.0f, juce::Font::bold));
        g.drawText (etiquette, boite, juce::Justification::centred, false);
    }
}

void VexaluneEditor::Ecran::dessinerStatut (juce::Graphics& g, const vexalune::Palette& p) const
{
    if (statut.message)
    {
        g.setColour (p[statut.echec ? CouleurPalette::texteSecondaire : CouleurPalette::accentVif]);
        g.setFont (vexalune::policeSans (11.5f, juce::Font::bold));
        g.drawFittedText (statut.texte, 12, 7, getWidth() - 24, 18, juce::Justification::centredLeft, 1, 0.8f);
    }
    else
    {
        g.setColour (p[CouleurPalette::texteDiscret]);
        g.setFont (vexalune::policeSans (11.0f, juce::Font::plain));
        g.drawText (statut.texte, juce::Rectangle<float> (12.0f, 8.0f, (float) getWidth() - 24.0f, 16.0f),
                    juce::Justification::left, true);
    }
}
