// The two-channel loops of the EQ's stages in SSE2 registers, and the filling of the rows, each built twice:
// for the SSE2 encoding and for the AVX encoding, chosen at run time.
#include "dsp/PassesSimd.h"

#include "dsp/Avx.h"
#include "dsp/Derouler.h"

#include <array>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
// VEXALUNE_SSE2 is set where the compiler targets SSE2: GCC and Clang define __SSE2__, and MSVC
// defines _M_X64, where x64 always has SSE2. Everything below depends on it. Without it, only the
// empty stubs at the end are built.
#define VEXALUNE_SSE2 1
#include <emmintrin.h>
#if VEXALUNE_AVX
#include <immintrin.h>
#endif
#endif

namespace vexalune::passes::simd
{
#if VEXALUNE_SSE2
namespace
{
// A fixed stage with each coefficient in both halves of a register.
struct SectionPaire
{
    // The coefficients are broadcast into both lanes once, before the sample loop, so that loop
    // does no set1 work. The low lane serves channel 0 and the high lane channel 1.
    __m128d c1, c2, d, a11, a12, b1, a21, a22, b2;
};

// N is a compile-time count, so derouler::pour<N> hands each lambda a constant index. The arrays
// of states and coefficients can then live in registers instead of indexed memory.
template <size_t N>
struct FixesStereo
{
    static TOUJOURS_EN_LIGNE void corps (const ReponseEQ::Section* sec, EtatsEtage* etats, double* t0, double* t1,
                                         int m) noexcept
    {
        SectionPaire p[N];
        __m128d s1[N], s2[N];
        derouler::pour<N> (
            [&] (auto k)
            {
                const auto& s = sec[k];
                p[k] = { _mm_set1_pd (s.c1),  _mm_set1_pd (s.c2),  _mm_set1_pd (s.d),
                         _mm_set1_pd (s.a11), _mm_set1_pd (s.a12), _mm_set1_pd (s.b1),
                         _mm_set1_pd (s.a21), _mm_set1_pd (s.a22), _mm_set1_pd (s.b2) };
                // These are unaligned loads because EtatsEtage declares no alignment. s1[0] and
                // s2[0] land in the low lane, which is channel 0.
                s1[k] = _mm_loadu_pd (etats[k].s1);
                s2[k] = _mm_loadu_pd (etats[k].s2);
            });
        for (int i = 0; i < m; ++i)
        {
            // _mm_set_pd takes the high lane first, so t0[i] goes to the low lane, matching the
            // lane order of the states.
            __m128d x = _mm_set_pd (t1[i], t0[i]);
            derouler::pour<N> (
                [&] (auto k)
                {
                    const SectionPaire& s = p[k];
                    // The old states are held in a and b so that y and both new states all use the
                    // previous sample's states. Writing s1[k] first and then reading it for s2
                    // would break the state-space recursion.
                    const __m128d a = s1[k], b = s2[k];
                    const __m128d y =
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (s.c1, a), _mm_mul_pd (s.c2, b)), _mm_mul_pd (s.d, x));
                    s1[k] =
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (s.a11, a), _mm_mul_pd (s.a12, b)), _mm_mul_pd (s.b1, x));
                    s2[k] =
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (s.a21, a), _mm_mul_pd (s.a22, b)), _mm_mul_pd (s.b2, x));
                    // This stage's output becomes the next stage's input, so the stages run in
                    // series, in array order.
                    x = y;
                });
            // The low lane goes back to channel 0 and the high lane to channel 1. Both t0 and t1
            // are read and written for each of the m samples.
            _mm_storel_pd (t0 + i, x);
            _mm_storeh_pd (t1 + i, x);
        }
        // The states are written back so that the next call continues the filter without a jump.
        derouler::pour<N> (
            [&] (auto k)
            {
                _mm_storeu_pd (etats[k].s1, s1[k]);
                _mm_storeu_pd (etats[k].s2, s2[k]);
            });
    }
};

