/*
 * Turns the EQ parameters into what the screen draws and finds the areas a change dirties.
 * lirePoignees reads the handles. construireCourbes builds the live curve, with dynamic bells at
 * their live gain, and the dashed static one; memesEntrees lets a caller skip rebuilding.
 * zonesCourbes compares new curves with the rows kept in CourbesPeintes and updates them, so that
 * struct must persist between calls.
 */
#include "editor/SceneEcran.h"

#include "dsp/MemesBits.h"
#include "editor/Courbe.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexalune
{
namespace
{
bool memesCloches (const ReglagesCloche& a, const ReglagesCloche& b)
{
    return memesBits (a.freq, b.freq) && memesBits (a.gain, b.gain) && memesBits (a.q, b.q)
           && a.dynamique == b.dynamique && memesBits (a.seuil, b.seuil);
}

// Stretches where a curve moved since it was last repainted, each widened to the points around it.
void ajouterEcarts (std::vector<float>& peints, const std::vector<float>& apres, float ligneZero, bool rempli,
                    int marge, std::vector<juce::Rectangle<int>>& zones)
{
    // Only points present in both vectors are compared; the rows are one every 2 pixels, so point
    // j sits at x = 2j.
    const int n = (int) std::min (peints.size(), apres.size());
    constexpr int paquet = 64;
    constexpr float seuil = 0.05f;
    for (int debut = 0; debut < n; debut += paquet)
    {
        const int fin = std::min (debut + paquet, n);
        int premier = -1, dernier = -1;
        // For a filled curve both bounds start at the 0 dB row so the strip reaches the fill's
        // edge; otherwise they start inverted so the first moved row sets them.
        float haut = std::numeric_limits<float>::max(), bas = std::numeric_limits<float>::lowest();
        if (rempli)
            haut = bas = ligneZero;
        for (int j = debut; j < fin; ++j)
        {
            if (std::abs (apres[(size_t) j] - peints[(size_t) j]) < seuil)
                continue;
            premier = premier < 0 ? j : premier;
            dernier = j;
            // The segments to both neighbours move with this point, so their old and new rows
            // widen the strip too.
            for (int k = std::max (j - 1, 0); k <= std::min (j + 1, n - 1); ++k)
                for (float y : { peints[(size_t) k], apres[(size_t) k] })
                {
                    haut = std::min (haut, y);
                    bas = std::max (bas, y);
                }
        }
        if (premier < 0)
            continue;
        // The whole stretch is marked painted, including points inside it that moved less than
        // 0.05; points outside keep their old row, so small drift adds up until it crosses the
        // threshold.
        for (int j = premier; j <= dernier; ++j)
            peints[(size_t) j] = apres[(size_t) j];
        // x reaches one point past each end plus the margin: premier 10, dernier 12, marge 3 give
        // x0 = 15, x1 = 29, a rectangle 14 wide.
        const int x0 = 2 * (premier - 1) - marge, x1 = 2 * (dernier + 1) + marge;
        const int y0 = (int) std::floor (haut) - marge, y1 = (int) std::ceil (bas) + marge;
        zones.push_back ({ x0, y0, x1 - x0, y1 - y0 });
    }
}

juce::Rectangle<int> limites (const juce::Path& chemin, int marge)
{
    return chemin.getBounds().getSmallestIntegerContainer().expanded (marge);
}
} // namespace

bool Poignee::operator== (const Poignee& autre) const
{
    return memesBits (centre.x, autre.centre.x) && memesBits (centre.y, autre.centre.y) && choisie == autre.choisie
           && neutre == autre.neutre && dynamique == autre.dynamique && memesBits (yVif, autre.yVif);
}

Poignees lirePoignees (const juce::AudioProcessorValueTreeState& arbre, const std::array<float, 3>& gainsVifs,
                       int bandeChoisie, float largeur, float hauteur)
{
    Poignees poignees;
    for (int k = 0; k < nombreBandes; ++k)
    {
        const auto& b = tableBandes[(size_t) k];
        auto& p = poignees[(size_t) k];
        const float f = lireValeurBrute (arbre, b.idFreq);
        p.centre = positionPoignee (arbre, b, largeur, hauteur);
        p.choisie = k == bandeChoisie;
        // A handle is neutral when its cut filter is inactive or its gain is within 0.05 dB of
        // zero.
        p.neutre =
            coupureInactive (b, f) || (b.idGain != nullptr && std::abs (lireValeurBrute (arbre, b.idGain)) < 0.05f);
        p.dynamique = estDynamique (arbre, b);
        if (p.dynamique)
        {
            // Only bands 2 to 4 carry a live gain, read from gainsVifs[k - 2] and clamped to ±18
            // dB before it becomes a row.
            const float vif = k >= 2 && k <= 4 ? gainsVifs[(size_t) (k - 2)] : 0.0f;
            p.yVif = yDeGain (juce::jlimit (-18.0f, 18.0f, vif), hauteur);
        }
    }
    return poignees;
}

bool memesEntrees (const EntreesCourbes& a, const EntreesCourbes& b)
{
    const auto& x = a.reglages;
    const auto& y = b.reglages;
    bool memes = memesBits (x.volume, y.volume) && memesBits (x.coupeBas, y.coupeBas) && x.penteBas == y.penteBas
                 && memesBits (x.coupeHaut, y.coupeHaut) && x.penteHaut == y.penteHaut
                 && memesBits (x.graveFreq, y.graveFreq) && memesBits (x.graveGain, y.graveGain)
                 && memesBits (x.aiguFreq, y.aiguFreq) && memesBits (x.aiguGain, y.aiguGain)
                 && a.frequence == b.frequence && a.largeur == b.largeur && a.hauteur == b.hauteur;
    for (size_t c = 0; c < x.cloches.size() && memes; ++c)
        memes = memesCloches (x.cloches[c], y.cloches[c]) && memesBits (a.vifs[c], b.vifs[c]);
    return memes;
}

CourbesEcran construireCourbes (const EntreesCourbes& entrees)
{
    CourbesEcran c;
    c.entrees = entrees;
    // The copy puts each dynamic bell's live gain in place of its set gain, so the filled curve
    // shows what acts now.
    auto vivant = entrees.reglages;
    bool dynamique = false;
    for (size_t b = 0; b < vivant.cloches.size(); ++b)
    {
        if (vivant.cloches[b].dynamique)
        {
            dynamique = true;
            vivant.cloches[b].gain = entrees.vifs[b];
        }
    }

    c.yVivant = rangeesCourbe (vivant, entrees.frequence, entrees.largeur, entrees.hauteur);
    const auto courbe = cheminCourbe (c.yVivant);
    const float y0 = yDeGain (0.0, (float) entrees.hauteur);
    c.remplissage = courbe;
    c.remplissage.lineTo ((float) entrees.largeur, y0);
    c.remplissage.lineTo (0.0f, y0);
    c.remplissage.closeSubPath();
    juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (c.trait, courbe);

    // Without a dynamic bell, yStatique and tirets stay empty, which zonesCourbes reads as no
    // dashed curve.
    if (dynamique)
    {
        c.yStatique = rangeesCourbe (entrees.reglages, entrees.frequence, entrees.largeur, entrees.hauteur);
        const float motif[] = { 5.0f, 4.0f };
        juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (c.tirets, cheminCourbe (c.yStatique), motif, 2);
    }
    return c;
}

void zonesCourbes (const CourbesEcran& avant, const CourbesEcran& apres, CourbesPeintes& peintes,
                   std::vector<juce::Rectangle<int>>& zones)
{
    const auto& a = avant.entrees;
    const auto& b = apres.entrees;
    // A change of size, or painted rows whose count differs from the new curve's, dirties the
    // whole screen and takes the new rows as painted.
    if (a.largeur != b.largeur || a.hauteur != b.hauteur || peintes.vivant.size() != apres.yVivant.size())
    {
        zones.push_back ({ 0, 0, b.largeur, b.hauteur });
        peintes = { apres.yVivant, apres.yStatique };
        return;
    }
    const float ligneZero = yDeGain (0.0, (float) b.hauteur);
    // The stroke reaches 1.1 pixels out, its round ends and the fill's edge a little more.
    ajouterEcarts (peintes.vivant, apres.yVivant, ligneZero, true, 3, zones);
    if (peintes.statique.size() == apres.yStatique.size())
    {
        ajouterEcarts (peintes.statique, apres.yStatique, ligneZero, false, 3, zones);
        return;
    }
    // When the dashed curve appears or disappears, its old and new outlines are dirtied whole,
    // each grown by 2 pixels.
    for (const auto* c : { &avant, &apres })
        if (! c->tirets.isEmpty())
            zones.push_back (limites (c->tirets, 2));
    peintes.statique = apres.yStatique;
}

juce::Rectangle<int> zoneStatut (int largeur)
{
    return { 12, 7, std::max (largeur - 24, 0), 18 };
}

juce::Rectangle<int> zonePoignee (const Poignee& p)
{
    // The selected band's glow is 18 pixels around the centre; a ring is at most 16.
    const float haut = std::min (p.centre.y, p.dynamique ? p.yVif : p.centre.y) - 19.0f;
    const float bas = std::max (p.centre.y, p.dynamique ? p.yVif : p.centre.y) + 19.0f;
    // The box is 38 pixels wide around the centre and spans from the higher to the lower of the
    // handle and its live dot, 19 pixels past each.
    return juce::Rectangle<float> (p.centre.x - 19.0f, haut, 38.0f, bas - haut).getSmallestIntegerContainer();
}
} // namespace vexalune
