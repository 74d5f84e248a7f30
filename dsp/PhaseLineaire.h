#pragma once

#include "dsp/Egaliseur.h"
#include "dsp/Reglages.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

// Linear-phase EQ engine: the static curve as a long symmetric FIR run by convolution,
// the dynamic bells as state-variable filters before it and the output volume after it.
// The thread "Vexalune phase lineaire" designs new FIRs; the audio thread only tries its locks.
namespace vexalune
{
class PhaseLineaire : public juce::Thread
{
public:
    PhaseLineaire();
    ~PhaseLineaire() override;

    // Host thread, no block running: loads the first FIR so it is live from the first block, then (re)starts the thread.
    void preparer (double frequenceEchantillonnage, int blocMaximum, int nombreCanaux, const ReglagesEQ& reglages);
    // Audio thread, every block: sets the volume target and offers the settings to the designer without waiting.
    void poster (const ReglagesEQ& reglages);
    // Audio thread, linear-phase mode only: processes the first nombreCanaux channels in place.
    void traiter (juce::AudioBuffer<float>& tampon, int nombreCanaux, int nombreEchantillons);
    // Audio thread: clears the convolution's and the dynamic bells' memories.
    void reinitialiser();

    void run() override;

    static int longueurFir (double frequenceEchantillonnage);
    static std::vector<float> concevoirFir (const ReglagesEQ& reglages, double frequenceEchantillonnage, int taille);
    static float echelleFftInverse();
    static bool memeCourbeStatique (const ReglagesEQ& a, const ReglagesEQ& b);

    // Largest sub-block given to the convolution: larger ones would make JUCE's fallback FFT allocate.
    static constexpr int blocConvolutionMax = 4096;

    juce::dsp::Convolution convolution;
    Egaliseur egaliseurDynamique { true };
    ReglagesEQ reglagesCourants;
    double frequence = 48000.0;
    // Read on the message thread for the latency.
    std::atomic<int32_t> tailleFir { 16384 };
    int32_t canaux = 2;
    int32_t blocMax = 512;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> lissageVolume;

    juce::SpinLock verrouAttente;
    ReglagesEQ reglagesEnAttente;
    bool enAttente = false;

    juce::SpinLock verrouReponse;
    juce::AudioBuffer<float> nouvelleReponse;
    bool reponsePrete = false;

private:
    int blocConvolution = 512;

    static juce::AudioBuffer<float> reponseEnTampon (const ReglagesEQ& reglages, double fs, int taille);
};
} // namespace vexalune
