/*
 * Probes the processor once for AVX and keeps the answer; builds without an AVX variant answer
 * false.
 */
#include "dsp/Avx.h"

namespace vexalune
{
bool avxDisponible() noexcept
{
#if VEXALUNE_AVX
    static const bool present = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();
    return present;
#else
    return false;
#endif
}
} // namespace vexalune
