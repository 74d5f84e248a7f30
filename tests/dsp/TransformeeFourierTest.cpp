/*
 * Tests TransformeeFourier, an in-place complex FFT on split real and imaginary arrays. The
 * forward transform leaves its bins in bit-reversed order; positionInversee maps a natural bin
 * index to its stored position. The inverse transform takes that order back to a natural-order
 * signal scaled by n. preparer(n) must run before either transform.
 */
#include "dsp/TransformeeFourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using vexalune::TransformeeFourier;

namespace
{
struct Signal
{
    std::vector<float> re, im;
};

// The values are uniform in [−1, 1) from a seeded generator, so each run sees the same signal.
Signal aleatoire (int n, unsigned graine)
{
    std::mt19937 alea (graine);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    Signal s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        s.re[(size_t) i] = u (alea);
        s.im[(size_t) i] = u (alea);
    }
    return s;
}
} // namespace

// Against the textbook DFT evaluated in double precision, bin by bin through the bit-reversed order.
TEST (TransformeeFourier, avantEgaleLaTfdDirecte)
{
    for (int n : { 4, 8, 16, 64, 512 })
    {
        TransformeeFourier t;
        t.preparer (n);
        // The size doubles as the seed, so each size gets its own repeatable signal.
        const auto x = aleatoire (n, (unsigned) n);
        auto y = x;
        t.avant (y.re.data(), y.im.data());
        double pire = 0.0;
        for (int k = 0; k < n; ++k)
        {
            std::complex<double> somme;
            for (int i = 0; i < n; ++i)
                somme += std::complex<double> (x.re[(size_t) i], x.im[(size_t) i])
                         * std::polar (1.0, -2.0 * 3.14159265358979323846 * k * i / n);
            // Bin k of the direct DFT is compared with the stored value at its bit-reversed
            // position.
            const auto p = (size_t) t.positionInversee (k);
            pire = std::max (pire, std::abs (somme - std::complex<double> (y.re[p], y.im[p])));
        }
        // The tolerance grows with √n: for n = 512 it is about 2e-5 × 22.6 ≈ 4.5e-4.
        EXPECT_LT (pire, 2e-5 * std::sqrt ((double) n)) << n;
    }
}

// The inverse brings the bit-reversed spectrum back to n times the signal, up to the largest size in use.
TEST (TransformeeFourier, arriereRameneLeSignal)
{
    for (int n : { 4, 32, 1024, 16384, 131072 })
    {
        TransformeeFourier t;
        t.preparer (n);
        const auto x = aleatoire (n, 7u);
        auto y = x;
        t.avant (y.re.data(), y.im.data());
        t.arriere (y.re.data(), y.im.data());
        double pire = 0.0;
        for (int i = 0; i < n; ++i)
            pire = std::max ({ pire, (double) std::abs (y.re[(size_t) i] / (float) n - x.re[(size_t) i]),
                               (double) std::abs (y.im[(size_t) i] / (float) n - x.im[(size_t) i]) });
        EXPECT_LT (pire, 1e-5) << n;
    }
}
