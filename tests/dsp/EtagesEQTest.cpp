#include "dsp/EtagesEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vexalune;

namespace
{
const float nanF = std::numeric_limits<float>::quiet_NaN();

struct Cibles
{
    CiblesEtages c {};
    double volume = 0.0;

    Cibles (const ReglagesEQ& r, double fs) { volume = ciblesEtages (r, fs, c); }
    double freq (int i) const { return std::exp2 (c[(size_t) i].log2Freq); }
    double q (int i) const { return std::exp2 (c[(size_t) i].log2Q); }
};
} // namespace

TEST (EtagesEQ, engagementDesCoupes)
{
    struct Cas
    {
        float coupeBas;
        int penteBas;
        float coupeHaut;
        int penteHaut;
        double m0, m1, m7, m8;
    };
    const Cas table[] = {
        { 20.5f, 24, 19500.0f, 24, 0, 0, 0, 0 }, // the limits themselves stay off
        { 20.6f, 12, 19499.0f, 12, 1, 0, 1, 0 },
        { 20.6f, 24, 19499.0f, 24, 1, 1, 1, 1 },
        { nanF, 24, nanF, 24, 0, 0, 0, 0 },
    };
    for (const auto& t : table)
    {
        ReglagesEQ r;
        r.coupeBas = t.coupeBas;
        r.penteBas = t.penteBas;
        r.coupeHaut = t.coupeHaut;
        r.penteHaut = t.penteHaut;
        const Cibles c (r, 48000.0);
        EXPECT_EQ (c.c[0].melange, t.m0) << t.coupeBas;
        EXPECT_EQ (c.c[1].melange, t.m1) << t.coupeBas;
        EXPECT_EQ (c.c[7].melange, t.m7) << t.coupeHaut;
        EXPECT_EQ (c.c[8].melange, t.m8) << t.coupeHaut;
        const double q0 = t.penteBas == 24 ? 0.541196100146197 : 0.7071067811865476;
        EXPECT_NEAR (c.q (0), q0, 1e-14);
        EXPECT_NEAR (c.q (1), 1.3065629648763766, 1e-14);
        EXPECT_NEAR (c.freq (0), std::isnan (t.coupeBas) ? 20.0 : t.coupeBas, 1e-9);
        EXPECT_NEAR (c.freq (7), std::isnan (t.coupeHaut) ? 1000.0 : t.coupeHaut, 1e-9);
    }
}

TEST (EtagesEQ, bornesDesValeurs)
{
    ReglagesEQ r;
    r.coupeHaut = 19000.0f;
    r.cloches[0] = { 18000.0f, 20.0f, 0.1f, false, -30.0f };
    r.cloches[1] = { 5.0f, -20.0f, 20.0f, false, -30.0f };
    r.cloches[2] = { nanF, nanF, nanF, true, -30.0f };
    r.graveFreq = 1.0e6f;
    r.aiguFreq = 100.0f;
    r.volume = -60.0f;

    const Cibles c (r, 32000.0); // fMax = 15680 Hz
    EXPECT_NEAR (c.freq (7), 15680.0, 1e-8);
    EXPECT_NEAR (c.freq (3), 15680.0, 1e-8);
    EXPECT_DOUBLE_EQ (c.c[3].gainDb, 15.0);
    EXPECT_NEAR (c.q (3), 0.3, 1e-14);
    EXPECT_NEAR (c.freq (4), 30.0, 1e-10);
    EXPECT_DOUBLE_EQ (c.c[4].gainDb, -15.0);
    EXPECT_NEAR (c.q (4), 8.0, 1e-13);
    EXPECT_NEAR (c.freq (5), 30.0, 1e-10);
    EXPECT_EQ (c.c[5].gainDb, 0.0);
    EXPECT_NEAR (c.q (5), 0.3, 1e-14);
    EXPECT_NEAR (c.freq (2), 500.0, 1e-10);
    EXPECT_NEAR (c.freq (6), 1500.0, 1e-9);
    EXPECT_EQ (c.volume, -48.0);

    r.volume = 30.0f;
    EXPECT_EQ (Cibles (r, 48000.0).volume, 12.0);
    r.volume = nanF;
    EXPECT_EQ (Cibles (r, 48000.0).volume, 0.0);
    // Neither shelves, bells nor the volume carry a melange; the cuts carry no gain.
    for (const auto& e : Cibles (r, 48000.0).c)
        EXPECT_TRUE (e.melange == 0.0 || e.gainDb == 0.0);
}

TEST (EtagesEQ, etagesNeutresPassentLEntreeExactement)
{
    const CiblesEtages neutres = Cibles (ReglagesEQ {}, 44100.0).c;
    for (int i = 0; i < nombreEtages; ++i)
    {
        const auto type = typesEtages[(size_t) i];
        EXPECT_TRUE (etageNeutre (type, neutres[(size_t) i])) << i;
        const auto k = coefficientsSvf (type, neutres[(size_t) i], 44100.0);
        EXPECT_EQ (k.m0, 1.0) << i;
        EXPECT_EQ (k.m1, 0.0) << i;
        EXPECT_EQ (k.m2, 0.0) << i;
    }
    const CoefficientsSvf defaut;
    EXPECT_EQ (defaut.g, 0.0);
    EXPECT_EQ (defaut.k, 1.0);
    EXPECT_EQ (defaut.m0, 1.0);
}

TEST (EtagesEQ, cibleNaNJamaisEgale)
{
    CibleEtage a { 10.0, 0.0, 0.0, 0.0 };
    EXPECT_TRUE (a == a);
    a.gainDb = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (a == a);
    EXPECT_TRUE (a != a);
}
