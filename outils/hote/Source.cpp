#include "Source.h"

#include "FichiersWav.h"

#include <cmath>

namespace hote
{
namespace
{
bool lireDb (const juce::StringArray& morceaux, int index, double defaut, double& gain)
{
    double db = defaut;
    if (morceaux.size() > index)
    {
        const auto t = morceaux[index].trim();
        if (! t.containsOnly ("-+.0123456789") || t.isEmpty())
            return false;
        db = t.getDoubleValue();
    }
    gain = std::pow (10.0, db / 20.0);
    return true;
}

// Adds one generated term to a mono buffer.
bool ajouterTerme (const juce::String& terme, double frequence, juce::Random& hasard, juce::AudioBuffer<float>& mono,
                   juce::String& erreur)
{
    const auto morceaux = juce::StringArray::fromTokens (terme, ":", {});
    const auto genre = morceaux[0].trim();
    auto* x = mono.getWritePointer (0);
    const int n = mono.getNumSamples();
    double gain = 1.0;

    if (genre == "silence" && morceaux.size() == 1)
        return true;

    if (genre == "sinus" && (morceaux.size() == 2 || morceaux.size() == 3))
    {
        const double f = morceaux[1].getDoubleValue();
        if (f > 0.0 && f < frequence / 2.0 && lireDb (morceaux, 2, -12.0, gain))
        {
            const double pas = juce::MathConstants<double>::twoPi * f / frequence;
            for (int i = 0; i < n; ++i)
                x[i] += (float) (gain * std::sin (pas * (double) i));
            return true;
        }
    }
    else if (genre == "bruit" && morceaux.size() <= 2 && lireDb (morceaux, 1, -20.0, gain))
    {
        for (int i = 0; i < n; ++i)
            x[i] += (float) (gain * (2.0 * hasard.nextDouble() - 1.0));
        return true;
    }
    else if (genre == "impulsion" && morceaux.size() <= 2 && lireDb (morceaux, 1, 0.0, gain))
    {
        if (n > 0)
            x[0] += (float) gain;
        return true;
    }

    erreur = "signal inconnu : \"" + terme + "\"";
    return false;
}

void ajusterCanaux (juce::AudioBuffer<float>& audio, int canaux)
{
    if (audio.getNumChannels() == canaux)
        return;
    juce::AudioBuffer<float> r (canaux, audio.getNumSamples());
    r.clear();
    const int n = audio.getNumSamples();
    for (int c = 0; c < canaux; ++c)
    {
        if (audio.getNumChannels() == 1 || canaux > 1)
        {
            r.copyFrom (c, 0, audio, juce::jmin (c, audio.getNumChannels() - 1), 0, n);
        }
        else
        {
            const float part = 1.0f / (float) audio.getNumChannels();
            for (int s = 0; s < audio.getNumChannels(); ++s)
                r.addFrom (c, 0, audio, s, 0, n, part);
        }
    }
    audio = std::move (r);
}
} // namespace

bool creerSource (const juce::String& signal, double frequence, double duree, int canaux, juce::int64 graine,
                  Source& source, juce::String& erreur)
{
    const auto premier =
        signal.upToFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("+", false, false).trim();
    const bool genere = premier == "sinus" || premier == "bruit" || premier == "impulsion" || premier == "silence";

    if (! genere)
    {
        const auto fichier = juce::File::getCurrentWorkingDirectory().getChildFile (signal);
        if (! lireWav (fichier, source.audio, source.frequence, erreur))
            return false;
        ajusterCanaux (source.audio, canaux);
        source.description = fichier.getFileName();
        return true;
    }

    // 2^28 samples (over an hour at 48 kHz) is more than any check needs and still fits in memory.
    const double echantillons = std::ceil (duree * frequence);
    if (echantillons > (double) (1 << 28))
    {
        erreur = "signal trop long";
        return false;
    }
    const auto longueur = (int) echantillons;
    juce::AudioBuffer<float> mono (1, longueur);
    mono.clear();
    juce::Random hasard (graine);
    for (const auto& terme : juce::StringArray::fromTokens (signal, "+", {}))
        if (! ajouterTerme (terme, frequence, hasard, mono, erreur))
            return false;

    ajusterCanaux (mono, canaux);
    source.audio = std::move (mono);
    source.frequence = frequence;
    source.description = signal;
    return true;
}
} // namespace hote
