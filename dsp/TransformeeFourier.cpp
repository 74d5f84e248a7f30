/*
 * In-place complex FFT on split real and imaginary arrays. preparer builds, once per size, the
 * twiddle tables of every radix-4 stage and of the radix-2 stage, and the list of passes. avant
 * runs that list in order and leaves the spectrum bit-reversed. arriere runs the same list
 * backwards with conjugated twiddles and returns natural order scaled by n. The passes are also
 * reachable one at a time, so a caller can spread one transform over several calls.
 */
#include "dsp/TransformeeFourier.h"

#include "dsp/Vecteur4.h"

#include <cmath>
#include <cstddef>

namespace vexalune
{
using namespace simd;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Smallest b with 2^b ≥ v, which is the exact log2 for the power-of-two q it receives: 16 gives 4.
int log2Entier (int v) noexcept
{
    int b = 0;
    while ((1 << b) < v)
        ++b;
    return b;
}
} // namespace

void TransformeeFourier::preparer (int taille)
{
    n = taille;
    bits = 0;
    while ((1 << bits) < n)
        ++bits;

    // Clearing every slot first leaves the tables of a previous, larger size empty instead of
    // stale.
    for (auto& f : facteurs)
        f = {};
    // Radix-4 stages of quarter-size q = n/4, n/16, ... down to 4 (or 8 when a radix-2 stage comes first).
    for (int q = (bits % 2 == 0 ? n : n / 2) / 4, b = bits - (bits % 2) - 2; q >= 4; q /= 4, b -= 2)
    {
        auto& f = facteurs[(size_t) b];
        for (auto* v : { &f.r1, &f.i1, &f.r2, &f.i2, &f.r3, &f.i3 })
            v->assign ((size_t) q, 0.0f);
        for (int j = 0; j < q; ++j)
        {
            const double a = -2.0 * pi * (double) j / (4.0 * (double) q);
            f.r1[(size_t) j] = (float) std::cos (a);
            f.i1[(size_t) j] = (float) std::sin (a);
            f.r2[(size_t) j] = (float) std::cos (2.0 * a);
            f.i2[(size_t) j] = (float) std::sin (2.0 * a);
            f.r3[(size_t) j] = (float) std::cos (3.0 * a);
            f.i3[(size_t) j] = (float) std::sin (3.0 * a);
        }
    }
    // Forward order: 0 for the radix-2 stage, q for a radix-4 stage, 1 for the last pass.
    passes.clear();
    // Odd log2 n needs one radix-2 pass ahead of the radix-4 ones. For n = 32 the passes are {0,
    // 4, 1}, consuming 1 + 2 + 2 = 5 bits. For n = 8 they are {0, 1}, and for n = 4 only {1}.
    if (bits % 2 == 1 && n > 4)
        passes.push_back (0);
    for (int q = (bits % 2 == 0 ? n : n / 2) / 4; q >= 4; q /= 4)
        passes.push_back (q);
    passes.push_back (1);

    // Twiddles of the radix-2 stage, e^(−2πij/n) for j < n/2, applied to the lower half's
    // differences.
    cos2.assign ((size_t) (n / 2), 1.0f);
    sin2.assign ((size_t) (n / 2), 0.0f);
    for (int j = 0; j < n / 2; ++j)
    {
        cos2[(size_t) j] = (float) std::cos (-2.0 * pi * (double) j / (double) n);
        sin2[(size_t) j] = (float) std::sin (-2.0 * pi * (double) j / (double) n);
    }
}

int TransformeeFourier::positionInversee (int k) const noexcept
{
    // Reverses the lowest bits bits of k: with bits = 3, k = 1 (001) gives 4 (100) and k = 6 (110)
    // gives 3 (011).
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((k >> b) & 1) << (bits - 1 - b);
    return r;
}

// Decimation in frequency: a radix-2 stage when log2 n is odd, radix-4 stages, then the last two bits as a
// twiddle-free radix-4 pass. The inverse runs the same passes in reverse order with conjugate twiddles.
void TransformeeFourier::avant (float* re, float* im) const noexcept
{
    for (int e = 0; e < etapes(); ++e)
        avantEtape (re, im, e);
}

void TransformeeFourier::arriere (float* re, float* im) const noexcept
{
    for (int e = 0; e < etapes(); ++e)
        arriereEtape (re, im, e);
}

void TransformeeFourier::avantEtape (float* re, float* im, int e) const noexcept
{
    const int q = passes[(size_t) e];
    if (q == 0)
        etageAvant2 (re, im);
    else if (q == 1)
        dernierAvant (re, im);
    else
        etageAvant4 (re, im, q);
}