template <size_t N>
struct LignesStereo
{
    static TOUJOURS_EN_LIGNE void corps (const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats,
                                         double* t0, double* t1, int n) noexcept
    {
        __m128d s1[N], s2[N];
        derouler::pour<N> (
            [&] (auto k)
            {
                s1[k] = _mm_loadu_pd (etats[k].s1);
                s2[k] = _mm_loadu_pd (etats[k].s2);
            });
        // -0.0 has only the sign bit set, so _mm_andnot_pd(signe, y) clears the sign and gives |y|
        // in both lanes.
        const __m128d signe = _mm_set1_pd (-0.0);
        for (int j = 0; j < n; ++j)
        {
            __m128d x = _mm_set_pd (t1[j], t0[j]);
            derouler::pour<N> (
                [&] (auto q)
                {
                    const LignesEtage& l = *lignes[q];
                    const __m128d a = s1[q], b = s2[q];
                    // b1 serves twice, as s1's input weight on x − s2 and as s2's weight on s1, so
                    // it is broadcast once per sample.
                    const __m128d b1 = _mm_set1_pd (l.b1[j]);
                    __m128d y = _mm_add_pd (
                        _mm_add_pd (_mm_mul_pd (_mm_set1_pd (l.c1[j]), a), _mm_mul_pd (_mm_set1_pd (l.c2[j]), b)),
                        _mm_mul_pd (_mm_set1_pd (l.d[j]), x));
                    s1[q] = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (l.a11[j]), a), _mm_mul_pd (b1, _mm_sub_pd (x, b)));
                    s2[q] = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b1, a), _mm_mul_pd (_mm_set1_pd (l.a22[j]), b)),
                                        _mm_mul_pd (_mm_set1_pd (l.b2[j]), x));
                    if (seuils[q])
                        y = _mm_andnot_pd (_mm_cmplt_pd (_mm_andnot_pd (signe, y), _mm_set1_pd (l.plancher[j])), y);
                    x = y;
                });
            _mm_storel_pd (t0 + j, x);
            _mm_storeh_pd (t1 + j, x);
        }
        derouler::pour<N> (
            [&] (auto k)
            {
                _mm_storeu_pd (etats[k].s1, s1[k]);
                _mm_storeu_pd (etats[k].s2, s2[k]);
            });
    }
};

// Both channels of a detector side by side in one register.
template <size_t N>
struct DetecteursStereo
{
    static TOUJOURS_EN_LIGNE void corps (DetecteurBande* d, const double* x0, const double* x1, int n) noexcept
    {
        // e1, e2 and the coefficients have one lane per channel. The power p is one scalar per
        // detector because both channels feed one envelope.
        __m128d e1[N], e2[N], a1[N], a2[N], a3[N], k[N];
        double p[N];
        derouler::pour<N> (
            [&] (auto i)
            {
                e1[i] = _mm_loadu_pd (d[i].e1);
                e2[i] = _mm_loadu_pd (d[i].e2);
                a1[i] = _mm_set1_pd (d[i].a1);
                a2[i] = _mm_set1_pd (d[i].a2);
                a3[i] = _mm_set1_pd (d[i].a3);
                k[i] = _mm_set1_pd (d[i].k);
                p[i] = d[i].puissance;
            });
        for (int s = 0; s < n; ++s)
        {
            const __m128d xs = _mm_set_pd (x1[s], x0[s]);
            derouler::pour<N> (
                [&] (auto i)
                {
                    // x − e2 is shared by the band and low outputs, so it is computed once.
                    const __m128d v3 = _mm_sub_pd (xs, e2[i]);
                    const __m128d bande = _mm_add_pd (_mm_mul_pd (a1[i], e1[i]), _mm_mul_pd (a2[i], v3));
                    const __m128d bas =
                        _mm_add_pd (_mm_add_pd (e2[i], _mm_mul_pd (a2[i], e1[i])), _mm_mul_pd (a3[i], v3));
                    // bande + bande forms 2·bande with an add rather than a multiply, for the
                    // state update e1 <- 2·bande − e1.
                    e1[i] = _mm_sub_pd (_mm_add_pd (bande, bande), e1[i]);
                    e2[i] = _mm_sub_pd (_mm_add_pd (bas, bas), e2[i]);
                    const __m128d y = _mm_mul_pd (k[i], bande);
                    const __m128d yy = _mm_mul_pd (y, y);
                    // yy holds y² of both channels, unpackhi copies the high lane down, and max_sd
                    // keeps the larger one in the low lane. For example, y = (0.3, −0.5) gives yy
                    // = (0.09, 0.25) and y2 = 0.25, so the louder channel drives the envelope.
                    const double y2 = _mm_cvtsd_f64 (_mm_max_sd (yy, _mm_unpackhi_pd (yy, yy)));
                    // This is a one-pole follower in which enveloppe is the fraction of the gap
                    // closed per sample. For example, p = 0, y2 = 0.25 and enveloppe = 0.01 give p
                    // = 0.0025.
                    p[i] += (y2 - p[i]) * d[i].enveloppe;
                });
        }
        derouler::pour<N> (
            [&] (auto i)
            {
                _mm_storeu_pd (d[i].e1, e1[i]);
                _mm_storeu_pd (d[i].e2, e2[i]);
                d[i].puissance = p[i];
            });
    }
};

