/*
 * Tests a partitioned stereo convolution against a direct double-precision convolution. A Banc
 * holds one convolution prepared with four kernel places, plus the two work buffers that remplir
 * fills from. Each kernel passes through reserver, remplir, publier and prendre before installer
 * or programmer may use it. The tests check the partition layout, bit-identical output whatever
 * the block sizes, cross-fades between kernels at a scheduled instant, the schedule's capacity and
 * replacement rules, the reset, and that nothing allocates once prepared.
 */
#include "dsp/ConvolutionPartitionnee.h"
#include "dsp/ConcepteurFir.h"
#include "outils/CompteurAllocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using vexalune::ConvolutionPartitionnee;

namespace
{
using Signal = std::vector<float>;

// Uniform noise in [-0.5, 0.5), fixed by the seed, so each input and its reference are the same on
// every run.
Signal bruit (int n, unsigned graine)
{
    std::mt19937 alea (graine);
    std::uniform_real_distribution<float> u (-0.5f, 0.5f);
    Signal s ((size_t) n);
    for (auto& v : s)
        v = u (alea);
    return s;
}

// A FIR of decaying noise: energy in every partition, the first taps included.
Signal firAleatoire (int n, unsigned graine)
{
    // The taper e^(-3i/n) runs from 1 at the first tap to about 0.05 at the last, so even the last
    // partition carries some energy.
    auto h = bruit (n, graine);
    for (int i = 0; i < n; ++i)
        h[(size_t) i] *= (float) std::exp (-3.0 * i / n);
    return h;
}

// y[t] = sum h[k] x[t - k], in double precision.
std::vector<double> convolutionDirecte (const Signal& h, const Signal& x)
{
    // The output is only as long as x, so the tail past the input is dropped; the condition k <= t
    // treats samples before t = 0 as silence, as a convolution started from rest does.
    std::vector<double> y (x.size(), 0.0);
    for (size_t t = 0; t < x.size(); ++t)
        for (size_t k = 0; k < h.size() && k <= t; ++k)
            y[t] += (double) h[k] * (double) x[t - k];
    return y;
}

// A convolution with its kernels, driven in blocks of given sizes.
struct Banc
{
    Banc (int n, int fondu = 64) : tailleFir (n)
    {
        // preparer has to come before tailleTravail, because the work buffers are sized from the
        // prepared convolution.
        conv.preparer (n, 4, fondu);
        travailRe.resize ((size_t) conv.tailleTravail());
        travailIm.resize ((size_t) conv.tailleTravail());
    }

    int charger (const Signal& h)
    {
        // This is the order a kernel needs before it can be installed or scheduled: reserve a
        // place, transform the taps through the work buffers, publish it, then take it.
        const int k = conv.reserver();
        conv.remplir (k, h.data(), travailRe.data(), travailIm.data());
        conv.publier (k);
        conv.prendre (k);
        return k;
    }

    // Processes x[debut .. fin) (both channels) in blocks drawn from `tailles` in turn.
    void traiter (const Signal& g, const Signal& d, Signal& sg, Signal& sd, size_t debut, size_t fin,
                  const std::vector<int>& tailles)
    {
        size_t t = debut;
        // Block sizes are drawn from tailles in turn, and the last block is cut to what remains.
        // For example, with {512} and fin = 3849, seven blocks of 512 make 3584 samples, then a
        // final block of 265.
        for (size_t b = 0; t < fin; ++b)
        {
            const int n = (int) std::min ((size_t) tailles[b % tailles.size()], fin - t);
            // The input is copied into the output span first, because traiter works in place on
            // the channel pointers.
            std::copy (g.begin() + (long) t, g.begin() + (long) t + n, sg.begin() + (long) t);
            std::copy (d.begin() + (long) t, d.begin() + (long) t + n, sd.begin() + (long) t);
            float* canaux[2] = { sg.data() + t, sd.data() + t };
            conv.traiter (canaux, 2, n);
            t += (size_t) n;
        }
    }