void TransformeeFourier::arriereEtape (float* re, float* im, int e) const noexcept
{
    // The inverse reads the pass list from its end, so inverse step e undoes forward step etapes()
    // − 1 − e.
    const int q = passes[passes.size() - 1 - (size_t) e];
    if (q == 0)
        etageArriere2 (re, im);
    else if (q == 1)
        premierArriere (re, im);
    else
        etageArriere4 (re, im, q);
}

void TransformeeFourier::dernierAvant (float* re, float* im) const noexcept
{
    // A 4-point DFT on each run of four. It writes X0, X2, X1, X3 at b..b+3, completing the
    // bit-reversed order for the last two bits.
    for (int b = 0; b < n; b += 4)
    {
        const float r0 = re[b], r1 = re[b + 1], r2 = re[b + 2], r3 = re[b + 3];
        const float i0 = im[b], i1 = im[b + 1], i2 = im[b + 2], i3 = im[b + 3];
        const float sr0 = r0 + r2, si0 = i0 + i2, sr1 = r1 + r3, si1 = i1 + i3;
        const float dr0 = r0 - r2, di0 = i0 - i2;
        const float dr1 = i1 - i3, di1 = r3 - r1; // (x1 - x3) * -i
        re[b] = sr0 + sr1;
        im[b] = si0 + si1;
        re[b + 1] = sr0 - sr1;
        im[b + 1] = si0 - si1;
        re[b + 2] = dr0 + dr1;
        im[b + 2] = di0 + di1;
        re[b + 3] = dr0 - dr1;
        im[b + 3] = di0 - di1;
    }
}

// Reads each run of four as Y0, Y2, Y1, Y3 and writes the unnormalised inverse 4-point DFT back in
// natural order. Slot b gets Y0 + Y1 + Y2 + Y3, and slot b+1 gets (Y0 − Y2) + i(Y1 − Y3).
void TransformeeFourier::premierArriere (float* re, float* im) const noexcept
{
    for (int b = 0; b < n; b += 4)
    {
        const float r0 = re[b], r1 = re[b + 1], r2 = re[b + 2], r3 = re[b + 3];
        const float i0 = im[b], i1 = im[b + 1], i2 = im[b + 2], i3 = im[b + 3];
        const float ar = r0 + r1, ai = i0 + i1, br = r0 - r1, bi = i0 - i1;
        const float cr = r2 + r3, ci = i2 + i3;
        const float dr = i3 - i2, di = r2 - r3; // (x2 - x3) * +i
        re[b] = ar + cr;
        im[b] = ai + ci;
        re[b + 2] = ar - cr;
        im[b + 2] = ai - ci;
        re[b + 1] = br + dr;
        im[b + 1] = bi + di;
        re[b + 3] = br - dr;
        im[b + 3] = bi - di;
    }
}

// Blocks of 4q: x0..x3 at j, j+q, j+2q, j+3q become
// (x0+x2)+(x1+x3), ((x0+x2)-(x1+x3)) W^2j, ((x0-x2)-i(x1-x3)) W^j, ((x0-x2)+i(x1-x3)) W^3j.
// q is a multiple of 4 in every radix-4 stage, so the SSE path needs no remainder.
void TransformeeFourier::etageAvant4 (float* re, float* im, int q) const noexcept
{
    const auto& f = facteurs[(size_t) log2Entier (q)];
    for (int b = 0; b < n; b += 4 * q)
    {
        float* r0 = re + b;
        float* r1 = r0 + q;
        float* r2 = r1 + q;
        float* r3 = r2 + q;
        float* i0 = im + b;
        float* i1 = i0 + q;
        float* i2 = i1 + q;
        float* i3 = i2 + q;
        for (int j = 0; j < q; j += 4)
        {
            const V x0r = charger (r0 + j), x0i = charger (i0 + j), x1r = charger (r1 + j), x1i = charger (i1 + j);
            const V x2r = charger (r2 + j), x2i = charger (i2 + j), x3r = charger (r3 + j), x3i = charger (i3 + j);
            const V ar = plus (x0r, x2r), ai = plus (x0i, x2i), br = moins (x0r, x2r), bi = moins (x0i, x2i);
            const V cr = plus (x1r, x3r), ci = plus (x1i, x3i), dr = moins (x1r, x3r), di = moins (x1i, x3i);
            ranger (r0 + j, plus (ar, cr));
            ranger (i0 + j, plus (ai, ci));
            multiplier (moins (ar, cr), moins (ai, ci), charger (f.r2.data() + j), charger (f.i2.data() + j), r1 + j,
                        i1 + j);
            // −i·(dr + i·di) = di − i·dr, hence br + di and bi − dr for (x0 − x2) − i(x1 − x3).
            multiplier (plus (br, di), moins (bi, dr), charger (f.r1.data() + j), charger (f.i1.data() + j), r2 + j,
                        i2 + j);
            multiplier (moins (br, di), plus (bi, dr), charger (f.r3.data() + j), charger (f.i3.data() + j), r3 + j,
                        i3 + j);
        }
    }
}