// Each loop twice: one body, compiled for SSE2 and, inlined into the second entry, for AVX.
template <size_t N>
struct Fixes
{
    static void lancer (const ReponseEQ::Section* s, EtatsEtage* e, double* t0, double* t1, int m) noexcept
    {
        FixesStereo<N>::corps (s, e, t0, t1, m);
    }
#if VEXALUNE_AVX
    // This is the same body as lancer. Because corps is forced inline, this entry gets its own
    // copy compiled under CIBLE_AVX.
    CIBLE_AVX static void lancerAvx (const ReponseEQ::Section* s, EtatsEtage* e, double* t0, double* t1, int m) noexcept
    {
        FixesStereo<N>::corps (s, e, t0, t1, m);
    }
#endif
};

template <size_t N>
struct Lignes
{
    static void lancer (const LignesEtage* const* l, const bool* s, EtatsEtage* e, double* t0, double* t1,
                        int n) noexcept
    {
        LignesStereo<N>::corps (l, s, e, t0, t1, n);
    }
#if VEXALUNE_AVX
    CIBLE_AVX static void lancerAvx (const LignesEtage* const* l, const bool* s, EtatsEtage* e, double* t0, double* t1,
                                     int n) noexcept
    {
        LignesStereo<N>::corps (l, s, e, t0, t1, n);
    }
#endif
};

template <size_t N>
struct Detecteurs
{
    static void lancer (DetecteurBande* d, const double* x0, const double* x1, int n) noexcept
    {
        DetecteursStereo<N>::corps (d, x0, x1, n);
    }
#if VEXALUNE_AVX
    CIBLE_AVX static void lancerAvx (DetecteurBande* d, const double* x0, const double* x1, int n) noexcept
    {
        DetecteursStereo<N>::corps (d, x0, x1, n);
    }
#endif
};

using PasseFixe = void (*) (const ReponseEQ::Section*, EtatsEtage*, double*, double*, int) noexcept;
using PasseLignes = void (*) (const LignesEtage* const*, const bool*, EtatsEtage*, double*, double*, int) noexcept;
using PasseDetecteurs = void (*) (DetecteurBande*, const double*, const double*, int) noexcept;

