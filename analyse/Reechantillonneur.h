#pragma once

#include <cstdint>
#include <vector>

namespace vexalune
{
// Modified Bessel function of the first kind, order 0 (for the Kaiser window).
double besselI0 (double x);

// Rational L/M polyphase resampler: 64 taps per phase, Kaiser-windowed sinc, unity gain at 0 Hz.
// Output s stands for input time s * M / L and appears once 32 inputs past it have arrived.
struct Reechantillonneur
{
    int32_t haut = 1;
    int32_t bas = 1;
    int32_t prises = 64;
    std::vector<float> coefficients; // haut x prises, phase-major, oldest input first
    std::vector<float> historique;   // the last 64 inputs, stored twice so a window is contiguous
    int32_t position = 0;
    int64_t entrees = 0;
    int64_t sorties = 0;

    void concevoir (int hautVoulu, int basVoulu);
    // Appends the outputs that n new inputs make available.
    void traiter (const float* entree, int n, std::vector<float>& sortie);
    void reinitialiser();
};
} // namespace vexalune
