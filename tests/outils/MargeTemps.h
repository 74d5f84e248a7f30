#pragma once

// Upper time bounds in tests stretch by this factor in sanitizer builds, which run several times slower
// (more on a busy machine). A stretched bound still catches what hangs or never arrives.
namespace essai
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double margeTemps = 4.0;
#else
constexpr double margeTemps = 1.0;
#endif
} // namespace essai