    int tailleFir;
    ConvolutionPartitionnee conv;
    std::vector<float> travailRe, travailIm;
};

// Largest absolute error over [debut, fin); a range that starts at or past its end gives 0.
double ecartMax (const Signal& y, const std::vector<double>& reference, size_t debut, size_t fin)
{
    double pire = 0.0;
    for (size_t t = debut; t < fin; ++t)
        pire = std::max (pire, std::abs ((double) y[t] - reference[t]));
    return pire;
}
} // namespace

TEST (ConvolutionPartitionnee, decoupageCouvreLeFirSansLatence)
{
    for (int n : { 1024, 16384, 32768, 65536 })
    {
        // The first partition must start right after the head part, and each one after that must
        // start where the previous one ends.
        int attendu = ConvolutionPartitionnee::tailleTete;
        int plusGrande = 0;
        for (const auto& niv : ConvolutionPartitionnee::decoupage (n))
        {
            EXPECT_EQ (niv.debut, attendu) << n;
            EXPECT_EQ (niv.debut % niv.taille, 0) << n;
            // This checks that every partition starts at least two of its own blocks into the FIR.
            EXPECT_GE (niv.debut, 2 * niv.taille) << n; // its work has a whole block to run
            attendu = niv.debut + niv.nombre * niv.taille;
            plusGrande = std::max (plusGrande, niv.taille);
        }
        // The partitions must end exactly at n, and the largest must be n/8; for n = 65536 that is
        // 8192.
        EXPECT_EQ (attendu, n);
        EXPECT_EQ (plusGrande, n / 8);
    }
}

// Both channels, any block sizes (1 sample up to several partitions): the textbook convolution, and the
// same bits whatever the blocks.
TEST (ConvolutionPartitionnee, egaleLaConvolutionDirecteQuelsQueSoientLesBlocs)
{
    for (int n : { 1024, 4096 })
    {
        const auto h = firAleatoire (n, (unsigned) n);
        // The extra 777 samples keep the length off any multiple of the block sizes, so the last
        // block is a partial one.
        const size_t longueur = (size_t) (3 * n + 777);
        const auto g = bruit ((int) longueur, 1u), d = bruit ((int) longueur, 2u);
        const auto refG = convolutionDirecte (h, g), refD = convolutionDirecte (h, d);

        std::vector<Signal> sorties;
        // The second pattern mixes one-sample blocks with blocks larger than a partition, so its
        // block edges fall everywhere.
        for (const auto& tailles : std::vector<std::vector<int>> { { 512 }, { 1, 7, 64, 300, 2000, 63, 65 } })
        {
            Banc b (n);
            b.conv.installer (b.charger (h));
            Signal sg (longueur), sd (longueur);
            b.traiter (g, d, sg, sd, 0, longueur, tailles);
            EXPECT_LT (ecartMax (sg, refG, 0, longueur), 2e-5) << n;
            EXPECT_LT (ecartMax (sd, refD, 0, longueur), 2e-5) << n;
            sorties.push_back (sg);
        }
        // The two runs must match bit for bit, not just within the tolerance.
        EXPECT_EQ (std::memcmp (sorties[0].data(), sorties[1].data(), longueur * sizeof (float)), 0) << n;
    }
}

