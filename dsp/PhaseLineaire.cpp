#include "dsp/PhaseLineaire.h"

#include "dsp/ReponseEQ.h"

#include <cmath>

namespace vexalune
{
namespace
{
// Linear output gain of a volume in dB; a volume that is not a number means 0 dB.
float gainDeVolume (float volumeDb)
{
    if (std::isnan (volumeDb))
        return 1.0f;
    return std::pow (10.0f, 0.05f * juce::jlimit (-48.0f, 12.0f, volumeDb));
}
} // namespace

PhaseLineaire::PhaseLineaire() : juce::Thread ("Vexalune phase lineaire")
{
    lissageVolume.setCurrentAndTargetValue (1.0f);
}

PhaseLineaire::~PhaseLineaire()
{
    stopThread (2000);
}

int PhaseLineaire::longueurFir (double fs)
{
    if (fs > 100000.0)
        return 65536;
    if (fs > 50000.0)
        return 32768;
    return 16384;
}

float PhaseLineaire::echelleFftInverse()
{
    static const float echelle = []
    {
        juce::dsp::FFT fft (4);
        std::vector<float> donnees (32, 0.0f);
        for (int i = 0; i <= 8; ++i)
            donnees[(size_t) (2 * i)] = 1.0f;
        fft.performRealOnlyInverseTransform (donnees.data());
        return donnees[0] != 0.0f ? 1.0f / donnees[0] : 1.0f;
    }();
    return echelle;
}

bool PhaseLineaire::memeCourbeStatique (const ReglagesEQ& a, const ReglagesEQ& b)
{
    if (! (a.coupeBas == b.coupeBas && a.penteBas == b.penteBas && a.coupeHaut == b.coupeHaut
           && a.penteHaut == b.penteHaut && a.graveFreq == b.graveFreq && a.graveGain == b.graveGain
           && a.aiguFreq == b.aiguFreq && a.aiguGain == b.aiguGain))
        return false;

    for (size_t k = 0; k < a.cloches.size(); ++k)
    {
        const auto& ca = a.cloches[k];
        const auto& cb = b.cloches[k];
        if (ca.dynamique != cb.dynamique)
            return false;
        if (! ca.dynamique && ! (ca.freq == cb.freq && ca.gain == cb.gain && ca.q == cb.q))
            return false;
    }
    return true;
}

std::vector<float> PhaseLineaire::concevoirFir (const ReglagesEQ& reglages, double fs, int n)
{
    auto statique = reglages;
    statique.volume = 0.0f;
    for (auto& c : statique.cloches)
        if (c.dynamique)
            c.gain = 0.0f;

    ReponseEQ reponse;
    reponse.concevoir (statique, fs);

    const int m = 4 * n;
    juce::dsp::FFT fft ((int) std::lround (std::log2 ((double) m)));
    std::vector<float> spectre ((size_t) (2 * m), 0.0f);
    for (int i = 0; i <= m / 2; ++i)
    {
        const double f = std::max (0.5, (double) i * fs / (double) m);
        spectre[(size_t) (2 * i)] = (float) std::pow (10.0, reponse.gainDb (f) / 20.0);
    }
    fft.performRealOnlyInverseTransform (spectre.data());

    const float s = echelleFftInverse();
    const int quart = n / 4;
    std::vector<float> taps ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const int j = std::min (i, n - 1 - i);
        const float w =
            j >= quart ? 1.0f : 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * (float) j / (float) quart);
        taps[(size_t) i] = s * spectre[(size_t) ((i - n / 2 + m) % m)] * w;
    }
    return taps;
}

juce::AudioBuffer<float> PhaseLineaire::reponseEnTampon (const ReglagesEQ& reglages, double fs, int taille)
{
    const auto taps = concevoirFir (reglages, fs, taille);
    juce::AudioBuffer<float> tampon (1, taille);
    std::copy (taps.begin(), taps.end(), tampon.getWritePointer (0));
    return tampon;
}

