#pragma once

#include <array>
#include <limits>

namespace vexalune
{
// Measurement record; every reader tests the validity flags.
struct BilanMesure
{
    bool valide = false;
    double secondes = 0.0;
    double lufs = -std::numeric_limits<double>::infinity();
    double creteDb = -std::numeric_limits<double>::infinity();
    bool bandesValides = false;
    std::array<double, 6> bandes {};
};
} // namespace vexalune
