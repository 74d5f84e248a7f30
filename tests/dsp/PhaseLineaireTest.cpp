/*
 * Tests the linear-phase equaliser engine PhaseLineaire in two ways. Its static helpers (FIR
 * length per sample rate, inverse-transform scale, tap design and the static-curve comparison) are
 * called directly. Prepared engines are driven block by block through traiter. Those runs check
 * latency and symmetry, magnitude against the ReponseEQ model, the volume ramp, how poster queues
 * new settings, and the fallback for unusable rates. Helpers in the anonymous namespace push one
 * impulse through an engine and measure a response by direct DTFT at log-spaced frequencies. Tests
 * that inspect the pending slot call stopThread first, so the designer cannot consume it.
 */
#include "dsp/PhaseLineaire.h"
#include "dsp/ReponseEQ.h"
#include "outils/MargeTemps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iostream>
#include <limits>

using vexalune::PhaseLineaire;
using vexalune::ReglagesEQ;

namespace
{
// Runs one impulse through a prepared engine, in blocks, and returns the first `longueur` output samples.
std::vector<float> reponseImpulsionnelle (PhaseLineaire& moteur, int longueur, int bloc = 512)
{
    // Only channel 0 is collected, although both channels are fed, so the engine runs in its
    // normal stereo configuration.
    std::vector<float> sortie;
    juce::AudioBuffer<float> tampon (2, bloc);
    for (int debut = 0; debut < longueur; debut += bloc)
    {
        tampon.clear();
        // The unit impulse goes only into the first sample of the first block; every later block
        // is silence that lets the FIR tail come out.
        if (debut == 0)
            tampon.setSample (0, 0, 1.0f), tampon.setSample (1, 0, 1.0f);
        // The last block is shortened when longueur is not a multiple of bloc; with 16384 + 1024
        // and blocks of 512 that never happens (34 full blocks).
        const int n = std::min (bloc, longueur - debut);
        moteur.traiter (tampon, 2, n);
        sortie.insert (sortie.end(), tampon.getReadPointer (0), tampon.getReadPointer (0) + n);
    }
    return sortie;
}

// Magnitude in dB of a real sequence at frequency f (direct evaluation of its DTFT).
double magnitudeDb (const std::vector<float>& h, int debut, int taille, double f, double fs)
{
    // Sums h[debut + i]·e^(−jwi) over taïlle samples, which is the DTFT of that window evaluated
    // at a single frequency.
    std::complex<double> somme;
    const double w = 2.0 * juce::MathConstants<double>::pi * f / fs;
    for (int i = 0; i < taille; ++i)
        somme += (double) h[(size_t) (debut + i)] * std::polar (1.0, -w * i);
    // The floor of 1e-30 keeps log10 away from zero, so a null shows as −600 dB instead of
    // −infinity.
    return 20.0 * std::log10 (std::max (std::abs (somme), 1e-30));
}

// Returns nombre frequencies spaced evenly on a log scale from 20 Hz to 20 kHz, as
// 20·1000^(i/(nombre−1)): for 60 points, i = 0 gives 20 Hz and i = 59 gives 20000 Hz. It needs
// nombre of at least 2.
std::vector<double> frequencesLog (int nombre)
{
    std::vector<double> f;
    for (int i = 0; i < nombre; ++i)
        f.push_back (20.0 * std::pow (1000.0, i / (double) (nombre - 1)));
    return f;
}
} // namespace

TEST (PhaseLineaire, longueurSelonLaFrequence)
{
    // The first doubling sits exactly at 50 kHz: 50000 keeps 16384 taps while 50000.5 already
    // takes 32768, and 176.4 kHz and above take 65536.
    const std::pair<double, int> cas[] = { { 44100.0, 16384 },  { 48000.0, 16384 },  { 50000.0, 16384 },
                                           { 50000.5, 32768 },  { 88200.0, 32768 },  { 96000.0, 32768 },
                                           { 100000.0, 32768 }, { 176400.0, 65536 }, { 192000.0, 65536 } };
    for (auto [fs, n] : cas)
        EXPECT_EQ (PhaseLineaire::longueurFir (fs), n) << fs;
}

TEST (PhaseLineaire, echelleDeLaTransformeeInverse)
{
    // EXPECT_FLOAT_EQ allows a few ULPs, so this checks that the inverse transform is followed by
    // a unit scale and no other factor.
    EXPECT_FLOAT_EQ (PhaseLineaire::echelleFftInverse(), 1.0f);
}

