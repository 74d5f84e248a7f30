// The engine's rendered impulse against the response model and against the cookbook filters.
#include "dsp/Egaliseur.h"
#include "dsp/ReponseEQ.h"
#include "tests/dsp/ReferenceManuel.h"

#include <juce_core/juce_core.h>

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
        const auto w = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / (double) len);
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

// How the engine is driven while it renders the impulse.
enum class Chemin
{
    fixe,      // settled stages only
    dynamique, // a dynamic bell at 0 dB keeps every stage on the per-sample coefficient path
    glissement // every stage glides towards the settings by a hair while the impulse goes through
};

vexalune::ReglagesEQ effleure (vexalune::ReglagesEQ r)
{
    auto gain = [] (float& g)
    {
        if (g != 0.0f)
            g += g > 0.0f ? -0.001f : 0.001f;
    };
    auto freq = [] (float& f) { f *= 1.0f - 1.0e-5f; };
    freq (r.coupeBas);
    r.coupeHaut *= 1.0f + 1.0e-5f; // 1000 Hz is its lowest value
    freq (r.graveFreq);
    freq (r.aiguFreq);
    gain (r.graveGain);
    gain (r.aiguGain);
    for (auto& c : r.cloches)
    {
        freq (c.freq);
        gain (c.gain);
    }
    return r;
}

// Impulse through a freshly prepared engine (its first block starts at the targets), in host-sized blocks.
std::vector<std::complex<double>> spectreImpulsion (const vexalune::ReglagesEQ& r, double fs, size_t longueur,
                                                    Chemin chemin = Chemin::fixe, int canaux = 2)
{
    Egaliseur eq (false);
    eq.preparer (fs, 512, canaux);
    std::vector<float> g (longueur, 0.0f), d (longueur, 0.0f);
    if (chemin == Chemin::glissement)
    {
        float* amorce[2] = { g.data(), d.data() };
        eq.traiter (amorce, canaux, 1, effleure (r));
    }
    g[0] = d[0] = 1.0f;
    for (size_t debut = 0; debut < longueur; debut += 512)
    {
        float* p[2] = { g.data() + debut, d.data() + debut };
        eq.traiter (p, canaux, 512, r);
        if (chemin == Chemin::glissement && debut == 0)
        {
            bool glisse = false;
            for (const auto& e : eq.etages)
                glisse = glisse || e.enLissage;
            EXPECT_TRUE (glisse);
        }
        if (chemin == Chemin::dynamique)
        {
            EXPECT_TRUE (eq.detecteurs[0].actif || eq.detecteurs[1].actif || eq.detecteurs[2].actif);
        }
    }
    if (canaux == 2)
    {
        EXPECT_EQ (g, d);
    }
    std::vector<std::complex<double>> x (g.begin(), g.end());
    fft (x);
    return x;
}

struct Ecarts
{
    double modele = 0.0, reference = 0.0;
};

Ecarts comparer (const std::vector<std::complex<double>>& spectre, const vexalune::ReglagesEQ& r, double fs)
{
    const size_t longueur = spectre.size();
    ReponseEQ modele;
    modele.concevoir (r, fs);
    const auto filtres = essai::filtresReference (r, fs);
    Ecarts e;
    int points = 0;
    size_t dernier = 0;
    for (double f = 20.0; f <= 20000.0; f *= 1.002)
    {
        const auto k = (size_t) std::lround (f * (double) longueur / fs);
        if (k == dernier)
            continue;
        dernier = k;
        const double fk = (double) k * fs / (double) longueur;
        const double ref = essai::reponseReferenceDb (filtres, r.volume, fk, fs);
        if (ref <= -60.0)
            continue;
        const double rendu = 20.0 * std::log10 (std::abs (spectre[k]));
        e.modele = std::max (e.modele, std::abs (rendu - modele.gainDb (fk)));
        e.reference = std::max (e.reference, std::abs (rendu - ref));
        ++points;
    }
    EXPECT_GT (points, 100);
    return e;
}
} // namespace

// 2^18 samples hold the slowest decay in the table (a +15 dB, Q 8 bell at 30 Hz) far below the tolerance.
TEST (EgaliseurReponse, impulsionEgaleModeleEtFormulesDeReference)
{
    constexpr size_t longueur = 1u << 18;
    Ecarts pire;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& cas : essai::casExtremes())
        {
            const auto e = comparer (spectreImpulsion (cas.reglages, fs, longueur), cas.reglages, fs);
            EXPECT_LT (e.modele, 0.01) << cas.nom << " at " << fs;
            EXPECT_LT (e.reference, 0.01) << cas.nom << " at " << fs;
            pire.modele = std::max (pire.modele, e.modele);
            pire.reference = std::max (pire.reference, e.reference);
        }
    std::printf ("largest deviation: %.3g dB from the model, %.3g dB from the cookbook\n", pire.modele, pire.reference);
}

// The same filters when the stages run on per-sample coefficients: next to a running detector, and while
// gliding by a hair (0.001 dB, 1e-5 in frequency) towards the settings, in stereo and in mono.
TEST (EgaliseurReponse, cheminParEchantillonDonneLaMemeReponse)
{
    constexpr size_t longueur = 1u << 18;
    const double fs = 48000.0;
    for (const auto& cas : essai::casExtremes())
    {
        for (int canaux : { 2, 1 })
        {
            auto r = cas.reglages;
            const auto e = comparer (spectreImpulsion (r, fs, longueur, Chemin::glissement, canaux), r, fs);
            EXPECT_LT (e.reference, 0.01) << cas.nom << " gliding, " << canaux << " channel(s)";

            for (auto& c : r.cloches)
                if (c.gain == 0.0f)
                {
                    c.dynamique = true;
                    const auto d = comparer (spectreImpulsion (r, fs, longueur, Chemin::dynamique, canaux), r, fs);
                    EXPECT_LT (d.reference, 0.01) << cas.nom << " beside a detector, " << canaux << " channel(s)";
                    break;
                }
        }
    }
}