// Entry n runs n stages (or detectors); entry 0 is empty.
template <template <size_t> class Passe, typename Fonction, size_t... N>
constexpr std::array<Fonction, sizeof...(N) + 1> tableSse2 (std::index_sequence<N...>)
{
    // Expanding N = 0..count−1 gives entries Passe<1> .. Passe<count>, and index 0 is left null,
    // so table[nombre] needs no offset. For example, trois expands to {nullptr, Detecteurs<1>,
    // Detecteurs<2>, Detecteurs<3>}::lancer, an array of four.
    return { nullptr, &Passe<N + 1>::lancer... };
}

// The stage tables have nombreEtages + 1 entries, and the detector tables have four.
constexpr auto etages = std::make_index_sequence<(size_t) nombreEtages> {};
constexpr auto trois = std::make_index_sequence<3> {};
constexpr auto fixesSse2 = tableSse2<Fixes, PasseFixe> (etages);
constexpr auto lignesSse2 = tableSse2<Lignes, PasseLignes> (etages);
constexpr auto detecteursSse2 = tableSse2<Detecteurs, PasseDetecteurs> (trois);

#if VEXALUNE_AVX
template <template <size_t> class Passe, typename Fonction, size_t... N>
constexpr std::array<Fonction, sizeof...(N) + 1> tableAvx (std::index_sequence<N...>)
{
    return { nullptr, &Passe<N + 1>::lancerAvx... };
}

constexpr auto fixesAvx = tableAvx<Fixes, PasseFixe> (etages);
constexpr auto lignesAvx = tableAvx<Lignes, PasseLignes> (etages);
constexpr auto detecteursAvx = tableAvx<Detecteurs, PasseDetecteurs> (trois);

// Four rows at a time.
CIBLE_AVX int ecrireAvx (LignesEtage& l, int debut, int nombre, const CoefficientsSvf& dep, const CoefficientsSvf& fin,
                         int base, double pas, double p) noexcept
{
    // The start values and the start-to-end differences are broadcast once, outside the row loop.
    const __m256d g0 = _mm256_set1_pd (dep.g), k0 = _mm256_set1_pd (dep.k), m00 = _mm256_set1_pd (dep.m0);
    const __m256d m10 = _mm256_set1_pd (dep.m1), m20 = _mm256_set1_pd (dep.m2);
    const __m256d vdg = _mm256_set1_pd (fin.g - dep.g), vdk = _mm256_set1_pd (fin.k - dep.k);
    const __m256d vdm0 = _mm256_set1_pd (fin.m0 - dep.m0), vdm1 = _mm256_set1_pd (fin.m1 - dep.m1);
    const __m256d vdm2 = _mm256_set1_pd (fin.m2 - dep.m2), vpas = _mm256_set1_pd (pas);
    const __m256d un = _mm256_set1_pd (1.0), deux = _mm256_set1_pd (2.0), vp = _mm256_set1_pd (p);
    // q counts rows written. The loop stops when fewer than four rows remain, and q is returned so
    // the caller writes the rest one by one. For example, nombre = 10 writes rows 0..7 and returns
    // 8, leaving 2.
    int q = 0;
    for (; q + 3 < nombre; q += 4)
    {
        // r = base + 1 + q matches f = (base + 1 + q)·pas in LignesEtage::ecrireInterpolees for
        // the first of the four rows.
        const int r = base + 1 + q;
        // _mm_set_epi32 takes the highest lane first, so lane 0 holds r and is stored at row j.
        // The int32 values convert to double exactly.
        const __m256d f = _mm256_mul_pd (_mm256_cvtepi32_pd (_mm_set_epi32 (r + 3, r + 2, r + 1, r)), vpas);
        const __m256d g = _mm256_add_pd (g0, _mm256_mul_pd (vdg, f));
        const __m256d k = _mm256_add_pd (k0, _mm256_mul_pd (vdk, f));
        const __m256d m0 = _mm256_add_pd (m00, _mm256_mul_pd (vdm0, f));
        const __m256d m1 = _mm256_add_pd (m10, _mm256_mul_pd (vdm1, f));
        const __m256d m2 = _mm256_add_pd (m20, _mm256_mul_pd (vdm2, f));
        // This follows the formulas of LignesEtage::ecrire operation for operation, four rows per
        // lane group.
        const __m256d x1 = _mm256_div_pd (un, _mm256_add_pd (_mm256_mul_pd (_mm256_add_pd (g, k), g), un));
        const __m256d x2 = _mm256_mul_pd (x1, g);
        const __m256d x3 = _mm256_mul_pd (x2, g);
        // 2·x3 is computed once because it serves both b2 and a22 = 1 − b2.
        const __m256d b2 = _mm256_mul_pd (deux, x3);
        // These are unaligned stores because debut + q need not be a multiple of four. Rows debut
        // .. debut + nombre − 1 must stay below tailleSegment.
        const int j = debut + q;
        _mm256_storeu_pd (l.a11 + j, _mm256_sub_pd (_mm256_mul_pd (deux, x1), un));
        _mm256_storeu_pd (l.b1 + j, _mm256_mul_pd (deux, x2));
        _mm256_storeu_pd (l.a22 + j, _mm256_sub_pd (un, b2));
        _mm256_storeu_pd (l.b2 + j, b2);
        _mm256_storeu_pd (l.c1 + j, _mm256_add_pd (_mm256_mul_pd (x1, m1), _mm256_mul_pd (x2, m2)));
        _mm256_storeu_pd (l.c2 + j, _mm256_sub_pd (_mm256_mul_pd (_mm256_sub_pd (un, x3), m2), _mm256_mul_pd (x2, m1)));
        _mm256_storeu_pd (l.d + j, _mm256_add_pd (_mm256_add_pd (m0, _mm256_mul_pd (x2, m1)), _mm256_mul_pd (x3, m2)));
        _mm256_storeu_pd (l.plancher + j, vp);
    }
    return q;
}
#endif

