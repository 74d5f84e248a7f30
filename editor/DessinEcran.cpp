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

// The dashes become a filled outline, and butt ends keep each dash to its pattern length.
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
    const float echelle = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The background is rebuilt when the palette, the display scale or the size in physical pixels
    // differs from the last build. A 600 × 300 screen at scale 2 needs a 1200 × 600 image, drawn
    // at 1/2 so it covers the logical size.
    if (paletteDuFond != &p || ! fond.isValid() || echelleDuFond != echelle
        || fond.getWidth() != juce::roundToInt ((float) getWidth() * echelle)
        || fond.getHeight() != juce::roundToInt ((float) getHeight() * echelle))
        refaireFond (p, echelle);

    // The background and grid, made once for a size, scale and palette, in the window's own pixels.
    if (echelle == 1.0f)
        g.drawImageAt (fond, 0, 0);
    else
        g.drawImageTransformed (fond, juce::AffineTransform::scale (1.0f / echelle));

    // chemin is filled with fondSpectre only while there is a spectrum to show.
    if (! spectreAffiche.empty())
    {
        g.setFillType (fondSpectre);
        g.fillPath (chemin);
    }

    // A path out of every repainted area costs nothing but its outline's work: skipped.
    auto remplir = [&g] (const juce::Path& trace, juce::Colour couleur)
    {
        if (trace.isEmpty() || ! g.clipRegionIntersects (trace.getBounds().getSmallestIntegerContainer()))
            return;
        g.setColour (couleur);
        g.fillPath (trace);
    };
    // The fill goes first, then the dashes, then the stroke on top. Handles and the status line
    // follow, so they cover the curves.
    remplir (courbes.remplissage, vexalune::avecAlpha (p[CouleurPalette::accent], 0.1f));
    remplir (courbes.tirets, vexalune::avecAlpha (p[CouleurPalette::accentVif], 0.5f));
    remplir (courbes.trait, p[CouleurPalette::accentVif]);

    dessinerPoignees (g, p);
    // The status line is drawn only when its zone is part of the repainted area.
    if (g.clipRegionIntersects (vexalune::zoneStatut (getWidth())))
        dessinerStatut (g, p);
}

void VexaluneEditor::Ecran::refaireFond (const vexalune::Palette& p, float echelle)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The image is at least 1 × 1, so a zero-size screen still gets a valid image. RGB has no
    // alpha, so every pixel must be painted.
    fond = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (w * echelle)),
                        juce::jmax (1, juce::roundToInt (h * echelle)), false);
    juce::Graphics g (fond);
    // The scale lets the drawing below use logical coordinates.
    g.addTransform (juce::AffineTransform::scale (echelle));
    // The corners outside the rounded background show the editor's own background.
    g.fillAll (p[CouleurPalette::fond]);
    g.setGradientFill (
        juce::ColourGradient (p[CouleurPalette::ecranHaut], 0.0f, 0.0f, p[CouleurPalette::ecranBas], 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    dessinerGrille (g, p);
    // The spectrum fill is remade here because it depends on the palette and the height.
    fondSpectre = vexalune::remplissageSpectre (p, h);
    paletteDuFond = &p;
    echelleDuFond = echelle;
}

void VexaluneEditor::Ecran::dessinerGrille (juce::Graphics& g, const vexalune::Palette& p) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setFont (vexalune::policeSans (10.5f, juce::Font::plain));
    for (int f : { 30, 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const float x = vexalune::xDeFrequence (f, w);
        // With no height no line is drawn, but the labels still go 3 pixels right of each line and
        // 16 pixels above the bottom.
        if (h > 0.0f)
        {
            g.setColour (p[CouleurPalette::grille]);
            g.drawVerticalLine ((int) x, 0.0f, h);
        }
        g.setColour (p[CouleurPalette::texteGrille]);
        g.drawText (vexalune::libelleFrequence (f), juce::Rectangle<float> (x + 3.0f, h - 16.0f, 40.0f, 14.0f),
                    juce::Justification::left, true);
    }
    for (int db : { -12, -6, 0, 6, 12 })
    {
        const float y = vexalune::yDeGain (db, h);
        if (w > 0.0f)
        {
            // The 0 dB line has its own colour. Gain labels sit right-aligned 4 pixels from the
            // right edge, just above their line.
            g.setColour (p[db == 0 ? CouleurPalette::ligneZero : CouleurPalette::grille]);
            g.drawHorizontalLine ((int) y, 0.0f, w);
        }
        g.setColour (p[CouleurPalette::texteGrille]);
        g.drawText (vexalune::libelleGain (db), juce::Rectangle<float> (w - 34.0f, y - 14.0f, 30.0f, 13.0f),
                    juce::Justification::right, true);
    }
}

void VexaluneEditor::Ecran::dessinerPoignees (juce::Graphics& g, const vexalune::Palette& p) const
{
    // Rows are drawn in order, so a later handle covers an earlier one; this is the order
    // bandeSousPoint's hit test follows.
    for (int k = 0; k < vexalune::nombreBandes; ++k)
    {
        const auto& poignee = poignees[(size_t) k];
        // Handles outside the repainted area are skipped.
        if (! g.clipRegionIntersects (vexalune::zonePoignee (poignee)))
            continue;
        const auto pos = poignee.centre;
        const bool choisie = poignee.choisie, neutre = poignee.neutre;
        // The selected disc is 24 pixels across and the others 20; a selected disc also gets a
        // 36-pixel halo.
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
            // The dashed link to the live point yVif is drawn only when that point lies outside
            // the disc, for example more than 12 pixels away for a selected handle.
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

        // Neutral handles are filled nearly opaque with the background colour and outlined in a
        // faded accent; the others are filled with orange.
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
        // Labels of two or more characters get the smaller 9.5 size.
        g.setFont (vexalune::policeSans (etiquette.length() >= 2 ? 9.5f : 11.0f, juce::Font::bold));
        g.drawText (etiquette, boite, juce::Justification::centred, false);
    }
}

void VexaluneEditor::Ecran::dessinerStatut (juce::Graphics& g, const vexalune::Palette& p) const
{
    // A message is drawn bold and squeezed to one line, in the secondary colour on failure.
    // Otherwise the plain text is cut with an ellipsis when it is too long.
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
