#pragma once

#include <cstddef>
#include <cstdint>

// Fuzz targets: each runs one reader of outside data on the input and aborts when an invariant breaks.
// Linked into the libFuzzer executables (fuzz/Entree.cpp) and into the unit tests, which replay the seeds.
namespace vexalune::fuzz
{
// A network frame's payload through blocVersJson.
int cibleJson (const uint8_t* donnees, size_t taille);
} // namespace vexalune::fuzz