// Two rows at a time.
int ecrireSse2 (LignesEtage& l, int debut, int nombre, const CoefficientsSvf& dep, const CoefficientsSvf& fin, int base,
                double pas, double p) noexcept
{
    const __m128d g0 = _mm_set1_pd (dep.g), k0 = _mm_set1_pd (dep.k), m00 = _mm_set1_pd (dep.m0);
    const __m128d m10 = _mm_set1_pd (dep.m1), m20 = _mm_set1_pd (dep.m2);
    const __m128d vdg = _mm_set1_pd (fin.g - dep.g), vdk = _mm_set1_pd (fin.k - dep.k);
    const __m128d vdm0 = _mm_set1_pd (fin.m0 - dep.m0), vdm1 = _mm_set1_pd (fin.m1 - dep.m1);
    const __m128d vdm2 = _mm_set1_pd (fin.m2 - dep.m2), vpas = _mm_set1_pd (pas);
    const __m128d un = _mm_set1_pd (1.0), deux = _mm_set1_pd (2.0), vp = _mm_set1_pd (p);
    int q = 0;
    // This is the SSE2 form, two rows per pass. For example, nombre = 5 writes rows 0..3 and
    // returns 4.
    for (; q + 1 < nombre; q += 2)
    {
        const int r = base + 1 + q;
        // _mm_set_pd takes the high lane first, so the low lane holds row r and is stored at j.
        const __m128d f = _mm_mul_pd (_mm_set_pd ((double) (r + 1), (double) r), vpas);
        const __m128d g = _mm_add_pd (g0, _mm_mul_pd (vdg, f));
        const __m128d k = _mm_add_pd (k0, _mm_mul_pd (vdk, f));
        const __m128d m0 = _mm_add_pd (m00, _mm_mul_pd (vdm0, f));
        const __m128d m1 = _mm_add_pd (m10, _mm_mul_pd (vdm1, f));
        const __m128d m2 = _mm_add_pd (m20, _mm_mul_pd (vdm2, f));
        const __m128d x1 = _mm_div_pd (un, _mm_add_pd (_mm_mul_pd (_mm_add_pd (g, k), g), un));
        const __m128d x2 = _mm_mul_pd (x1, g);
        const __m128d x3 = _mm_mul_pd (x2, g);
        const __m128d b2 = _mm_mul_pd (deux, x3);
        const int j = debut + q;
        _mm_storeu_pd (l.a11 + j, _mm_sub_pd (_mm_mul_pd (deux, x1), un));
        _mm_storeu_pd (l.b1 + j, _mm_mul_pd (deux, x2));
        _mm_storeu_pd (l.a22 + j, _mm_sub_pd (un, b2));
        _mm_storeu_pd (l.b2 + j, b2);
        _mm_storeu_pd (l.c1 + j, _mm_add_pd (_mm_mul_pd (x1, m1), _mm_mul_pd (x2, m2)));
        _mm_storeu_pd (l.c2 + j, _mm_sub_pd (_mm_mul_pd (_mm_sub_pd (un, x3), m2), _mm_mul_pd (x2, m1)));
        _mm_storeu_pd (l.d + j, _mm_add_pd (_mm_add_pd (m0, _mm_mul_pd (x2, m1)), _mm_mul_pd (x3, m2)));
        _mm_storeu_pd (l.plancher + j, vp);
    }
    return q;
}
} // namespace
#endif

