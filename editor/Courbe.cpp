#include "editor/Courbe.h"

#include "dsp/ReponseEQ.h"

#include <algorithm>
#include <cmath>

namespace vexalune
{
float xDeFrequence (double hertz, float largeur)
{
    return (float) (std::log (hertz / 20.0) / std::log (1000.0) * largeur);
}

float frequenceDeX (float x, int largeur)
{
    const float t = juce::jlimit (0.0f, 1.0f, x / (float) juce::jmax (largeur, 1));
    return 20.0f * std::pow (1000.0f, t);
}

float yDeGain (double db, float hauteur)
{
    return (float) (hauteur / 2.0 - (hauteur / 2.0 - 14.0) * db / 18.0);
}

double gainDeY (float y, float hauteur)
{
    return (hauteur / 2.0 - y) / (hauteur / 2.0 - 14.0) * 18.0;
}

juce::Path courbeReponse (const ReglagesEQ& reglages, double frequenceEchantillonnage, int largeur, int hauteur)
{
    juce::Path chemin;
    if (largeur < 0)
        return chemin;
    ReponseEQ reponse;
    reponse.concevoir (reglages, frequenceEchantillonnage);
    for (int x = 0; x <= largeur; x += 2)
    {
        const double g = juce::jlimit (-20.0, 20.0, reponse.gainDb (frequenceDeX ((float) x, largeur)));
        const juce::Point<float> point ((float) x, yDeGain (g, (float) hauteur));
        if (x == 0)
            chemin.startNewSubPath (point);
        else
            chemin.lineTo (point);
    }
    return chemin;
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
                    float hauteur)
{
    float meilleure = 16.0f;
    int resultat = -1;
    for (int k = 0; k < nombreBandes; ++k)
    {
        const float d = positionPoignee (arbre, tableBandes[(size_t) k], largeur, hauteur).getDistanceFrom (point);
        if (d < meilleure)
        {
            meilleure = d;
            resultat = k;
        }
    }
    return resultat;
}
} // namespace vexalune
