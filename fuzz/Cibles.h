#pragma once

#include <cstddef>
#include <cstdint>

// Fuzz targets: each runs one reader of outside bytes in process on one input and aborts when an invariant
// breaks. Linked into the libFuzzer executables (fuzz/Entree.cpp) and into the unit tests, which replay
// the seeds.
namespace vexalune::fuzz
{
// Saved state: a load into the plug-in's parameters, then the checks of a sound load.
int cibleEtat (const uint8_t* donnees, size_t taille);
// A network frame's payload through blocVersJson.
int cibleJson (const uint8_t* donnees, size_t taille);
} // namespace vexalune::fuzz
