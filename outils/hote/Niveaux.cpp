#include "Niveaux.h"

#include "Sortie.h"

#include <cmath>

namespace hote
{
void Niveaux::reinitialiser()
{
    cretes.fill (0.0);
    sommes.fill (0.0);
    echantillons = 0;
    canauxVus = 0;
}

void Niveaux::ajouter (const juce::AudioBuffer<float>& tampon, int canaux, int debut, int n)
{
    canauxVus = juce::jmin (canauxMax, juce::jmax (canauxVus, canaux));
    for (int c = 0; c < juce::jmin (canaux, canauxMax); ++c)
    {
        const auto* x = tampon.getReadPointer (c, debut);
        for (int i = 0; i < n; ++i)
        {
            const double v = x[i];
            cretes[(size_t) c] = juce::jmax (cretes[(size_t) c], std::abs (v));
            sommes[(size_t) c] += v * v;
        }
    }
    echantillons += n;
}

double Niveaux::crete (int canal) const
{
    return cretes[(size_t) canal];
}

double Niveaux::efficace (int canal) const
{
    return echantillons > 0 ? std::sqrt (sommes[(size_t) canal] / (double) echantillons) : 0.0;
}

juce::String Niveaux::texte() const
{
    juce::StringArray canaux;
    for (int c = 0; c < canauxVus; ++c)
        canaux.add ("canal " + juce::String (c) + " crete " + texteDb (crete (c)) + " dBFS efficace "
                    + texteDb (efficace (c)) + " dBFS");
    return canaux.joinIntoString (" | ");
}
} // namespace hote