TEST (PhaseLineaire, reglagesNeutresDonnentUneImpulsionAuCentre)
{
    const int n = 16384;
    const auto taps = PhaseLineaire::concevoirFir (ReglagesEQ(), 48000.0, n);
    ASSERT_EQ ((int) taps.size(), n);
    // With neutral settings the design must reduce to a single unit tap at N/2 = 8192, i.e. a pure
    // delay of half the FIR length.
    EXPECT_NEAR (taps[n / 2], 1.0f, 1e-5f);
    for (int i = 0; i < n; ++i)
    {
        if (i != n / 2)
        {
            ASSERT_NEAR (taps[(size_t) i], 0.0f, 1e-5f) << i;
        }
    }
}

TEST (PhaseLineaire, tapsSymetriquesCentreMaximalBordsNuls)
{
    ReglagesEQ r;
    r.coupeBas = 80.0f;
    r.cloches[1].gain = 6.0f;
    r.aiguGain = -4.0f;
    const int n = 16384;
    const auto taps = PhaseLineaire::concevoirFir (r, 48000.0, n);
    // Both end taps must be exactly zero. Tap 0 has no mirror partner in an even-length FIR, which
    // is why it gets its own check while the loop below stops at k = N/2 − 1.
    EXPECT_EQ (taps[0], 0.0f);
    EXPECT_EQ (taps[(size_t) n - 1], 0.0f);
    const auto plusGrand =
        std::max_element (taps.begin(), taps.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // The largest absolute tap marks the delay centre; any other index would mean the response is
    // no longer centred at N/2.
    EXPECT_EQ (plusGrand - taps.begin(), n / 2);
    // Zero-phase design: tap N/2 + k equals tap N/2 - k.
    for (int k = 1; k < n / 2; ++k)
        ASSERT_NEAR (taps[(size_t) (n / 2 + k)], taps[(size_t) (n / 2 - k)], 1e-6f) << k;
}

TEST (PhaseLineaire, courbeStatiqueIgnoreVolumeSeuilsEtClochesDynamiques)
{
    // Bell 0 is made dynamic in the base, so the table can show that changes to a dynamic bell do
    // not count toward the static curve, while changes to a static bell do.
    const ReglagesEQ base = []
    {
        ReglagesEQ r;
        r.cloches[0].dynamique = true;
        return r;
    }();
    struct Cas
    {
        const char* nom;
        std::function<void (ReglagesEQ&)> changer;
        bool meme;
    };
    // Volume, thresholds and a dynamic bell's gain and frequency must leave the static curve
    // unchanged. Toggling dynamique, a static bell's gain or Q, a slope or a shelf frequency must
    // change it, and so must a NaN gain.
    const Cas cas[] = {
        { "volume", [] (ReglagesEQ& r) { r.volume = -6.0f; }, true },
        { "seuil", [] (ReglagesEQ& r) { r.cloches[1].seuil = -10.0f; }, true },
        { "gain d'une cloche dynamique", [] (ReglagesEQ& r) { r.cloches[0].gain = 9.0f; }, true },
        { "frequence d'une cloche dynamique", [] (ReglagesEQ& r) { r.cloches[0].freq = 3000.0f; }, true },
        { "bascule dynamique", [] (ReglagesEQ& r) { r.cloches[0].dynamique = false; }, false },
        { "gain d'une cloche statique", [] (ReglagesEQ& r) { r.cloches[2].gain = 1.0f; }, false },
        { "q d'une cloche statique", [] (ReglagesEQ& r) { r.cloches[1].q = 2.0f; }, false },
        { "pente", [] (ReglagesEQ& r) { r.penteHaut = 24; }, false },
        { "plateau aigu", [] (ReglagesEQ& r) { r.aiguFreq = 9000.0f; }, false },
        { "NaN", [] (ReglagesEQ& r) { r.graveGain = std::numeric_limits<float>::quiet_NaN(); }, false },
    };
    for (const auto& c : cas)
    {
        // Each case starts from a fresh copy of the base, so the changes never accumulate from one
        // row to the next.
        auto r = base;
        c.changer (r);
        EXPECT_EQ (PhaseLineaire::memeCourbeStatique (base, r), c.meme) << c.nom;
    }
}

TEST (PhaseLineaire, impulsionALaLatenceEtSymetrique)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        ReglagesEQ r;
        r.coupeBas = 60.0f;
        r.cloches[2].gain = -5.0f;
        r.cloches[2].q = 2.0f;
        PhaseLineaire moteur;
        moteur.preparer (fs, 512, 2, r);
        // tailleFir is read atomically because the engine publishes it.
        const int n = moteur.tailleFir.load();
        // The response is read 1024 samples past the FIR length, so the test can prove the tail
        // has fully ended.
        const auto h = reponseImpulsionnelle (moteur, n + 1024);
        const auto pic =
            std::max_element (h.begin(), h.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        // A peak at N/2 shows that the engine's latency equals half the FIR length at each of the
        // three rates.
        EXPECT_EQ (pic - h.begin(), n / 2) << fs;
        // The check steps k by 7 to keep the run short while still sampling the whole half-length.
        for (int k = 1; k < n / 2; k += 7)
            ASSERT_NEAR (h[(size_t) (n / 2 + k)], h[(size_t) (n / 2 - k)], 2e-6f) << fs << " " << k;
        // Nothing may leak past N samples; a tail there would mean the block convolution wraps or
        // overlaps wrongly.
        for (int i = n; i < n + 1024; ++i)
            ASSERT_NEAR (h[(size_t) i], 0.0f, 1e-6f) << fs << " " << i;
    }
}

