/*
 * Resamples by a rational ratio haut/bas through a polyphase filter. concevoir windows an ideal
 * low-pass with a Kaiser window and splits it into haut phases of 64 taps. It must run before
 * traiter, which otherwise returns without output. traiter copies input in pieces of up to 1024
 * samples behind a 64-sample history. It records where each due output's window starts and which
 * phase it uses, then passes batches of up to 256 to calculerSorties. calculerSorties picks the
 * AVX or the scalar dot products at run time.
 */
#include "analyse/Reechantillonneur.h"

#include "dsp/Avx.h"

#include <juce_core/juce_core.h>

#if VEXALUNE_AVX
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vexalune
{
namespace
{
// Inputs taken at a time, and outputs worked out together at most.
constexpr int tailleMorceau = 1024;
constexpr int enAttenteMax = 256;

// Windows of the history and the phases' kernels, for a batch of outputs.
struct Fenetres
{
    const double* historique;
    const double* coefficients;
    int prises;
    const int32_t* debuts;
    const int32_t* phases;
    int nombre;

    const double* fenetre (int p) const { return historique + debuts[p]; }
    const double* noyau (int p) const { return coefficients + (size_t) phases[p] * (size_t) prises; }
};

// Each output as four partial sums (in double) over every fourth product, joined in pairs.
void produits (const Fenetres& f, float* resultats)
{
    for (int p = 0; p < f.nombre; ++p)
    {
        const double* x = f.fenetre (p);
        const double* c = f.noyau (p);
        double acc[4] = { 0.0, 0.0, 0.0, 0.0 };
        // prises is 64, a multiple of four, so the stride-4 loop needs no tail.
        for (int j = 0; j < f.prises; j += 4)
            for (int k = 0; k < 4; ++k)
                acc[k] += x[j + k] * c[j + k];
        resultats[p] = (float) ((acc[0] + acc[1]) + (acc[2] + acc[3]));
    }
}

#if VEXALUNE_AVX
// The same sums with the four in one AVX register, lane k holding sum k, four outputs at a time so that four
// chains of additions run side by side.
CIBLE_AVX float joindre (__m256d acc)
{
    double a[4];
    _mm256_storeu_pd (a, acc);
    return (float) ((a[0] + a[1]) + (a[2] + a[3]));
}

CIBLE_AVX void produitsAvx (const Fenetres& f, float* resultats)
{
    int p = 0;
    // Four outputs per pass; the loop after this one handles the zero to three that are left.
    for (; p + 3 < f.nombre; p += 4)
    {
        const double* x[4] = { f.fenetre (p), f.fenetre (p + 1), f.fenetre (p + 2), f.fenetre (p + 3) };
        const double* c[4] = { f.noyau (p), f.noyau (p + 1), f.noyau (p + 2), f.noyau (p + 3) };
        __m256d a[4] = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
        for (int j = 0; j < f.prises; j += 4)
            for (int q = 0; q < 4; ++q)
                a[q] = _mm256_add_pd (a[q], _mm256_mul_pd (_mm256_loadu_pd (x[q] + j), _mm256_loadu_pd (c[q] + j)));
        for (int q = 0; q < 4; ++q)
            resultats[p + q] = joindre (a[q]);
    }
    for (; p < f.nombre; ++p)
    {
        const double *x0 = f.fenetre (p), *c0 = f.noyau (p);
        __m256d a0 = _mm256_setzero_pd();
        for (int j = 0; j < f.prises; j += 4)
            a0 = _mm256_add_pd (a0, _mm256_mul_pd (_mm256_loadu_pd (x0 + j), _mm256_loadu_pd (c0 + j)));
        resultats[p] = joindre (a0);
    }
}
#endif
} // namespace

double besselI0 (double x)
{
    double somme = 1.0;
    double facteur = 1.0; // (x/2)^k / k!
    // The series stops after 79 terms, or earlier once a term adds less than 1e-14 of the running
    // sum.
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
    // When downsampling, the cutoff falls to half the output rate. Example: haut 147, bas 160
    // gives fc = 0.5 · 147/160 ≈ 0.459; upsampling keeps 0.5.
    const double fc = 0.5 * std::min (1.0, (double) L / (double) bas); // cycles per input sample
    const double beta = 7.85726;
    const double i0Beta = besselI0 (beta);
    // The prototype has 64·L + 1 points, symmetric about centre; t is its time in input samples.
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

    coefficients.assign ((size_t) (L * prises), 0.0);
    for (int p = 0; p < L; ++p)
    {
        // Each phase is divided by its own tap sum, so a constant input comes out unchanged
        // whatever the phase.
        double somme = 0.0;
        for (int m = 0; m < prises; ++m)
            somme += prototype[(size_t) (p + m * L)];
        // Taps are stored reversed, oldest input first, to match the window order in historique.
        // Each tap is rounded through float.
        for (int k = 0; k < prises; ++k)
            coefficients[(size_t) (p * prises + k)] =
                (double) (float) (prototype[(size_t) (p + (prises - 1 - k) * L)] / somme);
    }

    historique.assign ((size_t) (prises + tailleMorceau), 0.0);
    entrees = 0;
    sorties = 0;
    premiereEntree = 0;
    phase = 0;
}

void Reechantillonneur::traiter (const float* entree, int n, std::vector<float>& sortie)
{
    if (historique.size() < (size_t) (prises + tailleMorceau) || coefficients.size() < (size_t) (haut * prises))
        return;

    // Quotient and remainder let the window start and phase advance by bas/haut without a division
    // per output.
    const int32_t quotient = bas / haut, reste = bas % haut;
    double* const h = historique.data();
    int32_t debuts[enAttenteMax], phases[enAttenteMax];
    for (int debut = 0; debut < n; debut += tailleMorceau)
    {
        const int m = std::min (tailleMorceau, n - debut);
        for (int q = 0; q < m; ++q)
            h[prises + q] = (double) entree[debut + q];

        // Which outputs fall due, and where; worked out together once enough wait or the piece ends.
        int attente = 0;
        for (int q = 0; q < m; ++q)
        {
            const int64_t indice = entrees++;
            // The first output falls due at input 32. Its window h[q+1..q+64] holds inputs
            // -31..32, the negative ones being the zeroed history. When upsampling, several
            // outputs can fall due on the same input; they share the window and differ in phase.
            while (premiereEntree + 32 <= indice)
            {
                debuts[attente] = q + 1;
                phases[attente] = phase;
                // A full batch is flushed at once, because debuts and phases hold only
                // enAttenteMax entries.
                if (++attente == enAttenteMax)
                {
                    calculerSorties (debuts, phases, attente, sortie);
                    attente = 0;
                }
                ++sorties;
                premiereEntree += quotient;
                phase += reste;
                if (phase >= haut)
                {
                    phase -= haut;
                    ++premiereEntree;
                }
            }
        }
        calculerSorties (debuts, phases, attente, sortie);
        // Keeps the piece's last 64 inputs as the history for the next piece.
        std::copy (h + m, h + m + prises, h);
    }
}

void Reechantillonneur::calculerSorties (const int32_t* debuts, const int32_t* phases, int nombre,
                                         std::vector<float>& sortie) const
{
    float resultats[enAttenteMax];
    const Fenetres f { historique.data(), coefficients.data(), prises, debuts, phases, nombre };
#if VEXALUNE_AVX
    if (avxDisponible())
        produitsAvx (f, resultats);
    else
#endif
        produits (f, resultats);
    sortie.insert (sortie.end(), resultats, resultats + nombre);
}

// Clears the history and counters but keeps the designed coefficients, so no new concevoir call is
// needed.
void Reechantillonneur::reinitialiser()
{
    std::fill (historique.begin(), historique.end(), 0.0);
    entrees = 0;
    sorties = 0;
    premiereEntree = 0;
    phase = 0;
}
} // namespace vexalune
