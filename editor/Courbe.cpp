/*
 * Maps frequency and gain to the screen's pixels and back, and builds from these mappings the
 * response curve, the handles' places and the hit test. rangeesCourbe designs a ReponseEQ from the
 * settings and samples it every 2 pixels, and cheminCourbe joins those rows. The drag helpers turn
 * a pointer movement into a new frequency or gain through the same scales.
 */
#include "editor/Courbe.h"

#include "dsp/ReponseEQ.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexalune
{
float xDeFrequence (double hertz, float largeur)
{
    // Takes the log base 1000 of f / 20, times the width: 632.5 Hz on a 600-pixel screen gives 0.5
    // × 600 = 300. The result is not clamped, so a frequency below 20 Hz gives a negative x.
    return (float) (std::log (hertz / 20.0) / std::log (1000.0) * largeur);
}

float frequenceDeX (float x, int largeur)
{
    const float t = juce::jlimit (0.0f, 1.0f, x / (float) juce::jmax (largeur, 1));
    return 20.0f * std::pow (1000.0f, t);
}

float yDeGain (double db, float hauteur)
{
    // 18 dB spans half the height less 14 pixels. On a 300-pixel screen, 6 dB lands at 150 - 136 ×
    // 6 / 18 ≈ 104.7.
    return (float) (hauteur / 2.0 - (hauteur / 2.0 - 14.0) * db / 18.0);
}

double gainDeY (float y, float hauteur)
{
    return (hauteur / 2.0 - y) / (hauteur / 2.0 - 14.0) * 18.0;
}

std::vector<float> rangeesCourbe (const ReglagesEQ& reglages, double frequenceEchantillonnage, int largeur, int hauteur)
{
    std::vector<float> rangees;
    // A width of 0 still gives one row, at x = 0.
    if (largeur < 0)
        return rangees;
    ReponseEQ reponse;
    reponse.concevoir (reglages, frequenceEchantillonnage);
    rangees.reserve ((size_t) (largeur / 2 + 1));
    for (int x = 0; x <= largeur; x += 2)
    {
        const double g = juce::jlimit (-20.0, 20.0, reponse.gainDb (frequenceDeX ((float) x, largeur)));
        rangees.push_back (yDeGain (g, (float) hauteur));
    }
    return rangees;
}

juce::Path cheminCourbe (const std::vector<float>& rangees)
{
    juce::Path chemin;
    for (size_t i = 0; i < rangees.size(); ++i)
    {
        const juce::Point<float> point ((float) (2 * i), rangees[i]);
        if (i == 0)
            chemin.startNewSubPath (point);
        else
            chemin.lineTo (point);
    }
    return chemin;
}

juce::Path courbeReponse (const ReglagesEQ& reglages, double frequenceEchantillonnage, int largeur, int hauteur)
{
    return cheminCourbe (rangeesCourbe (reglages, frequenceEchantillonnage, largeur, hauteur));
}

juce::Point<float> positionPoignee (const juce::AudioProcessorValueTreeState& arbre, const DescripteurBande& bande,
                                    float largeur, float hauteur)
{
    const float x =
        std::min (std::max (xDeFrequence (lireValeurBrute (arbre, bande.idFreq), largeur), 14.0f), largeur - 14.0f);
    const float y = bande.idGain != nullptr ? yDeGain (lireValeurBrute (arbre, bande.idGain), hauteur) : hauteur / 2.0f;
    return { x, y };
}

int bandeSousPoint (const juce::AudioProcessorValueTreeState& arbre, juce::Point<float> point, float largeur,
                    float hauteur, int bandeChoisie)
{
    std::array<float, nombreBandes> distances {};
    for (int k = 0; k < nombreBandes; ++k)
        distances[(size_t) k] =
            positionPoignee (arbre, tableBandes[(size_t) k], largeur, hauteur).getDistanceFrom (point);

    // Later rows are drawn on top, so they are tried first.
    for (int k = nombreBandes - 1; k >= 0; --k)
        if (distances[(size_t) k] <= (k == bandeChoisie ? 12.0f : 10.0f))
            return k;

    float meilleure = 16.0f;
    int resultat = -1;
    for (int k = 0; k < nombreBandes; ++k)
    {
        // Because the test is strict while resultat is -1, a point exactly 16 pixels away is not
        // claimed; the equality only lets a later row win a tie.
        if (distances[(size_t) k] < meilleure || (resultat >= 0 && distances[(size_t) k] == meilleure))
        {
            meilleure = distances[(size_t) k];
            resultat = k;
        }
    }
    return resultat;
}

float frequenceGlissee (float frequenceDepart, float dx, int largeur)
{
    // A zero movement keeps the value exact instead of sending it through the logarithm and back.
    if (dx == 0.0f)
        return frequenceDepart;
    return frequenceDeX (xDeFrequence (frequenceDepart, (float) largeur) + dx, largeur);
}

float gainGlisse (float gainDepart, float dy, float hauteur)
{
    if (dy == 0.0f)
        return gainDepart;
    // Example on a 300-pixel screen: from 0 dB, dy = -10 lands at y = 140, which is 10 / 136 × 18
    // ≈ 1.32 dB, rounded to 1.3.
    const double g = std::round (gainDeY (yDeGain (gainDepart, hauteur) + dy, hauteur) * 10.0) / 10.0;
    return (float) juce::jlimit (-15.0, 15.0, g);
}
} // namespace vexalune
