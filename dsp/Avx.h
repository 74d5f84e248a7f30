#pragma once

// Loops built twice, for the SSE2 encoding and, through CIBLE_AVX, for the AVX one, chosen at run time. The
// AVX build uses no fused multiply-add, so both give the same results bit for bit.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VEXALUNE_AVX 1
#define CIBLE_AVX __attribute__ ((target ("avx")))
#define TOUJOURS_EN_LIGNE inline __attribute__ ((always_inline))
#else
#define TOUJOURS_EN_LIGNE inline
#endif

namespace vexalune
{
// The processor and the system run AVX; false where the build has no AVX variant.
bool avxDisponible() noexcept;
} // namespace vexalune