void PhaseLineaire::preparer (double fsDemandee, int bloc, int nbCanaux, const ReglagesEQ& reglages)
{
    stopThread (2000);

    // A rate that is not a positive number is taken as the 48 kHz the engine starts with,
    // as the response model does: JUCE's convolution cannot be prepared with it.
    const double fs = std::isfinite (fsDemandee) && fsDemandee > 0.0 ? fsDemandee : 48000.0;

    frequence = fs;
    tailleFir.store (longueurFir (fs));
    canaux = juce::jlimit (1, 2, nbCanaux);
    blocMax = juce::jmax (32, bloc);
    blocConvolution = juce::jmin (blocMax, blocConvolutionMax);

    // Loaded before prepare, the first FIR is live from the first block, in step with the latency the host is told.
    convolution.loadImpulseResponse (reponseEnTampon (reglages, fs, tailleFir.load()), fs,
                                     juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::no,
                                     juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ fs, (juce::uint32) blocConvolution, (juce::uint32) canaux });
    egaliseurDynamique.preparer (fs, blocMax, canaux);
    reglagesCourants = reglages;

    {
        const juce::SpinLock::ScopedLockType verrou (verrouAttente);
        reglagesEnAttente = reglages;
        enAttente = false;
    }
    {
        const juce::SpinLock::ScopedLockType verrou (verrouReponse);
        nouvelleReponse.setSize (0, 0);
        reponsePrete = false;
    }

    lissageVolume.reset ((int) std::floor (0.02 * fs));
    lissageVolume.setCurrentAndTargetValue (gainDeVolume (reglages.volume));

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

void PhaseLineaire::poster (const ReglagesEQ& reglages)
{
    reglagesCourants = reglages;

    const float gain = gainDeVolume (reglages.volume);
    if (! juce::approximatelyEqual (gain, lissageVolume.getTargetValue()))
        lissageVolume.setTargetValue (gain);

    const juce::SpinLock::ScopedTryLockType verrou (verrouAttente);
    if (! verrou.isLocked())
        return;
    if (! memeCourbeStatique (reglages, reglagesEnAttente))
    {
        reglagesEnAttente = reglages;
        enAttente = true;
    }
}

void PhaseLineaire::traiter (juce::AudioBuffer<float>& tampon, int nbCanaux, int n)
{
    {
        const juce::SpinLock::ScopedTryLockType verrou (verrouReponse);
        if (verrou.isLocked() && reponsePrete)
        {
            convolution.loadImpulseResponse (std::move (nouvelleReponse), frequence, juce::dsp::Convolution::Stereo::no,
                                             juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
            reponsePrete = false;
        }
    }

    float* pointeurs[2] = { tampon.getWritePointer (0), nbCanaux > 1 ? tampon.getWritePointer (1) : nullptr };
    egaliseurDynamique.traiter (pointeurs, nbCanaux, n, reglagesCourants);

    for (int debut = 0; debut < n; debut += blocConvolution)
    {
        const int taille = juce::jmin (blocConvolution, n - debut);
        juce::dsp::AudioBlock<float> bloc (tampon.getArrayOfWritePointers(), (size_t) nbCanaux, (size_t) debut,
                                           (size_t) taille);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (bloc));
    }

    if (! lissageVolume.isSmoothing() && std::abs (lissageVolume.getTargetValue() - 1.0f) <= 1.0e-7f)
        return;
    for (int i = 0; i < n; ++i)
    {
        const float g = lissageVolume.getNextValue();
        for (int c = 0; c < nbCanaux; ++c)
            pointeurs[c][i] *= g;
    }
}

void PhaseLineaire::reinitialiser()
{
    convolution.reset();
    egaliseurDynamique.reinitialiser();
}

void PhaseLineaire::run()
{
    while (! threadShouldExit())
    {
        wait (20);
        if (threadShouldExit())
            return;

        ReglagesEQ aConcevoir;
        {
            const juce::SpinLock::ScopedLockType verrou (verrouAttente);
            if (! enAttente)
                continue;
            aConcevoir = reglagesEnAttente;
            enAttente = false;
        }

        auto tampon = reponseEnTampon (aConcevoir, frequence, tailleFir.load());
        {
            const juce::SpinLock::ScopedLockType verrou (verrouReponse);
            std::swap (nouvelleReponse, tampon);
            reponsePrete = true;
        }
        // tampon now holds the FIR the audio thread never took; it is freed here, outside the lock.
    }
}
} // namespace vexalune
