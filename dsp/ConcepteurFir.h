#pragma once

#include "dsp/Reglages.h"
#include "dsp/TransformeeFourier.h"

#include <vector>

// Designs the linear-phase FIR of a static EQ curve: the curve's magnitude sampled on 4N bins, turned into a
// zero-phase impulse by an inverse FFT, centred on tap N/2 and tapered over its first and last quarters.
// Every table and buffer is made by preparer, so a design allocates nothing. One thread at a time.
namespace vexalune
{
class ConcepteurFir
{
public:
    // Allocates for a sample rate and a FIR length (a power of two, at least 16).
    void preparer (double frequenceEchantillonnage, int tailleFir);
    int taille() const noexcept { return n; }

    // Writes the N taps of the settings' static curve (volume and dynamic bells left out).
    void concevoir (const ReglagesEQ& reglages, float* taps) noexcept;

private:
    void calculerModules (const ReglagesEQ& reglages) noexcept;

    double frequence = 48000.0;
    int n = 0;
    int m = 0;                            // 4N bins over the full circle
    TransformeeFourier fft;               // 2N points: the real inverse transform of 4N points, packed
    std::vector<double> cosinus, sinus;   // of each bin's frequency as the response model takes it, bins 0..2N
    std::vector<double> cosTour, sinTour; // of 2 pi k / 4N, k < 2N: the packing of the real inverse
    std::vector<double> module;           // linear magnitude of bins 0..2N
    std::vector<float> re, im;
    std::vector<float> demi;    // x[0 .. N/2]
    std::vector<float> fenetre; // raised-cosine taper of the first quarter
};
} // namespace vexalune
