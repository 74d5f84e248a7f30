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
    // Single-precision values, held in double so that a window's products need no conversion.
    std::vector<double> coefficients; // haut x prises, phase-major, oldest input first
    // The last 64 inputs, oldest first, then room for the inputs of one piece: every window of the piece is
    // contiguous and stays put until the piece is done.
    std::vector<double> historique;
    int64_t entrees = 0;
    int64_t sorties = 0;
    // For the next output: the first input of its window (sorties·bas / haut, rounded down) and its phase
    // (the remainder), kept by adding bas at every output instead of dividing.
    int64_t premiereEntree = 0;
    int32_t phase = 0;

    void concevoir (int hautVoulu, int basVoulu);
    // Appends the outputs that n new inputs make available.
    void traiter (const float* entree, int n, std::vector<float>& sortie);
    void reinitialiser();

private:
    // The outputs whose windows start at debuts[p] in historique, with phase phases[p], in order.
    void calculerSorties (const int32_t* debuts, const int32_t* phases, int nombre, std::vector<float>& sortie) const;
};
} // namespace vexalune