TEST (PhaseLineaire, magnitudeEgaleALaReponseDuModele)
{
    struct Cas
    {
        const char* nom;
        std::function<void (ReglagesEQ&)> regler;
        double tolerance;
    };
    const Cas cas[] = {
        { "coupe-bas 12 dB/oct", [] (ReglagesEQ& r) { r.coupeBas = 120.0f; }, 0.05 },
        { "coupe-bas 24 dB/oct",
          [] (ReglagesEQ& r)
          {
              r.coupeBas = 300.0f;
              r.penteBas = 24;
          },
          0.05 },
        { "coupe-haut 12 dB/oct", [] (ReglagesEQ& r) { r.coupeHaut = 5000.0f; }, 0.05 },
        { "coupe-haut 24 dB/oct",
          [] (ReglagesEQ& r)
          {
              r.coupeHaut = 2000.0f;
              r.penteHaut = 24;
          },
          0.05 },
        { "plateau grave",
          [] (ReglagesEQ& r)
          {
              r.graveFreq = 200.0f;
              r.graveGain = 9.0f;
          },
          0.05 },
        { "plateau aigu",
          [] (ReglagesEQ& r)
          {
              r.aiguFreq = 6000.0f;
              r.aiguGain = -12.0f;
          },
          0.05 },
        { "cloche large",
          [] (ReglagesEQ& r)
          {
              r.cloches[1].gain = 15.0f;
              r.cloches[1].q = 0.3f;
          },
          0.05 },
        { "cloche etroite aigue",
          [] (ReglagesEQ& r)
          {
              r.cloches[2].freq = 5000.0f;
              r.cloches[2].gain = -15.0f;
              r.cloches[2].q = 8.0f;
          },
          0.05 },
        { "ensemble",
          [] (ReglagesEQ& r)
          {
              r.coupeBas = 40.0f;
              r.graveGain = 3.0f;
              r.cloches[0].gain = -4.0f;
              r.cloches[1].gain = 2.0f;
              r.aiguGain = 5.0f;
              r.coupeHaut = 16000.0f;
          },
          0.05 },
    };
    const double fs = 48000.0;
    for (const auto& c : cas)
    {
        ReglagesEQ r;
        c.regler (r);
        PhaseLineaire moteur;
        moteur.preparer (fs, 512, 2, r);
        const int n = moteur.tailleFir.load();
        // Exactly N samples are enough, because the previous test shows the response is zero
        // beyond them.
        const auto h = reponseImpulsionnelle (moteur, n);
        vexalune::ReponseEQ modele;
        modele.concevoir (r, fs);
        double pire = 0.0;
        for (double f : frequencesLog (60))
        {
            const double attendu = modele.gainDb (f);
            // Points where the model lies below −60 dB, deep in a cut filter's stopband, are
            // excluded from the worst error.
            if (attendu < -60.0)
                continue;
            pire = std::max (pire, std::abs (magnitudeDb (h, 0, n, f, fs) - attendu));
        }
        EXPECT_LT (pire, c.tolerance) << c.nom;
        std::cout << "[ mesure ] " << c.nom << " : ecart maximal " << pire << " dB\n";
    }
}

