#pragma once

#include "dsp/EtagesEQ.h"
#include "dsp/ReponseEQ.h"

// The sample loops of the EQ's stages, one specialised routine per number of stages so that their states
// stay in registers. Every routine takes each sample through the listed stages in order; two channels run
// side by side with the same coefficients. No allocation, no state of their own.
namespace vexalune
{
// Samples per segment of the per-sample path.
constexpr int tailleSegment = 32;

// One stage's coefficients for each sample of a segment, from the SVF's g, k, m0, m1, m2:
// s1 <- a11·s1 + b1·(x − s2), s2 <- b1·s1 + a22·s2 + b2·x, y = c1·s1 + c2·s2 + d·x. One array per
// coefficient, so that filling them vectorises.
struct LignesEtage
{
    alignas (16) double a11[tailleSegment], b1[tailleSegment], a22[tailleSegment], b2[tailleSegment];
    alignas (16) double c1[tailleSegment], c2[tailleSegment], d[tailleSegment];
    alignas (16) double plancher[tailleSegment]; // outputs below this in magnitude are written as 0

    void ecrire (int j, double g, double k, double m0, double m1, double m2, double p) noexcept
    {
        const double x1 = 1.0 / ((g + k) * g + 1.0);
        const double x2 = x1 * g;
        const double x3 = x2 * g;
        a11[j] = 2.0 * x1 - 1.0;
        b1[j] = 2.0 * x2;
        a22[j] = 1.0 - 2.0 * x3;
        b2[j] = 2.0 * x3;
        c1[j] = x1 * m1 + x2 * m2;
        c2[j] = (1.0 - x3) * m2 - x2 * m1;
        d[j] = m0 + x2 * m1 + x3 * m2;
        plancher[j] = p;
    }

    // Rows debut .. debut + nombre − 1 with every coefficient at depart + (fin − depart)·f, where
    // f = (base + 1 + q)·pas for the q-th row.
    void ecrireInterpolees (int debut, int nombre, const CoefficientsSvf& depart, const CoefficientsSvf& fin, int base,
                            double pas, double p) noexcept;

    // Rows debut .. tailleSegment − 1 all with one stage's fixed coefficients.
    void ecrireFixes (int debut, const ReponseEQ::Section& s) noexcept;
};

// States of one stage: s1 and s2 of channels 0 and 1.
struct EtatsEtage
{
    double s1[2], s2[2];
};

// One running detector of a dynamic bell: its band-pass coefficients, the states of both channels and the
// envelope of its squared output, in which the louder channel counts.
struct DetecteurBande
{
    double a1, a2, a3, k, enveloppe;
    double e1[2], e2[2];
    double puissance;
};

namespace passes
{
// The loops run in the AVX encoding where the processor has it, else in SSE2; both give the same results bit
// for bit. Tests switch AVX off to compare them; set before processing, not during.
bool avxEnService() noexcept;
void autoriserAvx (bool oui) noexcept;

// Fixed stages in state-space form over m samples: y = c1·s1 + c2·s2 + d·x,
// s1 <- a11·s1 + a12·s2 + b1·x, s2 <- a21·s1 + a22·s2 + b2·x. nombre is 1 .. nombreEtages.
void fixes (int nbCanaux, int nombre, const ReponseEQ::Section* sections, EtatsEtage* etats, double* canal0,
            double* canal1, int m) noexcept;

// Stages on per-sample rows over the first n samples of a segment (n up to tailleSegment). seuils[q]
// applies the rows' output floor of stage q.
void parLignes (int nbCanaux, int nombre, const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats,
                double* canal0, double* canal1, int n) noexcept;

// Detectors over n samples of the engine's input: bande = a1·e1 + a2·(x − e2), bas = e2 + a2·e1 + a3·(x − e2),
// e1 <- 2·bande − e1, e2 <- 2·bas − e2, y = k·bande; puissance += (y² − puissance)·enveloppe. nombre is 1 .. 3.
void detecteurs (int nbCanaux, int nombre, DetecteurBande* d, const double* canal0, const double* canal1,
                 int n) noexcept;
} // namespace passes
} // namespace vexalune