// The incoming FIR runs on the whole input history from the first sample of its fade: before the fade the
// output is FIR A's convolution, after it FIR B's, and in between their linear cross-fade.
TEST (ConvolutionPartitionnee, passageSurLeMemeHistorique)
{
    const int n = 2048, fondu = 100;
    const auto a = firAleatoire (n, 11u), b = firAleatoire (n, 12u);
    const size_t longueur = 5 * (size_t) n;
    const auto g = bruit ((int) longueur, 3u), d = bruit ((int) longueur, 4u);
    const auto aG = convolutionDirecte (a, g), bG = convolutionDirecte (b, g);
    const auto aD = convolutionDirecte (a, d), bD = convolutionDirecte (b, d);

    for (int bloc : { 1, 64, 333 })
    {
        Banc banc (n, fondu);
        banc.conv.installer (banc.charger (a));
        Signal sg (longueur), sd (longueur);
        // Scheduling happens in the middle of a block (2n + 17), not on a block edge.
        const size_t programmation = 2 * (size_t) n + 17;
        banc.traiter (g, d, sg, sd, 0, programmation, { bloc });
        // The earliest instant the schedule accepts: the current sample count plus the minimum
        // lead.
        const int64_t instant = banc.conv.instant() + banc.conv.avanceMinimale();
        ASSERT_TRUE (banc.conv.programmer (banc.charger (b), instant));
        banc.traiter (g, d, sg, sd, programmation, longueur, { bloc });

        const auto t0 = (size_t) instant;
        EXPECT_LT (ecartMax (sg, aG, 0, t0), 2e-5) << bloc;
        EXPECT_LT (ecartMax (sd, aD, 0, t0), 2e-5) << bloc;
        EXPECT_LT (ecartMax (sg, bG, t0 + fondu, longueur), 2e-5) << bloc;
        EXPECT_LT (ecartMax (sd, bD, t0 + fondu, longueur), 2e-5) << bloc;
        double pire = 0.0;
        for (size_t t = t0; t < t0 + fondu; ++t)
        {
            // The weight of B rises linearly. With fondu = 100 it is 0.01 at t0 and reaches 1 at
            // t0 + 99, so from t0 + fondu on the output is B alone.
            const double w = (double) (t - t0 + 1) / fondu;
            pire = std::max (pire, std::abs (sg[t] - ((1.0 - w) * aG[t] + w * bG[t])));
        }
        EXPECT_LT (pire, 2e-5) << bloc;
    }
}

// Kernels come back free once their fade is over; a kernel not yet started gives way to a newer one at
// its instant; a full schedule refuses more.
TEST (ConvolutionPartitionnee, programmeDesNoyaux)
{
    const int n = 1024, fondu = 64;
    Banc banc (n, fondu);
    const auto a = firAleatoire (n, 21u), b = firAleatoire (n, 22u), c = firAleatoire (n, 23u);
    const int ka = banc.charger (a);
    banc.conv.installer (ka);
    const size_t longueur = 6 * (size_t) n;
    const auto g = bruit ((int) longueur, 5u), d = bruit ((int) longueur, 6u);
    Signal sg (longueur), sd (longueur);
    banc.traiter (g, d, sg, sd, 0, 1000, { 100 });

    // The extra 500 samples keep kb's work from having started, so it can still be replaced.
    const int64_t instant = banc.conv.instant() + banc.conv.avanceMinimale() + 500;
    const int kb = banc.charger (b);
    ASSERT_TRUE (banc.conv.programmer (kb, instant));
    EXPECT_TRUE (banc.conv.dernierRemplacable());
    const int kc = banc.charger (c);
    // Replacing the last kernel frees kb, and kc takes over kb's instant.
    ASSERT_TRUE (banc.conv.remplacerDernier (kc));
    EXPECT_EQ (banc.conv.etat (kb), ConvolutionPartitionnee::libre);
    EXPECT_EQ (banc.conv.noyauDernier(), kc);

    // Two more fill the four places; the last cannot be replaced once its work is near.
    const int kd = banc.charger (a), ke = banc.charger (b);
    ASSERT_TRUE (banc.conv.programmer (kd, instant + fondu));
    ASSERT_TRUE (banc.conv.programmer (ke, instant + 2 * fondu));
    EXPECT_TRUE (banc.conv.programmePlein());
    // All four places are in use, so a fifth kernel is refused.
    EXPECT_FALSE (banc.conv.programmer (banc.conv.reserver(), instant + 3 * fondu));

    banc.traiter (g, d, sg, sd, 1000, longueur, { 100 });
    EXPECT_FALSE (banc.conv.dernierRemplacable());
    const auto refC = convolutionDirecte (c, g), refB = convolutionDirecte (b, g);
    // Only sample instant + fondu - 1 is checked here: the fade weight there is 1, so the output
    // is c alone.
    EXPECT_LT (ecartMax (sg, refC, (size_t) instant + fondu - 1, (size_t) instant + fondu), 2e-5);
    // From instant + 3*fondu on, only ke (FIR b) remains in the output.
    EXPECT_LT (ecartMax (sg, refB, (size_t) instant + 3 * fondu, longueur), 2e-5);
    // The kernels whose fades have ended are back to free; ke is still marked as scheduled.
    for (int k : { ka, kc, kd })
        EXPECT_EQ (banc.conv.etat (k), ConvolutionPartitionnee::libre) << k;
    EXPECT_EQ (banc.conv.etat (ke), ConvolutionPartitionnee::programme);
}

