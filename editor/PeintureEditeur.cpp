/*
 * Paints the main editor's fixed parts: header logo and subtitle, the band panel with its
 * description and dynamic readout, the compressor panel with title and legend, and the output
 * panel's caption. paint fills the whole background, then tests each area against the clip so a
 * repaint draws only the parts it reaches. The layout helpers here compute sub-rectangles from
 * panel rectangles, so painting and layout agree on one source of geometry. dessinerPanneau draws
 * the rounded card every panel sits on.
 */
#include "editor/PeintureEditeur.h"

#include "editor/Bandes.h"
#include "editor/Logo.h"
#include "editor/Pilule.h"
#include "editor/Polices.h"
#include "editor/Textes.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"

namespace vexalune
{
void dessinerTexteMultiligne (juce::Graphics& g, const juce::String& texte, juce::Rectangle<int> zone,
                              const juce::Font& police, juce::Colour couleur, juce::Justification justification)
{
    juce::AttributedString attribue;
    attribue.append (texte, police, couleur);
    // Lines are laid out into the zone's width with a height bound of 1e7, so the text wraps by
    // word and no line is dropped for lack of height.
    attribue.setLineSpacing (2.0f);
    attribue.setJustification (justification);
    attribue.setWordWrap (juce::AttributedString::byWord);
    attribue.setReadingDirection (juce::AttributedString::natural);
    juce::TextLayout mise;
    mise.createLayout (attribue, (float) zone.getWidth(), 1.0e7f);
    mise.draw (g, zone.toFloat());
}

juce::Rectangle<int> zoneLegendeComp (juce::Rectangle<int> zoneComp)
{
    // The title keeps 12 px above and below inside the panel and shrinks for short panels; the
    // legend starts under it. For a panel at y = 0 and 100 px high: title 28, top 52, height 100 −
    // 12 − 52 = 36; it shares the title's x offset of 19 and width of 147.
    const int hauteurTitre = juce::jmin (zoneComp.getHeight() - 24, 28);
    const int haut = zoneComp.getY() + 12 + hauteurTitre + 12;
    return { zoneComp.getX() + 19, haut, 147, juce::jmax (zoneComp.getBottom() - 12 - haut, 0) };
}

juce::Rectangle<int> zoneGainDynamique (juce::Rectangle<int> zoneDynamique)
{
    // The readout occupies the strip at the bottom of the dynamic area, at most 16 px high: a 40
    // px area gives a 16 px strip, a 20 px area a 4 px one.
    const int hauteur = juce::jmin (zoneDynamique.getHeight() - 16, 16);
    return zoneDynamique.withTop (zoneDynamique.getBottom() - hauteur).withHeight (hauteur);
}

void dessinerPanneau (juce::Graphics& g, juce::Rectangle<int> zone, const Palette& p)
{
    const auto r = zone.toFloat();
    g.setColour (p[CouleurPalette::panneau]);
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (p[CouleurPalette::bordurePanneau]);
    // The outline is inset half a pixel so the 1 px stroke falls on pixel centres inside the
    // filled card instead of blurring over its edge.
    const juce::Rectangle<float> contour (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                          juce::jmax (r.getHeight() - 1.0f, 0.0f));
    g.drawRoundedRectangle (contour, 10.0f, 1.0f);
}
} // namespace vexalune