void TransformeeFourier::etageArriere4 (float* re, float* im, int q) const noexcept
{
    const auto& f = facteurs[(size_t) log2Entier (q)];
    for (int b = 0; b < n; b += 4 * q)
    {
        float* r0 = re + b;
        float* r1 = r0 + q;
        float* r2 = r1 + q;
        float* r3 = r2 + q;
        float* i0 = im + b;
        float* i1 = i0 + q;
        float* i2 = i1 + q;
        float* i3 = i2 + q;
        for (int j = 0; j < q; j += 4)
        {
            // Conjugate twiddles: z1 W^-2j, z2 W^-j, z3 W^-3j.
            V ar, ai, br, bi, cr, ci;
            // Since every twiddle has unit magnitude, a conjugate product undoes it. a, b and c
            // become (x0+x2) − (x1+x3), (x0−x2) − i(x1−x3) and (x0−x2) + i(x1−x3) of the forward
            // stage.
            multiplierConjugue (charger (r1 + j), charger (i1 + j), charger (f.r2.data() + j),
                                charger (f.i2.data() + j), ar, ai);
            multiplierConjugue (charger (r2 + j), charger (i2 + j), charger (f.r1.data() + j),
                                charger (f.i1.data() + j), br, bi);
            multiplierConjugue (charger (r3 + j), charger (i3 + j), charger (f.r3.data() + j),
                                charger (f.i3.data() + j), cr, ci);
            const V z0r = charger (r0 + j), z0i = charger (i0 + j);
            // y0 = 2(x0+x2) and y1 = 2(x1+x3). s = 2(x0−x2) and t = 2(x1−x3), so each slot below
            // receives 4 times its forward input. Together with the radix-2 stage's factor 2, this
            // gives the overall factor n.
            const V y0r = plus (z0r, ar), y0i = plus (z0i, ai), y1r = moins (z0r, ar), y1i = moins (z0i, ai);
            const V sr = plus (br, cr), si = plus (bi, ci);
            const V tr = moins (ci, bi), ti = moins (br, cr); // (b - c) * i
            ranger (r0 + j, plus (y0r, sr));
            ranger (i0 + j, plus (y0i, si));
            ranger (r2 + j, moins (y0r, sr));
            ranger (i2 + j, moins (y0i, si));
            ranger (r1 + j, plus (y1r, tr));
            ranger (i1 + j, plus (y1i, ti));
            ranger (r3 + j, moins (y1r, tr));
            ranger (i3 + j, moins (y1i, ti));
        }
    }
}

void TransformeeFourier::etageAvant2 (float* re, float* im) const noexcept
{
    // This stage only runs for odd log2 n with n ≥ 8, so h is a multiple of 4 and the four-wide
    // loop has no remainder.
    const int h = n / 2;
    for (int j = 0; j < h; j += 4)
    {
        const V xr = charger (re + j), xi = charger (im + j), yr = charger (re + h + j), yi = charger (im + h + j);
        ranger (re + j, plus (xr, yr));
        ranger (im + j, plus (xi, yi));
        multiplier (moins (xr, yr), moins (xi, yi), charger (cos2.data() + j), charger (sin2.data() + j), re + h + j,
                    im + h + j);
    }
}

void TransformeeFourier::etageArriere2 (float* re, float* im) const noexcept
{
    const int h = n / 2;
    for (int j = 0; j < h; j += 4)
    {
        // Undoing W^j leaves x − y, so the top becomes 2x and the bottom 2y.
        V yr, yi;
        multiplierConjugue (charger (re + h + j), charger (im + h + j), charger (cos2.data() + j),
                            charger (sin2.data() + j), yr, yi);
        const V xr = charger (re + j), xi = charger (im + j);
        ranger (re + j, plus (xr, yr));
        ranger (im + j, plus (xi, yi));
        ranger (re + h + j, moins (xr, yr));
        ranger (im + h + j, moins (xi, yi));
    }
}
} // namespace vexalune
