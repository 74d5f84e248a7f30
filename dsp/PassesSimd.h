#pragma once

#include "dsp/PassesEtages.h"

// The two-channel loops with both channels side by side in one SSE2 register, and the filling of the rows
// several samples at a time. Each is also built for the AVX encoding (three-operand instructions, loads that
// broadcast, rows four at a time); the caller chooses. Both encodings give the same results bit for bit.
// Used by PassesEtages.cpp only.
namespace vexalune::passes::simd
{
// False where the build has no SSE2: the functions below then do nothing.
bool disponible() noexcept;

void fixes (int nombre, const ReponseEQ::Section* sections, EtatsEtage* etats, double* canal0, double* canal1, int m,
            bool avx) noexcept;
void parLignes (int nombre, const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats, double* canal0,
                double* canal1, int n, bool avx) noexcept;
void detecteurs (int nombre, DetecteurBande* d, const double* canal0, const double* canal1, int n, bool avx) noexcept;

// The first rows of LignesEtage::ecrireInterpolees, several at a time; returns how many it wrote (the caller
// writes the last few one by one).
int ecrireInterpolees (LignesEtage& l, int debut, int nombre, const CoefficientsSvf& depart, const CoefficientsSvf& fin,
                       int base, double pas, double plancher, bool avx) noexcept;
} // namespace vexalune::passes::simd
