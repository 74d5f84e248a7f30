/*
 * Tests ReponseEQ, the analytic magnitude model. The tests cover neutral settings, known textbook
 * points, clamping of out-of-range frequencies, and agreement with the reference sections for
 * every casExtremes setting at three rates. concu designs a fresh model, at 48 kHz unless another
 * rate is given.
 */
#include "dsp/ReponseEQ.h"
#include "tests/dsp/ReferenceManuel.h"

#include <gtest/gtest.h>

#include <cmath>

using vexalune::ReglagesEQ;
using vexalune::ReponseEQ;

namespace
{
ReponseEQ concu (const ReglagesEQ& r, double fs = 48000.0)
{
    ReponseEQ rep;
    rep.concevoir (r, fs);
    return rep;
}
} // namespace

TEST (ReponseEQ, reglagesNeutresDonnentLeVolumeSeul)
{
    ReglagesEQ r;
    // Neutral settings must produce no section at all.
    EXPECT_EQ (concu (r).nbSections, 0);
    r.volume = -12.0f;
    // 20 Hz is below the high-pass threshold, so the low cut adds no section and the response is
    // the volume alone, flat from 0 Hz to Nyquist.
    r.coupeBas = 20.0f;
    r.cloches[1].freq = 3000.0f; // a 0 dB bell adds nothing
    const auto rep = concu (r);
    EXPECT_EQ (rep.nbSections, 0);
    for (double f : { 0.0, 20.0, 1000.0, 24000.0 })
        EXPECT_NEAR (rep.gainDb (f), -12.0, 1e-12);
}

TEST (ReponseEQ, pointsConnus)
{
    struct Cas
    {
        const char* nom;
        void (*regler) (ReglagesEQ&);
        double f, attendu, tolerance;
    };
    // 10·log10(0.5) ≈ −3.0103 dB, the half-power point. At the cutoff a high-pass section's gain
    // equals its Q, so 1/√2 for 12 dB/oct, and 0.5412 × 1.3066 ≈ 0.7071 for 24.
    const double moins3 = 10.0 * std::log10 (0.5);
    const Cas table[] = {
        { "coupe 12 a 100", [] (ReglagesEQ& r) { r.coupeBas = 100.0f; }, 100.0, moins3, 1e-9 },
        { "coupe 12 a 50", [] (ReglagesEQ& r) { r.coupeBas = 100.0f; }, 50.0, -12.3, 0.05 },
        { "coupe 24 a 100",
          [] (ReglagesEQ& r)
          {
              r.coupeBas = 100.0f;
              r.penteBas = 24;
          },
          100.0, moins3, 1e-9 },
        { "coupe 24 a 50",
          [] (ReglagesEQ& r)
          {
              r.coupeBas = 100.0f;
              r.penteBas = 24;
          },
          50.0, -24.1, 0.05 },
        { "cloche +6", [] (ReglagesEQ& r) { r.cloches[1].gain = 6.0f; }, 1000.0, 6.0, 1e-9 },
        { "grave +6 au coude", [] (ReglagesEQ& r) { r.graveGain = 6.0f; }, 100.0, 3.0, 1e-9 },
        { "grave +6 a 10 Hz", [] (ReglagesEQ& r) { r.graveGain = 6.0f; }, 10.0, 6.0, 0.05 },
        { "grave +6 a 10 kHz", [] (ReglagesEQ& r) { r.graveGain = 6.0f; }, 10000.0, 0.0, 0.01 },
        { "aigu -6 au coude", [] (ReglagesEQ& r) { r.aiguGain = -6.0f; }, 8000.0, -3.0, 1e-9 },
    };
    for (const auto& t : table)
    {
        ReglagesEQ r;
        t.regler (r);
        EXPECT_NEAR (concu (r).gainDb (t.f), t.attendu, t.tolerance) << t.nom;
    }
}

TEST (ReponseEQ, frequencesHorsPlage)
{
    ReglagesEQ r;
    r.aiguGain = 9.0f;
    r.coupeBas = 300.0f;
    const auto rep = concu (r);
    // Frequencies above Nyquist are treated as 24000 Hz, and negative or NaN ones as 0 Hz.
    EXPECT_EQ (rep.gainDb (30000.0), rep.gainDb (24000.0));
    EXPECT_EQ (rep.gainDb (-5.0), rep.gainDb (0.0));
    EXPECT_EQ (rep.gainDb (std::nan ("")), rep.gainDb (0.0));
    // At DC a high-pass has a true zero, which the model reports as a −300 dB floor rather than
    // −infinity.
    EXPECT_EQ (rep.gainDb (0.0), -300.0); // a high-pass has nothing at DC
}

// The model against the cookbook filters, for every extreme of every band at three rates.
TEST (ReponseEQ, egaleLesFormulesDeReference)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& cas : essai::casExtremes())
        {
            const auto rep = concu (cas.reglages, fs);
            const auto filtres = essai::filtresReference (cas.reglages, fs);
            double ecartMax = 0.0;
            // Steps of 1% from 20 Hz to 20 kHz give about 695 points; points below −60 dB in the
            // reference are skipped.
            for (double f = 20.0; f <= 20000.0; f *= 1.01)
            {
                const double ref = essai::reponseReferenceDb (filtres, cas.reglages.volume, f, fs);
                if (ref > -60.0)
                    ecartMax = std::max (ecartMax, std::abs (rep.gainDb (f) - ref));
            }
            // Both sides are exact double arithmetic of the same bilinear filters.
            EXPECT_LT (ecartMax, 1e-6) << cas.nom << " at " << fs;
        }
    }
}
