/*
 * Thin four-float vector operations used by the FFT. SSE intrinsics are used when the compiler
 * targets SSE2 or x64, and a plain four-element struct with the same functions is used otherwise.
 * The complex multiply helpers at the end are built only on these primitives, so they serve both
 * paths.
 */
#pragma once

// Four floats at a time: SSE where the target has it (every x86-64), plain arrays elsewhere.
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace vexalune::simd
{
#if defined(__SSE2__) || defined(_M_X64)
using V = __m128;
inline V charger (const float* p) noexcept
{
    // Unaligned loads and stores let callers pass any offset into a std::vector, such as r1 + j.
    return _mm_loadu_ps (p);
}
inline void ranger (float* p, V v) noexcept
{
    _mm_storeu_ps (p, v);
}
inline V plus (V a, V b) noexcept
{
    return _mm_add_ps (a, b);
}
inline V moins (V a, V b) noexcept
{
    return _mm_sub_ps (a, b);
}
inline V fois (V a, V b) noexcept
{
    return _mm_mul_ps (a, b);
}
inline V repeter (float x) noexcept
{
    return _mm_set1_ps (x);
}
inline V zero() noexcept
{
    return _mm_setzero_ps();
}
inline float somme (V v) noexcept
{
    // _mm_store_ps needs a 16-byte-aligned target, hence the aligned local array.
    alignas (16) float t[4];
    _mm_store_ps (t, v);
    // Summed pairwise in the same order as the scalar path, so both paths round alike.
    return (t[0] + t[1]) + (t[2] + t[3]);
}
#else
struct V
{
    float v[4];
};
inline V charger (const float* p) noexcept
{
    return { { p[0], p[1], p[2], p[3] } };
}
inline void ranger (float* p, V v) noexcept
{
    for (int k = 0; k < 4; ++k)
        p[k] = v.v[k];
}
inline V plus (V a, V b) noexcept
{
    return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } };
}
inline V moins (V a, V b) noexcept
{
    return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } };
}
inline V fois (V a, V b) noexcept
{
    return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } };
}
inline V repeter (float x) noexcept
{
    return { { x, x, x, x } };
}
inline V zero() noexcept
{
    return repeter (0.0f);
}
inline float somme (V v) noexcept
{
    return (v.v[0] + v.v[1]) + (v.v[2] + v.v[3]);
}
#endif

// (xr + i xi)(wr + i wi) stored at pr, pim.
inline void multiplier (V xr, V xi, V wr, V wi, float* pr, float* pim) noexcept
{
    // Real part xr·wr − xi·wi, imaginary part xr·wi + xi·wr, written straight to memory.
    ranger (pr, moins (fois (xr, wr), fois (xi, wi)));
    ranger (pim, plus (fois (xr, wi), fois (xi, wr)));
}

// (xr + i xi)(wr - i wi).
inline void multiplierConjugue (V xr, V xi, V wr, V wi, V& yr, V& yi) noexcept
{
    // Returned in registers rather than stored, because the inverse FFT stages combine these
    // products further before storing.
    yr = plus (fois (xr, wr), fois (xi, wi));
    yi = moins (fois (xi, wr), fois (xr, wi));
}
} // namespace vexalune::simd