TEST (PhaseLineaire, clochesGravesEtroitesHorsDePorteeDuFir)
{
    // A narrow low bell rings longer than a quarter of the FIR, so the tapers cut its tail.
    // Errors measured at 48 kHz (N = 16384), stated here rather than left out.
    struct Cas
    {
        float freq, q, gain;
        double borne;
    };
    const Cas cas[] = { { 30.0f, 8.0f, 15.0f, 3.6 },    // measured 3.45 dB
                        { 60.0f, 8.0f, 15.0f, 1.5 },    // measured 1.40 dB
                        { 100.0f, 8.0f, -15.0f, 0.15 }, // measured 0.12 dB
                        { 30.0f, 2.0f, 15.0f, 0.35 } }; // measured 0.31 dB
    const double fs = 48000.0;
    // At 48 kHz this is 16384 taps, per the length table above.
    const int n = PhaseLineaire::longueurFir (fs);
    for (const auto& c : cas)
    {
        ReglagesEQ r;
        r.cloches[0].freq = c.freq;
        r.cloches[0].gain = c.gain;
        r.cloches[0].q = c.q;
        // The taps are designed directly, without an engine, so the measurement sees the design
        // error alone and has no −60 dB floor.
        const auto taps = PhaseLineaire::concevoirFir (r, fs, n);
        vexalune::ReponseEQ modele;
        modele.concevoir (r, fs);
        double pire = 0.0;
        for (double f : frequencesLog (240))
            pire = std::max (pire, std::abs (magnitudeDb (taps, 0, n, f, fs) - modele.gainDb (f)));
        std::cout << "[ mesure ] cloche " << c.freq << " Hz Q " << c.q << " " << c.gain << " dB : ecart maximal "
                  << pire << " dB\n";
        EXPECT_LT (pire, c.borne) << c.freq << " " << c.q;
    }
}

TEST (PhaseLineaire, volumeApresLaConvolutionEnRampeDeVingtMs)
{
    const double fs = 48000.0;
    PhaseLineaire moteur;
    // A single channel with neutral settings, so the FIR is a pure delay and a constant input
    // comes out unchanged once the delay is full.
    moteur.preparer (fs, 512, 1, ReglagesEQ());
    const int n = moteur.tailleFir.load();

    // A constant input, once past the FIR's delay, shows the output gain sample by sample.
    juce::AudioBuffer<float> b (1, 512);
    auto bloc = [&]
    {
        juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 512);
        moteur.traiter (b, 1, 512);
    };
    // With 512-sample blocks this loop covers N samples (32 blocks at 16384), enough to fill the
    // delay line with ones.
    for (int debut = 0; debut < n; debut += 512)
        bloc();
    ASSERT_NEAR (b.getSample (0, 511), 1.0f, 1e-4f);

    ReglagesEQ r;
    r.volume = -12.0f;
    // Volume alone changes, so no new FIR design is involved and the ramp starts on the very next
    // traiter call.
    moteur.poster (r);
    std::vector<float> sortie;
    // Four blocks (2048 samples) cover the 960-sample ramp and a stretch of its settled level.
    for (int i = 0; i < 4; ++i)
    {
        bloc();
        sortie.insert (sortie.end(), b.getReadPointer (0), b.getReadPointer (0) + 512);
    }
    // floor(0.02 × 48000) = 960 samples, i.e. 20 ms.
    const int rampe = (int) std::floor (0.02 * fs);
    for (int k : { 0, 1, 240, 480, 959, 960, 1500 })
    {
        // Geometric glide: -12 dB spread evenly in dB over the 960 samples of the ramp.
        const double attendu = std::pow (10.0, -12.0 / 20.0 * std::min (k + 1, rampe) / (double) rampe);
        EXPECT_NEAR (sortie[(size_t) k], attendu, 2e-4) << k;
    }
}

TEST (PhaseLineaire, volumeNonNumeriqueVautZeroDb)
{
    PhaseLineaire moteur;
    ReglagesEQ r;
    r.volume = std::numeric_limits<float>::quiet_NaN();
    // The NaN goes both through preparer and through poster, so both paths must fall back to a
    // unit target.
    moteur.preparer (48000.0, 512, 1, r);
    moteur.poster (r);
    EXPECT_FLOAT_EQ (moteur.lissageVolume.getTargetValue(), 1.0f);
    r.volume = -200.0f; // limited to the range: never a gain of 0 that a multiplicative ramp cannot leave
    moteur.poster (r);
    EXPECT_GT (moteur.lissageVolume.getTargetValue(), 0.0f);
    r.volume = 0.0f;
    moteur.poster (r);
    // After the extreme values, twenty blocks of 0.5 through the ramp back to 0 dB must yield only
    // finite samples.
    juce::AudioBuffer<float> b (1, 2048);
    for (int i = 0; i < 20; ++i)
    {
        juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.5f, 2048);
        moteur.traiter (b, 1, 2048);
        for (int k = 0; k < 2048; ++k)
            ASSERT_TRUE (std::isfinite (b.getSample (0, k)));
    }
}