void VexaluneEditor::paint (juce::Graphics& g)
{
    using vexalune::CouleurPalette;
    const auto& p = *vexalune::palette;

    // The background is filled over the whole window before any clip test.
    g.fillAll (p[CouleurPalette::fond]);

    // Each part is drawn only where the repaint reaches: a child's repaint asks for the parent's too.
    if (g.clipRegionIntersects (zoneEntete))
    {
        vexalune::dessinerLogo (
            g, { (float) zoneEntete.getX(), (float) zoneEntete.getY() + (float) zoneEntete.getHeight() / 2.0f }, 15.0f,
            p[CouleurPalette::logo], 1.0f);

        // The subtitle begins 154 px right of the header's left edge and stops 8 px before the
        // instrument choice; a negative width becomes 0.
        const int debutSousTitre = zoneEntete.getX() + 154;
        g.setColour (p[CouleurPalette::texteDiscret]);
        g.setFont (vexalune::policeSans (12.0f, juce::Font::plain));
        g.drawText (juce::String::fromUTF8 ("l'égaliseur de tes pistes"), debutSousTitre, zoneEntete.getY(),
                    juce::jmax (choixInstrument.getX() - 8 - debutSousTitre, 0), zoneEntete.getHeight(),
                    juce::Justification::centredLeft, true);
    }

    if (g.clipRegionIntersects (zoneBandes))
        peindreBandes (g, p);

    if (g.clipRegionIntersects (zoneComp))
    {
        vexalune::dessinerPanneau (g, zoneComp, p);
        const int hauteurTitre = juce::jmin (zoneComp.getHeight() - 24, 28);
        // The title is bright only when etatComp is 1, and discreet in any other state.
        g.setColour (p[etatComp == 1 ? CouleurPalette::textePrincipal : CouleurPalette::texteDiscret]);
        g.setFont (vexalune::policeSans (15.0f, juce::Font::bold, 0.08f));
        g.drawText ("COMP", zoneComp.getX() + 19, zoneComp.getY() + 12, 147, hauteurTitre,
                    juce::Justification::centredLeft, true);

        const auto legende = vexalune::zoneLegendeComp (zoneComp);
        if (g.clipRegionIntersects (legende))
            vexalune::dessinerTexteMultiligne (g, vexalune::legendeComp (etatComp == 1, processeur.membre.relie.load()),
                                               legende, vexalune::policeSans (11.5f, juce::Font::plain),
                                               p[CouleurPalette::texteDiscret], juce::Justification::topLeft);
    }

    if (g.clipRegionIntersects (zoneSortie))
    {
        vexalune::dessinerPanneau (g, zoneSortie, p);
        g.setColour (p[CouleurPalette::texteDiscret]);
        g.setFont (vexalune::policeSans (11.0f, juce::Font::plain));
        g.drawFittedText (juce::String::fromUTF8 ("la sortie de la piste,\naprès l'EQ et le comp"),
                          zoneSortie.reduced (10, 16).removeFromBottom (32), juce::Justification::centredBottom, 2,
                          1.0f);
    }
}

void VexaluneEditor::peindreBandes (juce::Graphics& g, const vexalune::Palette& p)
{
    using vexalune::CouleurPalette;
    // The description and dynamic readout follow the band chosen on the screen.
    const auto& bande = vexalune::tableBandes[(size_t) bandeChoisie];
    const bool dynamique = vexalune::estDynamique (processeur.apvts, bande);

    vexalune::dessinerPanneau (g, zoneBandes, p);

    // The description starts 92 px below the panel top, 346 px wide, up to three lines, stopping
    // 12 px above the panel bottom.
    const int hautDescription = zoneBandes.getY() + 92;
    const juce::Rectangle<int> description (zoneBandes.getX() + 19, hautDescription, 346,
                                            juce::jmax (zoneBandes.getBottom() - 12 - hautDescription, 0));
    if (g.clipRegionIntersects (description))
    {
        g.setColour (p[CouleurPalette::texteDiscret]);
        g.setFont (vexalune::policeSans (11.5f, juce::Font::plain));
        g.drawFittedText (vexalune::descriptionBande (bande, dynamique), description, juce::Justification::topLeft, 3,
                          1.0f);
    }

    // The DYNAMIC label follows the pill's visibility; the live gain appears under it only when
    // the band's dynamics are on.
    if (piluleDynamique->isVisible())
    {
        g.setColour (p[CouleurPalette::texteSecondaire]);
        g.setFont (vexalune::policeSans (11.5f, juce::Font::bold, 0.1f));
        g.drawText ("DYNAMIC", zoneDynamique.withHeight (juce::jmin (zoneDynamique.getHeight(), 16)),
                    juce::Justification::centred, true);
        if (dynamique)
        {
            g.setColour (p[CouleurPalette::accentVif]);
            g.setFont (vexalune::policeDe (12.0f, juce::Font::bold));
            g.drawText (vexalune::texteGainDynamique (gainDynamiqueAffiche),
                        vexalune::zoneGainDynamique (zoneDynamique), juce::Justification::centred, true);
        }
    }
}
