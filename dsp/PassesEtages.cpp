/*
 * Runs the EQ stages and the bell detectors over one or two channels of doubles, choosing at run
 * time between the SIMD code and plain loops. Each plain kernel is a template on the stage count N
 * whose inner loop is unrolled at compile time; constexpr tables hold one instance per count, so
 * each passes entry point picks its kernel with a single index. Fixed passes apply one constant
 * state-space section per stage for the whole run, while line passes read coefficient rows that
 * change per sample. States are copied into locals before the sample loop and written back after
 * it, so the caller's EtatsEtage carry the filter memory from one call to the next.
 */
#include "dsp/PassesEtages.h"

#include "dsp/Avx.h"
#include "dsp/Derouler.h"
#include "dsp/PassesSimd.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vexalune
{
namespace
{
// One table entry per stage count, 1 .. nombreEtages.
template <template <size_t> class Passe, typename Fonction, size_t... N>
constexpr auto tableDe (std::index_sequence<N...>)
{
    // Entry 0 is null and entry N is the N-stage instance; fixes and parLignes reject counts
    // outside 1..nombreEtages before indexing, so the null entry is never called.
    return std::array<Fonction, (size_t) nombreEtages + 1> { nullptr, &Passe<N + 1>::lancer... };
}

template <size_t N>
struct FixesMono
{
    // The unnamed pointer is the second channel, which is unused here but keeps mono and stereo
    // kernels on the same PasseFixe signature.
    static void lancer (const ReponseEQ::Section* sec, EtatsEtage* etats, double* t, double*, int m) noexcept
    {
        double s1[N], s2[N];
        derouler::pour<N> (
            [&] (auto k)
            {
                s1[k] = etats[k].s1[0];
                s2[k] = etats[k].s2[0];
            });
        for (int i = 0; i < m; ++i)
        {
            double x = t[i];
            derouler::pour<N> (
                [&] (auto k)
                {
                    const auto& s = sec[k];
                    const double a = s1[k], b = s2[k];
                    // Stages run in series, so each stage's output becomes the next stage's input.
                    // Both states are computed from a and b as read before the update.
                    const double y = s.c1 * a + s.c2 * b + s.d * x;
                    s1[k] = s.a11 * a + s.a12 * b + s.b1 * x;
                    s2[k] = s.a21 * a + s.a22 * b + s.b2 * x;
                    x = y;
                });
            t[i] = x;
        }
        derouler::pour<N> (
            [&] (auto k)
            {
                etats[k].s1[0] = s1[k];
                etats[k].s2[0] = s2[k];
            });
    }
};

template <size_t N>
struct LignesMono
{
    static void lancer (const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats, double* t, double*,
                        int n) noexcept
    {
        double s1[N], s2[N];
        derouler::pour<N> (
            [&] (auto k)
            {
                s1[k] = etats[k].s1[0];
                s2[k] = etats[k].s2[0];
            });
        for (int j = 0; j < n; ++j)
        {
            double x = t[j];
            derouler::pour<N> (
                [&] (auto q)
                {
                    const LignesEtage& l = *lignes[q];
                    const double a = s1[q], b = s2[q];
                    const double y = l.c1[j] * a + l.c2[j] * b + l.d[j] * x;
                    // The rows hold only a11, b1, a22 and b2, so the update uses −b1 as a12, b1 as
                    // a21 and b1 as the input gain of s1.
                    s1[q] = l.a11[j] * a + l.b1[j] * (x - b);
                    s2[q] = l.b1[j] * a + l.a22[j] * b + l.b2[j] * x;
                    // When seuils[q] is set, an output whose magnitude is below the row's plancher
                    // is replaced by 0 before the next stage. Rows written by ecrireFixes have
                    // plancher 0, and |y| < 0 never holds, so those rows never flush.
                    x = (seuils[q] && std::abs (y) < l.plancher[j]) ? 0.0 : y;
                });
            t[j] = x;
        }
        derouler::pour<N> (
            [&] (auto k)
            {
                etats[k].s1[0] = s1[k];
                etats[k].s2[0] = s2[k];
            });
    }
};

// The detectors one channel after the other: with two channels the louder one drives the envelope.
template <size_t N, int nbCanaux>
struct DetecteursScalaires
{
    static void lancer (DetecteurBande* d, const double* x0, const double* x1, int n) noexcept
    {
        double e1[N][2], e2[N][2], p[N];
        derouler::pour<N> (
            [&] (auto i)
            {
                // Both channel slots are loaded and stored even with one channel; in mono, slot 1
                // is written back unchanged.
                for (int c = 0; c < 2; ++c)
                {
                    e1[i][c] = d[i].e1[c];
                    e2[i][c] = d[i].e2[c];
                }
                p[i] = d[i].puissance;
            });
        // x1 is read only when nbCanaux is 2.
        const double* x[2] = { x0, x1 };
        for (int s = 0; s < n; ++s)
            derouler::pour<N> (
                [&] (auto i)
                {
                    const auto& di = d[i];
                    double y2 = 0.0;
                    for (int c = 0; c < nbCanaux; ++c)
                    {
                        const double v3 = x[c][s] - e2[i][c];
                        // Trapezoidal SVF step: bande and bas are the band and low outputs, and
                        // each state moves to twice its output minus its old value.
                        const double bande = di.a1 * e1[i][c] + di.a2 * v3;
                        const double bas = e2[i][c] + di.a2 * e1[i][c] + di.a3 * v3;
                        e1[i][c] = 2.0 * bande - e1[i][c];
                        e2[i][c] = 2.0 * bas - e2[i][c];
                        const double y = di.k * bande;
                        y2 = std::max (y2, y * y);
                    }
                    // One-pole follower on the larger squared band output: with enveloppe 0.01,
                    // starting from p = 0 with y2 = 1, p is 0.01 after one sample and about 0.63
                    // after 100.
                    p[i] += (y2 - p[i]) * di.enveloppe;
                });
        derouler::pour<N> (
            [&] (auto i)
            {
                for (int c = 0; c < 2; ++c)
                {
                    d[i].e1[c] = e1[i][c];
                    d[i].e2[c] = e2[i][c];
                }
                d[i].puissance = p[i];
            });
    }
};

// The two channels' stage states, into locals for a pass and back.
template <size_t N>
void chargerEtats (const EtatsEtage* etats, double (&s1)[N][2], double (&s2)[N][2]) noexcept
{
    // Copies both channels' states into local arrays for a pass; rangerEtats writes them back
    // afterwards.
    derouler::pour<N> (
        [&] (auto k)
        {
            for (int c = 0; c < 2; ++c)
            {
                s1[k][c] = etats[k].s1[c];
                s2[k][c] = etats[k].s2[c];
            }
        });
}

template <size_t N>
void rangerEtats (EtatsEtage* etats, const double (&s1)[N][2], const double (&s2)[N][2]) noexcept
{
    derouler::pour<N> (
        [&] (auto k)
        {
            for (int c = 0; c < 2; ++c)
            {
                etats[k].s1[c] = s1[k][c];
                etats[k].s2[c] = s2[k][c];
            }
        });
}

// Two channels without SSE2: the same equations, one channel after the other inside each stage.
template <size_t N>
struct FixesStereo
{
    static void lancer (const ReponseEQ::Section* sec, EtatsEtage* etats, double* t0, double* t1, int m) noexcept
    {
        // Same equations as FixesMono; for each stage, channel 0 is computed before channel 1, and
        // the two never mix.
        double s1[N][2], s2[N][2];
        chargerEtats<N> (etats, s1, s2);
        for (int i = 0; i < m; ++i)
        {
            double x[2] = { t0[i], t1[i] };
            derouler::pour<N> (
                [&] (auto k)
                {
                    const auto& s = sec[k];
                    for (int c = 0; c < 2; ++c)
                    {
                        const double a = s1[k][c], b = s2[k][c];
                        const double y = s.c1 * a + s.c2 * b + s.d * x[c];
                        s1[k][c] = s.a11 * a + s.a12 * b + s.b1 * x[c];
                        s2[k][c] = s.a21 * a + s.a22 * b + s.b2 * x[c];
                        x[c] = y;
                    }
                });
            t0[i] = x[0];
            t1[i] = x[1];
        }
        rangerEtats<N> (etats, s1, s2);
    }
};

template <size_t N>
struct LignesStereo
{
    static void lancer (const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats, double* t0, double* t1,
                        int n) noexcept
    {
        double s1[N][2], s2[N][2];
        chargerEtats<N> (etats, s1, s2);
        for (int j = 0; j < n; ++j)
        {
            double x[2] = { t0[j], t1[j] };
            derouler::pour<N> (
                [&] (auto q)
                {
                    const LignesEtage& l = *lignes[q];
                    for (int c = 0; c < 2; ++c)
                    {
                        const double a = s1[q][c], b = s2[q][c];
                        const double y = l.c1[j] * a + l.c2[j] * b + l.d[j] * x[c];
                        // Same row layout as in LignesMono: −b1 stands for a12 and b1 for a21.
                        s1[q][c] = l.a11[j] * a + l.b1[j] * (x[c] - b);
                        s2[q][c] = l.b1[j] * a + l.a22[j] * b + l.b2[j] * x[c];
                        x[c] = (seuils[q] && std::abs (y) < l.plancher[j]) ? 0.0 : y;
                    }
                });
            t0[j] = x[0];
            t1[j] = x[1];
        }
        rangerEtats<N> (etats, s1, s2);
    }
};

template <size_t N>
using DetecteursDeux = DetecteursScalaires<N, 2>;

template <size_t N>
using DetecteursUn = DetecteursScalaires<N, 1>;

using PasseFixe = void (*) (const ReponseEQ::Section*, EtatsEtage*, double*, double*, int) noexcept;
using PasseLignes = void (*) (const LignesEtage* const*, const bool*, EtatsEtage*, double*, double*, int) noexcept;

constexpr auto suite = std::make_index_sequence<(size_t) nombreEtages> {};
constexpr auto fixesMono = tableDe<FixesMono, PasseFixe> (suite);
constexpr auto fixesStereo = tableDe<FixesStereo, PasseFixe> (suite);
constexpr auto lignesMono = tableDe<LignesMono, PasseLignes> (suite);
constexpr auto lignesStereo = tableDe<LignesStereo, PasseLignes> (suite);

using PasseDetecteurs = void (*) (DetecteurBande*, const double*, const double*, int) noexcept;
// Detector tables cover 1 to 3 bands; detecteurs rejects any other count before indexing.
constexpr std::array<PasseDetecteurs, 4> detecteursUn { nullptr, &DetecteursUn<1>::lancer, &DetecteursUn<2>::lancer,
                                                        &DetecteursUn<3>::lancer };
constexpr std::array<PasseDetecteurs, 4> detecteursDeux { nullptr, &DetecteursDeux<1>::lancer,
                                                          &DetecteursDeux<2>::lancer, &DetecteursDeux<3>::lancer };
} // namespace

void LignesEtage::ecrireInterpolees (int debut, int nombre, const CoefficientsSvf& dep, const CoefficientsSvf& fin,
                                     int base, double pas, double p) noexcept
{
    const double dg = fin.g - dep.g, dk = fin.k - dep.k;
    const double dm0 = fin.m0 - dep.m0, dm1 = fin.m1 - dep.m1, dm2 = fin.m2 - dep.m2;
    int q = 0;
    // The SIMD path writes the first q rows and returns q; the scalar loop finishes the rest, so
    // any prefix length is handled.
    if (passes::simd::disponible())
        q = passes::simd::ecrireInterpolees (*this, debut, nombre, dep, fin, base, pas, p, passes::avxEnService());
    for (; q < nombre; ++q)
    {
        const double f = (double) (base + 1 + q) * pas;
        ecrire (debut + q, dep.g + dg * f, dep.k + dk * f, dep.m0 + dm0 * f, dep.m1 + dm1 * f, dep.m2 + dm2 * f, p);
    }
}

void LignesEtage::ecrireFixes (int debut, const ReponseEQ::Section& s) noexcept
{
    // Fills every row from debut to the end of the segment with the same section; plancher 0 turns
    // the flush off.
    for (int j = debut; j < tailleSegment; ++j)
    {
        a11[j] = s.a11;
        b1[j] = s.b1;
        a22[j] = s.a22;
        b2[j] = s.b2;
        c1[j] = s.c1;
        c2[j] = s.c2;
        d[j] = s.d;
        plancher[j] = 0.0;
    }
}

namespace passes
{
namespace
{
// Hardware support is read once, during static initialisation; avxAutorise can change later from
// any thread. Relaxed order is enough because no other data is published through this flag, so a
// pass may see a change one call late.
const bool avxMateriel = avxDisponible();
std::atomic<bool> avxAutorise { true };
} // namespace

bool avxEnService() noexcept
{
    return avxMateriel && avxAutorise.load (std::memory_order_relaxed);
}

void autoriserAvx (bool oui) noexcept
{
    avxAutorise.store (oui, std::memory_order_relaxed);
}

void fixes (int nbCanaux, int nombre, const ReponseEQ::Section* sections, EtatsEtage* etats, double* canal0,
            double* canal1, int m) noexcept
{
    // An out-of-range count returns without touching the buffers or the states.
    if (nombre < 1 || nombre > nombreEtages)
        return;
    // Only two-channel runs use the SIMD kernels; a single channel always takes the plain path.
    if (nbCanaux == 2 && simd::disponible())
        simd::fixes (nombre, sections, etats, canal0, canal1, m, avxEnService());
    else
        (nbCanaux == 2 ? fixesStereo : fixesMono)[(size_t) nombre](sections, etats, canal0, canal1, m);
}

void parLignes (int nbCanaux, int nombre, const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats,
                double* canal0, double* canal1, int n) noexcept
{
    if (nombre < 1 || nombre > nombreEtages)
        return;
    if (nbCanaux == 2 && simd::disponible())
        simd::parLignes (nombre, lignes, seuils, etats, canal0, canal1, n, avxEnService());
    else
        (nbCanaux == 2 ? lignesStereo : lignesMono)[(size_t) nombre](lignes, seuils, etats, canal0, canal1, n);
}

void detecteurs (int nbCanaux, int nombre, DetecteurBande* d, const double* canal0, const double* canal1,
                 int n) noexcept
{
    // There are at most three detectors, one per bell.
    if (nombre < 1 || nombre > 3)
        return;
    if (nbCanaux == 2 && simd::disponible())
        simd::detecteurs (nombre, d, canal0, canal1, n, avxEnService());
    else
        (nbCanaux == 2 ? detecteursDeux : detecteursUn)[(size_t) nombre](d, canal0, canal1, n);
}
} // namespace passes
} // namespace vexalune
