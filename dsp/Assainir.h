#pragma once

#include <cmath>

namespace vexalune
{
// Below this in magnitude a filter state counts as silence.
constexpr double plancherEtat = 1.0e-30;

// A blown-up state pair restarts from silence; a vanishing one is flushed.
inline void assainir (double& a, double& b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b) || (std::abs (a) < plancherEtat && std::abs (b) < plancherEtat))
        a = b = 0.0;
}
} // namespace vexalune
