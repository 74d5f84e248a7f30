#pragma once

#include <cstdint>
#include <cstring>

namespace vexalune
{
// Same bits, so that a NaN setting matches itself and -0 stays apart from +0.
inline bool memesBits (float a, float b) noexcept
{
    uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}
} // namespace vexalune
