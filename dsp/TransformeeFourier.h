#pragma once

#include <array>
#include <vector>

// Complex FFT of a power-of-two size, real and imaginary parts in separate arrays. The forward transform
// takes natural order and leaves the spectrum in bit-reversed order; the inverse takes that order back to
// natural order. A convolution that multiplies spectra bin by bin never needs the permutation.
// Tables are built by preparer; the transforms are const, never allocate and may run on several threads.
namespace vexalune
{
class TransformeeFourier
{
public:
    // Not concurrently with a transform. taille: a power of two, at least 4.
    void preparer (int taille);
    int taille() const noexcept { return n; }

    // X[k] = sum x[t] e^(-2 pi i k t / n), X left in bit-reversed order.
    void avant (float* re, float* im) const noexcept;
    // x[t] = sum X[k] e^(+2 pi i k t / n) from bit-reversed X, not divided by n.
    void arriere (float* re, float* im) const noexcept;

    // The same transforms pass by pass, for callers that spread one over time: passes 0 .. etapes() - 1,
    // in order, on the same arrays.
    int etapes() const noexcept { return (int) passes.size(); }
    void avantEtape (float* re, float* im, int etape) const noexcept;
    void arriereEtape (float* re, float* im, int etape) const noexcept;

    // Position of natural bin k in the bit-reversed order.
    int positionInversee (int k) const noexcept;

private:
    // Twiddles W^j, W^2j, W^3j (W = e^(-2 pi i / (4q))) of a radix-4 stage of quarter-size q, j < q.
    struct Facteurs
    {
        std::vector<float> r1, i1, r2, i2, r3, i3;
    };

    void etageAvant4 (float* re, float* im, int q) const noexcept;
    void etageArriere4 (float* re, float* im, int q) const noexcept;
    void etageAvant2 (float* re, float* im) const noexcept;
    void etageArriere2 (float* re, float* im) const noexcept;
    void dernierAvant (float* re, float* im) const noexcept;
    void premierArriere (float* re, float* im) const noexcept;

    int n = 0;
    int bits = 0;
    std::array<Facteurs, 32> facteurs; // by log2 (q)
    std::vector<float> cos2, sin2;     // e^(-2 pi i j / n), j < n/2: the radix-2 stage of an odd power
    std::vector<int> passes;
};
} // namespace vexalune
