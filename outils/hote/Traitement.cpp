#include "Traitement.h"

#include <cmath>

namespace hote
{
Traitement::Traitement (juce::AudioPluginInstance& i, TeteLecture& t, const juce::AudioBuffer<float>& s, int blocMax,
                        bool boucle)
    : instance (i), tete (t), source (s), enBoucle (boucle),
      canaux (juce::jmax (1, i.getTotalNumInputChannels(), i.getTotalNumOutputChannels())), tampon (canaux, blocMax)
{
    entree.reinitialiser();
    sortie.reinitialiser();
}

void Traitement::traiter (int n, juce::AudioBuffer<float>* destination)
{
    jassert (n <= tampon.getNumSamples());
    const int longueur = source.getNumSamples();
    juce::AudioBuffer<float> bloc (tampon.getArrayOfWritePointers(), canaux, n);

    for (int c = 0; c < canaux; ++c)
    {
        const int canalSource = juce::jmin (c, source.getNumChannels() - 1);
        int ecrit = 0;
        while (ecrit < n)
        {
            const auto position = fait + ecrit;
            if (! enBoucle && position >= longueur)
            {
                bloc.clear (c, ecrit, n - ecrit);
                break;
            }
            const int debut = (int) (position % longueur);
            const int k = juce::jmin (n - ecrit, longueur - debut);
            bloc.copyFrom (c, ecrit, source, canalSource, debut, k);
            ecrit += k;
        }
    }

    const int canauxEntree = instance.getTotalNumInputChannels();
    const int canauxSortie = instance.getTotalNumOutputChannels();
    entree.ajouter (bloc, canauxEntree, 0, n);

    for (const auto& a : automations)
        a.parametre->setValue (
            a.bas + (a.haut - a.bas) * (0.5f + 0.5f * (float) std::sin (a.radiansParEchantillon * (double) fait)));

    instance.processBlock (bloc, midi);
    midi.clear();
    tete.avancer (n);

    sortie.ajouter (bloc, canauxSortie, 0, n);
    fenetres.ajouter (bloc, canauxSortie, fait, n);
    if (destination != nullptr && fait < destination->getNumSamples())
    {
        const int k = juce::jmin (n, destination->getNumSamples() - (int) fait);
        for (int c = 0; c < juce::jmin (canauxSortie, destination->getNumChannels()); ++c)
            destination->copyFrom (c, (int) fait, bloc, c, 0, k);
    }
    fait += n;
}

void Traitement::arreter()
{
    tete.enLecture.store (false);
    juce::AudioBuffer<float> vide (tampon.getArrayOfWritePointers(), canaux, 0);
    instance.processBlock (vide, midi);
    midi.clear();
}
} // namespace hote
