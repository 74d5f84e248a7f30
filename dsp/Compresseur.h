#pragma once

#include "dsp/Reglages.h"

#include <atomic>

// Feed-forward channel compressor that follows the EQ: stereo-linked peak detector, 6 dB soft knee,
// attack and release on the gain reduction in dB, make-up gain, dry/wet mix and a faded on/off switch.
namespace vexalune
{
// Settings turned into working values.
struct CoefficientsComp
{
    double seuil = 0.0;   // dB
    double pente = 0.0;   // 1 - 1/ratio
    double attaque = 0.0; // one-pole coefficient per sample
    double relache = 0.0; // one-pole coefficient per sample
    double gain = 1.0;    // linear make-up gain
    double mix = 0.0;     // wet share, 0..1
};

// The volume applied before the compressor over one block, sample by sample: from debutDb it moves by
// pasDb per sample while the ramp lasts (`rampe` samples from the block's start, the last landing on
// finDb), then stays at finDb. A geometric gain ramp is linear in dB.
struct VolumeApplique
{
    double debutDb = 0.0, pasDb = 0.0, finDb = 0.0;
    int rampe = 0;

    double enDb (int i) const noexcept { return i + 1 < rampe ? debutDb + pasDb * (double) (i + 1) : finDb; }
};

struct StatistiquesReduction
{
    float moyenne = 0.0f; // average gain reduction in dB
    float crete = 0.0f;   // largest gain reduction in dB
};

class Compresseur
{
public:
    // Not concurrently with traiter. A rate that is not above 0 counts as 48000 Hz.
    void preparer (double frequenceEchantillonnage);

    // Audio or worker thread: processes channels 0 and 1 in place; never allocates nor waits.
    // volumeDb is the volume applied before this stage; the threshold refers to the level before it.
    // With `applique`, the volume is taken sample by sample as applied instead of glided from volumeDb.
    void traiter (float* const* canaux, int nombreCanaux, int nombreEchantillons, const ReglagesComp& reglages,
                  float volumeDb, const VolumeApplique* applique = nullptr);

    // Any thread: gain reduction in dB at the end of the last block, for the editor's meter.
    float lireReduction() const;

    // Measuring thread: average and largest reduction since the last call, then both start again from 0.
    StatistiquesReduction releverStatistiques();

    // Bounds the settings (a NaN takes a fixed default) and turns them into working values.
    static CoefficientsComp coefficients (const ReglagesComp& reglages, double frequenceEchantillonnage);

    // Reduction in dB for an overshoot over the threshold (dB), with a 6 dB knee centred on the threshold.
    static double gainStatique (double depassement, double pente);

private:
    double frequence = 48000.0;
    double coefLissage = 0.0;
    bool premier = true;
    double reductionCible = 0.0;
    double reductionAppliquee = 0.0;
    double actifLisse = 0.0;
    double gainLisse = 1.0;
    double mixLisse = 1.0;
    double volumeLisse = 0.0;
    // Working values of the last settings seen, recomputed only when a setting or the rate changes.
    CoefficientsComp coefs;
    ReglagesComp reglagesCoefs;
    double frequenceCoefs = 0.0;
    bool coefsValides = false;
    std::atomic<float> reductionActuelle { 0.0f };
    std::atomic<double> sommeReduction { 0.0 };
    std::atomic<double> nombreReduction { 0.0 };
    std::atomic<float> creteReduction { 0.0f };
};
} // namespace vexalune
