#pragma once

#include <array>

namespace vexalune
{
// One analysis band of the spectral balance: name and edges in Hz.
struct BandeSpectre
{
    const char* nom; // UTF-8
    double bas;
    double haut;
};

// The six analysis bands, lowest first; BilanMesure::bandes uses the same order.
inline constexpr std::array<BandeSpectre, 6> tableBandesSpectre { {
    { "Sub", 20.0, 60.0 },
    { "Basses", 60.0, 150.0 },
    { "Bas-médium", 150.0, 400.0 },
    { "Médium", 400.0, 2000.0 },
    { "Présence", 2000.0, 6000.0 },
    { "Aigus", 6000.0, 14000.0 },
} };
} // namespace vexalune
