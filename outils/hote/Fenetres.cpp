/*
 * Keeps, per channel, the RMS of consecutive windows of `longueur` samples starting at sample
 * `debut`, and tracks the lowest and highest value over the finished windows. preparer resets
 * every counter and must run before the first ajouter. ajouter is then fed block by block with
 * each block's absolute position, and texte reads the results. A window still unfinished when
 * feeding stops never counts.
 */
#include "Fenetres.h"

#include "Sortie.h"

#include <cmath>

namespace hote
{
void Fenetres::preparer (int longueurFenetre, juce::int64 premier)
{
    longueur = juce::jmax (0, longueurFenetre);
    debut = premier;
    rempli = completes = canauxVus = 0;
    sommes.fill (0.0);
    minimums.fill (0.0);
    maximums.fill (0.0);
}

void Fenetres::ajouter (const juce::AudioBuffer<float>& tampon, int canaux, juce::int64 position, int n)
{
    if (longueur <= 0)
        return;
    // The channel count only grows, up to the largest seen, and is capped at canauxMax so the
    // fixed arrays are never indexed past their end.
    canauxVus = juce::jmin (canauxMax, juce::jmax (canauxVus, canaux));
    // Skips the block's samples that come before `debut`. With debut 1000, a block at position 960
    // and n 64 starts at i = 40. A block wholly before debut starts at n and adds nothing.
    for (int i = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, debut - position); i < n; ++i)
    {
        for (int c = 0; c < canauxVus; ++c)
        {
            const double v = tampon.getSample (c, i);
            sommes[(size_t) c] += v * v;
        }
        if (++rempli < longueur)
            continue;
        for (int c = 0; c < canauxVus; ++c)
        {
            const double efficace = std::sqrt (sommes[(size_t) c] / (double) longueur);
            // The first finished window sets both extremes. Later windows only widen them.
            minimums[(size_t) c] = completes == 0 ? efficace : juce::jmin (minimums[(size_t) c], efficace);
            maximums[(size_t) c] = completes == 0 ? efficace : juce::jmax (maximums[(size_t) c], efficace);
            sommes[(size_t) c] = 0.0;
        }
        ++completes;
        rempli = 0;
    }
}

juce::String Fenetres::texte() const
{
    juce::StringArray parties;
    parties.add (juce::String (completes) + " de " + juce::String (longueur) + " echantillons");
    for (int c = 0; c < canauxVus && completes > 0; ++c)
        parties.add ("canal " + juce::String (c) + " efficace min " + texteDb (minimums[(size_t) c]) + " max "
                     + texteDb (maximums[(size_t) c]) + " dBFS");
    return parties.joinIntoString (" | ");
}
} // namespace hote