// After a reset the output is the convolution of what came after it, by the last kernel scheduled.
TEST (ConvolutionPartitionnee, reinitialiserOublieLePasse)
{
    const int n = 1024;
    Banc banc (n);
    const auto a = firAleatoire (n, 31u), b = firAleatoire (n, 32u);
    banc.conv.installer (banc.charger (a));
    const size_t longueur = 5 * (size_t) n, coupure = 1500;
    auto g = bruit ((int) longueur, 7u), d = bruit ((int) longueur, 8u);
    Signal sg (longueur), sd (longueur);
    banc.traiter (g, d, sg, sd, 0, coupure, { 128 });
    // b is scheduled 10n samples ahead, well beyond the rest of the signal.
    ASSERT_TRUE (banc.conv.programmer (banc.charger (b), banc.conv.instant() + 10 * n));
    banc.conv.reinitialiser();
    banc.traiter (g, d, sg, sd, coupure, longueur, { 77 });

    // The reference is b's convolution of the input after the cut alone. It shows that the history
    // before the reset counts as silence, and that b applies from the cut despite its distant
    // instant.
    Signal apres (g.begin() + (long) coupure, g.end());
    const auto reference = convolutionDirecte (b, apres);
    double pire = 0.0;
    for (size_t t = coupure; t < longueur; ++t)
        pire = std::max (pire, std::abs (sg[t] - reference[t - coupure]));
    EXPECT_LT (pire, 2e-5);
}

// Neither the audio side nor a design allocates once prepared.
TEST (ConvolutionPartitionnee, niConvolutionNiConceptionNAllouent)
{
    const int n = 16384;
    Banc banc (n, 480);
    vexalune::ConcepteurFir concepteur;
    concepteur.preparer (48000.0, n);
    Signal taps ((size_t) n);
    vexalune::ReglagesEQ r;
    r.cloches[1].gain = 6.0f;
    const int k = banc.conv.reserver();
    // Allocations are counted only while each SurveillanceAllocations object is in scope.
    int allocations = 0;
    {
        essai::SurveillanceAllocations s;
        concepteur.concevoir (r, taps.data());
        banc.conv.remplir (k, taps.data(), banc.travailRe.data(), banc.travailIm.data());
        allocations = s.nombre();
    }
    EXPECT_EQ (allocations, 0);

    banc.conv.publier (k);
    banc.conv.prendre (k);
    banc.conv.installer (k);
    const auto g = bruit (4 * n, 9u);
    Signal sg (g.size()), sd (g.size());
    // The block sizes range from a single sample up to 20000, more than a whole 16384-tap FIR.
    const std::vector<int> tailles { 1, 100, 4096, 20000 };
    {
        essai::SurveillanceAllocations s;
        banc.traiter (g, g, sg, sd, 0, g.size(), tailles);
        allocations = s.nombre();
    }
    EXPECT_EQ (allocations, 0);
}
