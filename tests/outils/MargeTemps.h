#pragma once

// Time bounds in tests only catch what hangs or runs away: a figure of speed belongs in a benchmark or in
// the host tool's report, where it is compared, not asserted.
namespace essai
{
// Sanitizer builds run several times slower (more on a busy machine).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double margeTemps = 4.0;
#else
constexpr double margeTemps = 1.0;
#endif

// The bound for something that takes about attenduMs on a quiet machine: tenfold and a second more for a
// machine whose every core is busy with other work, times margeTemps for a sanitizer build.
constexpr double limiteVivacite (double attenduMs)
{
    return (10.0 * attenduMs + 1000.0) * margeTemps;
}
} // namespace essai
