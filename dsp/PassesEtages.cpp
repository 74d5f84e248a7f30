#include "dsp/PassesEtages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VEXALUNE_SSE2 1
#endif

namespace vexalune
{
namespace
{
// Calls f(K) for K = 0 .. N − 1 as constants, written out: the stages' states then live in registers.
template <typename F, size_t... K>
inline void deroulerSuite (F& f, std::index_sequence<K...>)
{
    (f (std::integral_constant<size_t, K> {}), ...);
}

template <size_t N, typename F>
inline void derouler (F&& f)
{
    deroulerSuite (f, std::make_index_sequence<N> {});
}

// One table entry per stage count, 1 .. nombreEtages.
template <template <size_t> class Passe, typename Fonction, size_t... N>
constexpr auto tableDe (std::index_sequence<N...>)
{
    return std::array<Fonction, (size_t) nombreEtages + 1> { nullptr, &Passe<N + 1>::lancer... };
}

template <size_t N>
struct FixesMono
{
    static void lancer (const ReponseEQ::Section* sec, EtatsEtage* etats, double* t, double*, int m) noexcept
    {
        double s1[N], s2[N];
        derouler<N> (
            [&] (auto k)
            {
                s1[k] = etats[k].s1[0];
                s2[k] = etats[k].s2[0];
            });
        for (int i = 0; i < m; ++i)
        {
            double x = t[i];
            derouler<N> (
                [&] (auto k)
                {
                    const auto& s = sec[k];
                    const double a = s1[k], b = s2[k];
                    const double y = s.c1 * a + s.c2 * b + s.d * x;
                    s1[k] = s.a11 * a + s.a12 * b + s.b1 * x;
                    s2[k] = s.a21 * a + s.a22 * b + s.b2 * x;
                    x = y;
                });
            t[i] = x;
        }
        derouler<N> (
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
        derouler<N> (
            [&] (auto k)
            {
                s1[k] = etats[k].s1[0];
                s2[k] = etats[k].s2[0];
            });
        for (int j = 0; j < n; ++j)
        {
            double x = t[j];
            derouler<N> (
                [&] (auto q)
                {
                    const LignesEtage& l = *lignes[q];
                    const double a = s1[q], b = s2[q];
                    const double y = l.c1[j] * a + l.c2[j] * b + l.d[j] * x;
                    s1[q] = l.a11[j] * a + l.b1[j] * (x - b);
                    s2[q] = l.b1[j] * a + l.a22[j] * b + l.b2[j] * x;
                    x = (seuils[q] && std::abs (y) < l.plancher[j]) ? 0.0 : y;
                });
            t[j] = x;
        }
        derouler<N> (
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
        derouler<N> (
            [&] (auto i)
            {
                for (int c = 0; c < 2; ++c)
                {
                    e1[i][c] = d[i].e1[c];
                    e2[i][c] = d[i].e2[c];
                }
                p[i] = d[i].puissance;
            });
        const double* x[2] = { x0, x1 };
        for (int s = 0; s < n; ++s)
            derouler<N> (
                [&] (auto i)
                {
                    const auto& di = d[i];
                    double y2 = 0.0;
                    for (int c = 0; c < nbCanaux; ++c)
                    {
                        const double v3 = x[c][s] - e2[i][c];
                        const double bande = di.a1 * e1[i][c] + di.a2 * v3;
                        const double bas = e2[i][c] + di.a2 * e1[i][c] + di.a3 * v3;
                        e1[i][c] = 2.0 * bande - e1[i][c];
                        e2[i][c] = 2.0 * bas - e2[i][c];
                        const double y = di.k * bande;
                        y2 = std::max (y2, y * y);
                    }
                    p[i] += (y2 - p[i]) * di.enveloppe;
                });
        derouler<N> (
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

#if VEXALUNE_SSE2
// A fixed stage with each coefficient in both halves of a register.
struct SectionPaire
{
    __m128d c1, c2, d, a11, a12, b1, a21, a22, b2;
};

template <size_t N>
struct FixesStereo
{
    static void lancer (const ReponseEQ::Section* sec, EtatsEtage* etats, double* t0, double* t1, int m) noexcept
    {
        SectionPaire p[N];
        __m128d s1[N], s2[N];
        derouler<N> (
            [&] (auto k)
            {
                const auto& s = sec[k];
                p[k] = { _mm_set1_pd (s.c1),  _mm_set1_pd (s.c2),  _mm_set1_pd (s.d),
                         _mm_set1_pd (s.a11), _mm_set1_pd (s.a12), _mm_set1_pd (s.b1),
                         _mm_set1_pd (s.a21), _mm_set1_pd (s.a22), _mm_set1_pd (s.b2) };
                s1[k] = _mm_loadu_pd (etats[k].s1);
                s2[k] = _mm_loadu_pd (etats[k].s2);
            });
        for (int i = 0; i < m; ++i)
        {
            __m128d x = _mm_set_pd (t1[i], t0[i]);
            derouler<N> (
                [&] (auto k)
                {
                    const SectionPaire& s = p[k];
                    const __m128d a = s1[k], b = s2[k];
                    const __m128d y =
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (s.c1, a), _mm_mul_pd (s.c2, b)), _mm_mul_pd (s.d, x));
                    s1[k] =
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (s.a11, a), _mm_mul_pd (s.a12, b)), _mm_mul_pd (s.b1, x));
                    s2[k] =
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (s.a21, a), _mm_mul_pd (s.a22, b)), _mm_mul_pd (s.b2, x));
                    x = y;
                });
            _mm_storel_pd (t0 + i, x);
            _mm_storeh_pd (t1 + i, x);
        }
        derouler<N> (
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
    static void lancer (const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats, double* t0, double* t1,
                        int n) noexcept
    {
        __m128d s1[N], s2[N];
        derouler<N> (
            [&] (auto k)
            {
                s1[k] = _mm_loadu_pd (etats[k].s1);
                s2[k] = _mm_loadu_pd (etats[k].s2);
            });
        const __m128d signe = _mm_set1_pd (-0.0);
        for (int j = 0; j < n; ++j)
        {
            __m128d x = _mm_set_pd (t1[j], t0[j]);
            derouler<N> (
                [&] (auto q)
                {
                    const LignesEtage& l = *lignes[q];
                    const __m128d a = s1[q], b = s2[q];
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
        derouler<N> (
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
    static void lancer (DetecteurBande* d, const double* x0, const double* x1, int n) noexcept
    {
        __m128d e1[N], e2[N], a1[N], a2[N], a3[N], k[N];
        double p[N];
        derouler<N> (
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
            derouler<N> (
                [&] (auto i)
                {
                    const __m128d v3 = _mm_sub_pd (xs, e2[i]);
                    const __m128d bande = _mm_add_pd (_mm_mul_pd (a1[i], e1[i]), _mm_mul_pd (a2[i], v3));
                    const __m128d bas =
                        _mm_add_pd (_mm_add_pd (e2[i], _mm_mul_pd (a2[i], e1[i])), _mm_mul_pd (a3[i], v3));
                    e1[i] = _mm_sub_pd (_mm_add_pd (bande, bande), e1[i]);
                    e2[i] = _mm_sub_pd (_mm_add_pd (bas, bas), e2[i]);
                    const __m128d y = _mm_mul_pd (k[i], bande);
                    const __m128d yy = _mm_mul_pd (y, y);
                    const double y2 = _mm_cvtsd_f64 (_mm_max_sd (yy, _mm_unpackhi_pd (yy, yy)));
                    p[i] += (y2 - p[i]) * d[i].enveloppe;
                });
        }
        derouler<N> (
            [&] (auto i)
            {
                _mm_storeu_pd (d[i].e1, e1[i]);
                _mm_storeu_pd (d[i].e2, e2[i]);
                d[i].puissance = p[i];
            });
    }
};

template <size_t N>
using DetecteursDeux = DetecteursStereo<N>;
#else
// Without SSE2: the same equations, one channel after the other inside each stage.
template <size_t N>
struct FixesStereo
{
    static void lancer (const ReponseEQ::Section* sec, EtatsEtage* etats, double* t0, double* t1, int m) noexcept
    {
        double s1[N][2], s2[N][2];
        derouler<N> (
            [&] (auto k)
            {
                for (int c = 0; c < 2; ++c)
                {
                    s1[k][c] = etats[k].s1[c];
                    s2[k][c] = etats[k].s2[c];
                }
            });
        for (int i = 0; i < m; ++i)
        {
            double x[2] = { t0[i], t1[i] };
            derouler<N> (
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
        derouler<N> (
            [&] (auto k)
            {
                for (int c = 0; c < 2; ++c)
                {
                    etats[k].s1[c] = s1[k][c];
                    etats[k].s2[c] = s2[k][c];
                }
            });
    }
};

template <size_t N>
struct LignesStereo
{
    static void lancer (const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats, double* t0, double* t1,
                        int n) noexcept
    {
        double s1[N][2], s2[N][2];
        derouler<N> (
            [&] (auto k)
            {
                for (int c = 0; c < 2; ++c)
                {
                    s1[k][c] = etats[k].s1[c];
                    s2[k][c] = etats[k].s2[c];
                }
            });
        for (int j = 0; j < n; ++j)
        {
            double x[2] = { t0[j], t1[j] };
            derouler<N> (
                [&] (auto q)
                {
                    const LignesEtage& l = *lignes[q];
                    for (int c = 0; c < 2; ++c)
                    {
                        const double a = s1[q][c], b = s2[q][c];
                        const double y = l.c1[j] * a + l.c2[j] * b + l.d[j] * x[c];
                        s1[q][c] = l.a11[j] * a + l.b1[j] * (x[c] - b);
                        s2[q][c] = l.b1[j] * a + l.a22[j] * b + l.b2[j] * x[c];
                        x[c] = (seuils[q] && std::abs (y) < l.plancher[j]) ? 0.0 : y;
                    }
                });
            t0[j] = x[0];
            t1[j] = x[1];
        }
        derouler<N> (
            [&] (auto k)
            {
                for (int c = 0; c < 2; ++c)
                {
                    etats[k].s1[c] = s1[k][c];
                    etats[k].s2[c] = s2[k][c];
                }
            });
    }
};
#endif

#if ! VEXALUNE_SSE2
template <size_t N>
using DetecteursDeux = DetecteursScalaires<N, 2>;
#endif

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
#if VEXALUNE_SSE2
    // Two rows at a time: the same operations on each, in the same order.
    const __m128d g0 = _mm_set1_pd (dep.g), k0 = _mm_set1_pd (dep.k), m00 = _mm_set1_pd (dep.m0);
    const __m128d m10 = _mm_set1_pd (dep.m1), m20 = _mm_set1_pd (dep.m2);
    const __m128d vdg = _mm_set1_pd (dg), vdk = _mm_set1_pd (dk), vdm0 = _mm_set1_pd (dm0);
    const __m128d vdm1 = _mm_set1_pd (dm1), vdm2 = _mm_set1_pd (dm2), vpas = _mm_set1_pd (pas);
    const __m128d un = _mm_set1_pd (1.0), deux = _mm_set1_pd (2.0), vp = _mm_set1_pd (p);
    for (; q + 1 < nombre; q += 2)
    {
        const int r = base + 1 + q;
        const __m128d f = _mm_mul_pd (_mm_set_pd ((double) (r + 1), (double) r), vpas);
        const __m128d g = _mm_add_pd (g0, _mm_mul_pd (vdg, f));
        const __m128d k = _mm_add_pd (k0, _mm_mul_pd (vdk, f));
        const __m128d m0 = _mm_add_pd (m00, _mm_mul_pd (vdm0, f));
        const __m128d m1 = _mm_add_pd (m10, _mm_mul_pd (vdm1, f));
        const __m128d m2 = _mm_add_pd (m20, _mm_mul_pd (vdm2, f));
        const __m128d x1 = _mm_div_pd (un, _mm_add_pd (_mm_mul_pd (_mm_add_pd (g, k), g), un));
        const __m128d x2 = _mm_mul_pd (x1, g);
        const __m128d x3 = _mm_mul_pd (x2, g);
        const __m128d b1v = _mm_mul_pd (deux, x2);
        const __m128d b2v = _mm_mul_pd (deux, x3);
        const int j = debut + q;
        _mm_storeu_pd (a11 + j, _mm_sub_pd (_mm_mul_pd (deux, x1), un));
        _mm_storeu_pd (b1 + j, b1v);
        _mm_storeu_pd (a22 + j, _mm_sub_pd (un, b2v));
        _mm_storeu_pd (b2 + j, b2v);
        _mm_storeu_pd (c1 + j, _mm_add_pd (_mm_mul_pd (x1, m1), _mm_mul_pd (x2, m2)));
        _mm_storeu_pd (c2 + j, _mm_sub_pd (_mm_mul_pd (_mm_sub_pd (un, x3), m2), _mm_mul_pd (x2, m1)));
        _mm_storeu_pd (d + j, _mm_add_pd (_mm_add_pd (m0, _mm_mul_pd (x2, m1)), _mm_mul_pd (x3, m2)));
        _mm_storeu_pd (plancher + j, vp);
    }
#endif
    for (; q < nombre; ++q)
    {
        const double f = (double) (base + 1 + q) * pas;
        ecrire (debut + q, dep.g + dg * f, dep.k + dk * f, dep.m0 + dm0 * f, dep.m1 + dm1 * f, dep.m2 + dm2 * f, p);
    }
}

void LignesEtage::ecrireFixes (int debut, const ReponseEQ::Section& s) noexcept
{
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
void fixes (int nbCanaux, int nombre, const ReponseEQ::Section* sections, EtatsEtage* etats, double* canal0,
            double* canal1, int m) noexcept
{
    if (nombre < 1 || nombre > nombreEtages)
        return;
    (nbCanaux == 2 ? fixesStereo : fixesMono)[(size_t) nombre](sections, etats, canal0, canal1, m);
}

void parLignes (int nbCanaux, int nombre, const LignesEtage* const* lignes, const bool* seuils, EtatsEtage* etats,
                double* canal0, double* canal1, int n) noexcept
{
    if (nombre < 1 || nombre > nombreEtages)
        return;
    (nbCanaux == 2 ? lignesStereo : lignesMono)[(size_t) nombre](lignes, seuils, etats, canal0, canal1, n);
}

void detecteurs (int nbCanaux, int nombre, DetecteurBande* d, const double* canal0, const double* canal1,
                 int n) noexcept
{
    if (nombre < 1 || nombre > 3)
        return;
    (nbCanaux == 2 ? detecteursDeux : detecteursUn)[(size_t) nombre](d, canal0, canal1, n);
}
} // namespace passes
} // namespace vexalune
