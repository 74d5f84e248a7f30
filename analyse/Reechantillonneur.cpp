#include "analyse/Reechantillonneur.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vexalune
{
namespace
{
}

double besselI0 (double x)
{
    double somme = 1.0;
    double facteur = 1.0; // (x/2)^k / k!
    for (int k = 1; k <= 79; ++k)
    {
        facteur *= 0.5 * x / (double) k;
        const double terme = facteur * facteur;
        somme += terme;
        if (terme < 1e-14 * somme)
            break;
    }
    return somme;
}

void Reechantillonneur::concevoir (int hautVoulu, int basVoulu)
{
    haut = std::max (1, hautVoulu);
    bas = std::max (1, basVoulu);
    prises = 64;

    const int L = haut;
    const double fc = 0.5 * std::min (1.0, (double) L / (double) bas); // cycles per input sample
    const double beta = 7.85726;
    const double i0Beta = besselI0 (beta);
    const int centre = 32 * L;

    std::vector<double> prototype ((size_t) (64 * L + 1));
    for (int i = 0; i <= 64 * L; ++i)
    {
        const double t = (double) (i - centre) / (double) L;
        const double ideal = std::abs (t) < 1e-12 ? 2.0 * fc
                                                  : std::sin (2.0 * juce::MathConstants<double>::pi * fc * t)
                                                        / (juce::MathConstants<double>::pi * t);
        const double x = (double) (i - centre) / (double) centre;
        const double fenetre = std::abs (x) <= 1.0 ? besselI0 (beta * std::sqrt (1.0 - x * x)) / i0Beta : 0.0;
        prototype[(size_t) i] = ideal * fenetre;
    }

    coefficients.assign ((size_t) (L * prises), 0.0f);
    for (int p = 0; p < L; ++p)
    {
        double somme = 0.0;
        for (int m = 0; m < prises; ++m)
            somme += prototype[(size_t) (p + m * L)];
        for (int k = 0; k < prises; ++k)
            coefficients[(size_t) (p * prises + k)] = (float) (prototype[(size_t) (p + (prises - 1 - k) * L)] / somme);
    }

    historique.assign ((size_t) (2 * prises), 0.0f);
    position = 0;
    entrees = 0;
    sorties = 0;
}

void Reechantillonneur::traiter (const float* entree, int n, std::vector<float>& sortie)
{
    if (historique.size() < (size_t) (2 * prises) || coefficients.size() < (size_t) (haut * prises))
        return;

    for (int i = 0; i < n; ++i)
    {
        historique[(size_t) position] = entree[i];
        historique[(size_t) (position + prises)] = entree[i];
        const int64_t indice = entrees++;
        position = (position + 1) % prises;

        for (;;)
        {
            const int64_t produit = sorties * (int64_t) bas;
            const int64_t f = produit / haut;
            if (f + 32 > indice)
                break;
            const int phase = (int) (produit - (int64_t) haut * f);
            const float* fenetre = historique.data() + position;
            const float* c = coefficients.data() + (size_t) phase * (size_t) prises;
            // Four partial sums (in double) let the products run side by side.
            double acc[4] = { 0.0, 0.0, 0.0, 0.0 };
            for (int j = 0; j < prises; j += 4)
                for (int k = 0; k < 4; ++k)
                    acc[k] += (double) fenetre[j + k] * (double) c[j + k];
            sortie.push_back ((float) ((acc[0] + acc[1]) + (acc[2] + acc[3])));
            ++sorties;
        }
    }
}

void Reechantillonneur::reinitialiser()
{
    std::fill (historique.begin(), historique.end(), 0.0f);
    position = 0;
    entrees = 0;
    sorties = 0;
}
} // namespace vexalune