TEST (PhaseLineaire, plusieursChangementsRapidesUneConception)
{
    // With the designer stopped, the pending slot stays put and can be read without its lock.
    PhaseLineaire moteur;
    moteur.preparer (48000.0, 512, 2, ReglagesEQ());
    // The argument is a timeout in milliseconds for stopping the designer thread.
    moteur.stopThread (2000);
    ReglagesEQ r;
    for (int i = 1; i <= 5; ++i)
    {
        r.graveGain = (float) i;
        moteur.poster (r);
    }
    EXPECT_TRUE (moteur.enAttente);
    // Five posts leave a single pending request that holds the latest settings (graveGain 5), not
    // a queue of five.
    EXPECT_EQ (moteur.reglagesEnAttente.graveGain, 5.0f);

    // A volume or threshold change alone asks for nothing.
    PhaseLineaire autre;
    autre.preparer (48000.0, 512, 2, ReglagesEQ());
    autre.stopThread (2000);
    ReglagesEQ v;
    v.volume = -3.0f;
    v.cloches[0].seuil = -50.0f;
    autre.poster (v);
    EXPECT_FALSE (autre.enAttente);
}

TEST (PhaseLineaire, unChangementAtteintLaSortie)
{
    // The new curve arrives after the 20 ms poll, the design and the convolution's own cross-fade.
    const double fs = 48000.0;
    PhaseLineaire moteur;
    moteur.preparer (fs, 512, 1, ReglagesEQ());
    ReglagesEQ r;
    r.graveGain = -12.0f;
    r.graveFreq = 500.0f;
    vexalune::ReponseEQ modele;
    modele.concevoir (r, fs);
    // The expected steady peak is the model's linear gain at 50 Hz, well below the 500 Hz shelf
    // corner.
    const float attendu = (float) std::pow (10.0, modele.gainDb (50.0) / 20.0);

    const int n = moteur.tailleFir.load();
    juce::AudioBuffer<float> b (1, 512);
    // A 50 Hz sine, with t carried across blocks so the phase stays continuous from one block to
    // the next.
    const double w = 2.0 * juce::MathConstants<double>::pi * 50.0 / fs;
    long long t = 0;
    auto bloc = [&]
    {
        // Every block posts the same settings again, so the request is offered whenever the
        // designer next polls.
        moteur.poster (r);
        float crete = 0.0f;
        for (int i = 0; i < 512; ++i, ++t)
            b.setSample (0, i, (float) std::sin (w * (double) t));
        moteur.traiter (b, 1, 512);
        for (int i = 0; i < 512; ++i)
            crete = std::max (crete, std::abs (b.getSample (0, i)));
        return crete;
    };
    // The warm-up blocks run back to back, faster than real time, and fill the FIR delay (N + 4096
    // samples) before the timing starts.
    for (int debut = 0; debut < n + 4096; debut += 512)
        bloc();

    // At real-time pace the change reaches the output within a fraction of a second.
    const auto debutMs = juce::Time::getMillisecondCounterHiRes();
    // essai::limiteVivacite derives the allowed time from 500 ms.
    const auto limiteMs = essai::limiteVivacite (500.0);
    // Waits until the peak falls below the midpoint between unity and the target. Each 10 ms sleep
    // roughly matches a 512-sample block at 48 kHz (about 10.7 ms), so the loop keeps close to
    // real-time pace.
    while (bloc() > 0.5f * (1.0f + attendu) && juce::Time::getMillisecondCounterHiRes() < debutMs + limiteMs)
        juce::Thread::sleep (10);
    const auto delaiMs = juce::Time::getMillisecondCounterHiRes() - debutMs;
    std::cout << "[ change   ] reached the output after " << delaiMs << " ms\n";
    EXPECT_LT (delaiMs, limiteMs);

    float crete = 0.0f;
    // Forty more blocks (20480 samples) without sleeping let the cross-fade finish before the
    // settled level is checked.
    for (int i = 0; i < 40; ++i) // past the convolution's cross-fade
        crete = bloc();
    EXPECT_NEAR (crete, attendu, 0.01f);
}

TEST (PhaseLineaire, frequenceInutilisablePriseCommeQuaranteHuitKilohertz)
{
    // Zero, negative, NaN and infinite rates must all fall back to 48 kHz behaviour: 16384 taps,
    // with the unit impulse at index 8192.
    for (double fs :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        PhaseLineaire moteur;
        moteur.preparer (fs, 512, 2, ReglagesEQ());
        EXPECT_EQ (moteur.tailleFir.load(), 16384) << fs;
        const auto h = reponseImpulsionnelle (moteur, 16384);
        EXPECT_NEAR (h[8192], 1.0f, 1e-4f) << fs;
    }
}