// This is decided at compile time, from whether the SSE2 path above was built.
bool disponible() noexcept
{
#if VEXALUNE_SSE2
    return true;
#else
    return false;
#endif
}

#if VEXALUNE_SSE2
#if VEXALUNE_AVX
// The name is pasted with Avx or Sse2. For ecrire this selects ecrireAvx or ecrireSse2. Without an
// AVX build the avx flag is ignored and the SSE2 form always runs.
#define CHOISIR(nom, avx) ((avx) ? nom##Avx : nom##Sse2)
#else
#define CHOISIR(nom, avx) nom##Sse2
#endif

void fixes (int nombre, const ReponseEQ::Section* sections, EtatsEtage* etats, double* canal0, double* canal1, int m,
            bool avx) noexcept
{
    // nombre indexes the table directly, so it must be 1 .. nombreEtages. Entry 0 is null.
    CHOISIR (fixes, avx)[(size_t) nombre](sections, etats, canal0, canal1, m);
}

void parLignes (int nombre, const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats, double* canal0,
                double* canal1, int n, bool avx) noexcept
{
    CHOISIR (lignes, avx)[(size_t) nombre](lignes, seuils, etats, canal0, canal1, n);
}

void detecteurs (int nombre, DetecteurBande* d, const double* canal0, const double* canal1, int n, bool avx) noexcept
{
    // Here nombre must be 1 .. 3, the size of the detector tables.
    CHOISIR (detecteurs, avx)[(size_t) nombre](d, canal0, canal1, n);
}

int ecrireInterpolees (LignesEtage& l, int debut, int nombre, const CoefficientsSvf& depart, const CoefficientsSvf& fin,
                       int base, double pas, double plancher, bool avx) noexcept
{
    // The return value is the count of rows written from debut. The caller writes the remaining
    // nombre − count rows.
    return CHOISIR (ecrire, avx) (l, debut, nombre, depart, fin, base, pas, plancher);
}
#undef CHOISIR
#else
// Without SSE2 these leave the buffers and states untouched. ecrireInterpolees returns 0, so the
// caller writes every row itself.
void fixes (int, const ReponseEQ::Section*, EtatsEtage*, double*, double*, int, bool) noexcept {}
void parLignes (int, const LignesEtage* const*, const bool*, EtatsEtage*, double*, double*, int, bool) noexcept {}
void detecteurs (int, DetecteurBande*, const double*, const double*, int, bool) noexcept {}
int ecrireInterpolees (LignesEtage&, int, int, const CoefficientsSvf&, const CoefficientsSvf&, int, double, double,
                       bool) noexcept
{
    return 0;
}
#endif
} // namespace vexalune::passes::simd
