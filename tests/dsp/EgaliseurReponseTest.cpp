// The engine's rendered impulse against the response model and against the cookbook filters.
#include "dsp/Egaliseur.h"
#include "dsp/ReponseEQ.h"
#include "tests/dsp/ReferenceManuel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using vexalune::Egaliseur;
using vexalune::ReponseEQ;

namespace
{
// In-place radix-2 FFT in double precision.
void fft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto w = std::polar (1.0, -2.0 * essai::pi / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk (1.0);
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto u = x[i + k], v = x[i + k + len / 2] * wk;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

// Impulse through a freshly prepared engine (its first block starts at the targets), in host-sized blocks.
std::vector<std::complex<double>> spectreImpulsion (const vexalune::ReglagesEQ& r, double fs, size_t longueur)
{
    Egaliseur eq (false);
    eq.preparer (fs, 512, 2);
    std::vector<float> g (longueur, 0.0f), d (longueur, 0.0f);
    g[0] = d[0] = 1.0f;
    for (size_t debut = 0; debut < longueur; debut += 512)
    {
        float* canaux[2] = { g.data() + debut, d.data() + debut };
        eq.traiter (canaux, 2, 512, r);
    }
    EXPECT_EQ (g, d);
    std::vector<std::complex<double>> x (g.begin(), g.end());
    fft (x);
    return x;
}
} // namespace

// 2^18 samples hold the slowest decay in the table (a +15 dB, Q 8 bell at 30 Hz) far below the tolerance.
TEST (EgaliseurReponse, impulsionEgaleModeleEtFormulesDeReference)
{
    constexpr size_t longueur = 1u << 18;
    double pireModele = 0.0, pireReference = 0.0;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& cas : essai::casExtremes())
        {
            const auto spectre = spectreImpulsion (cas.reglages, fs, longueur);
            ReponseEQ modele;
            modele.concevoir (cas.reglages, fs);
            const auto filtres = essai::filtresReference (cas.reglages, fs);

            double ecartModele = 0.0, ecartReference = 0.0;
            int points = 0;
            size_t dernier = 0;
            for (double f = 20.0; f <= 20000.0; f *= 1.002)
            {
                const auto k = (size_t) std::lround (f * (double) longueur / fs);
                if (k == dernier)
                    continue;
                dernier = k;
                const double fk = (double) k * fs / (double) longueur;
                const double ref = essai::reponseReferenceDb (filtres, cas.reglages.volume, fk, fs);
                if (ref <= -60.0)
                    continue;
                const double rendu = 20.0 * std::log10 (std::abs (spectre[k]));
                ecartModele = std::max (ecartModele, std::abs (rendu - modele.gainDb (fk)));
                ecartReference = std::max (ecartReference, std::abs (rendu - ref));
                ++points;
            }
            EXPECT_GT (points, 100) << cas.nom;
            EXPECT_LT (ecartModele, 0.01) << cas.nom << " at " << fs;
            EXPECT_LT (ecartReference, 0.01) << cas.nom << " at " << fs;
            pireModele = std::max (pireModele, ecartModele);
            pireReference = std::max (pireReference, ecartReference);
        }
    }
    RecordProperty ("ecartModeleDb", std::to_string (pireModele));
    RecordProperty ("ecartReferenceDb", std::to_string (pireReference));
    std::printf ("largest deviation: %.3g dB from the model, %.3g dB from the cookbook\n", pireModele, pireReference);
}
