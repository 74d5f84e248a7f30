// Loudness against libebur128 on EBU Tech 3341 style signals and noise, block by block.
// The analyser's 400 ms and 3 s blocks end at fixed sample counts; libebur128 is fed up to the same
// input sample and asked for its momentary and short-term loudness there, so both see the same window.
// At 44.1 kHz the analyser resamples to 48 kHz (160/147): its block ends still fall on whole input
// samples, and the material is band-limited below 18 kHz so that the resampler passes it unchanged.
#include "analyse/Signaux.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{
using namespace essai;
using vexalune::MesurePiste;
using vexalune::sonie;

constexpr double aucune = std::numeric_limits<double>::quiet_NaN();
constexpr double silence = -std::numeric_limits<double>::infinity();

class Reference
{
public:
    Reference (int nombreCanaux, double fs)
        : canaux (nombreCanaux),
          etat (ebur128_init ((unsigned) nombreCanaux, (unsigned long) fs, EBUR128_MODE_S | EBUR128_MODE_I))
    {
    }
    ~Reference() { ebur128_destroy (&etat); }

    void avancerJusqua (const Stereo& s, size_t fin)
    {
        std::vector<float> entrelace;
        for (size_t i = position; i < fin; ++i)
        {
            entrelace.push_back (s.g[i]);
            if (canaux == 2)
                entrelace.push_back (s.d[i]);
        }
        if (fin > position)
            ebur128_add_frames_float (etat, entrelace.data(), fin - position);
        position = fin;
    }

    double momentanee() { return lire (ebur128_loudness_momentary); }
    double courte() { return lire (ebur128_loudness_shortterm); }
    double integree() { return lire (ebur128_loudness_global); }

private:
    double lire (int (*f) (ebur128_state*, double*))
    {
        double v = aucune;
        f (etat, &v);
        return v;
    }

    int canaux;
    ebur128_state* etat;
    size_t position = 0;
};

struct Cas
{
    std::string nom;
    std::function<Stereo (double fs, size_t supplement)> signal;
    int canaux;
    double integreeAttendue; // the value the EBU case states, NaN when it states none
    double momentaneeAttendue;
    double courteAttendue;
};

void PrintTo (const Cas& cas, std::ostream* os)
{
    *os << cas.nom;
}

std::vector<Segment> repeter (const std::vector<Segment>& motif, int fois)
{
    std::vector<Segment> r;
    for (int i = 0; i < fois; ++i)
        r.insert (r.end(), motif.begin(), motif.end());
    return r;
}

std::function<Stereo (double, size_t)> sinus (std::vector<Segment> segments)
{
    return [segments] (double fs, size_t sup) { return sinusSegments (fs, 1000.0, segments, sup); };
}

std::function<Stereo (double, size_t)> bruitDe (bool rose, std::vector<Segment> segments)
{
    return [rose, segments] (double fs, size_t sup) { return bruit (fs, rose, segments, sup, 0.0, rose ? 7u : 3u); };
}

// Where the analyser resamples, the material is band-limited (16 kHz low-pass, stop band from 17 kHz).
Stereo limiterBande (Stereo s, double fs)
{
    if (fs != 44100.0)
        return s;
    const auto h = passeBas (16000.0, fs, 255);
    auto versDouble = [] (const std::vector<float>& v) { return std::vector<double> (v.begin(), v.end()); };
    s.g = filtrer (versDouble (s.g), h);
    s.d = filtrer (versDouble (s.d), h);
    return s;
}

std::vector<Cas> tousLesCas()
{
    return {
        { "cas1", sinus ({ { -23, 20 } }), 2, -23, -23, -23 },
        { "cas2", sinus ({ { -33, 20 } }), 2, -33, -33, -33 },
        { "cas3", sinus ({ { -36, 10 }, { -23, 60 }, { -36, 10 } }), 2, -23, aucune, aucune },
        { "cas4", sinus ({ { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }), 2, -23, aucune, aucune },
        { "cas5", sinus ({ { -26, 20 }, { -20, 20.1 }, { -26, 20 } }), 2, -23, aucune, aucune },
        // Every 3 s window holds one period of 1.34 s at -20 dBFS and 1.66 s at -30 dBFS.
        { "cas9", sinus (repeter ({ { -20, 1.34 }, { -30, 1.66 } }, 5)), 2, aucune, aucune, -23 },
        // 3 s bursts at -23 dBFS between silences that shift them against the blocks.
        { "cas10",
          sinus ({ { silence, 1.0 },
                   { -23, 3 },
                   { silence, 1.37 },
                   { -23, 3 },
                   { silence, 1.74 },
                   { -23, 3 },
                   { silence, 2.11 },
                   { -23, 3 },
                   { silence, 0.78 } }),
          2, aucune, aucune, aucune },
        // Every 400 ms window holds 0.18 s at -20 dBFS and 0.22 s at -30 dBFS.
        { "cas12", sinus (repeter ({ { -20, 0.18 }, { -30, 0.22 } }, 25)), 2, aucune, -23, aucune },
        // 0.4 s bursts at -23 dBFS between shifting silences.
        { "cas13",
          sinus ({ { silence, 0.5 },
                   { -23, 0.4 },
                   { silence, 0.63 },
                   { -23, 0.4 },
                   { silence, 0.77 },
                   { -23, 0.4 },
                   { silence, 0.9 } }),
          2, aucune, aucune, aucune },
        // One channel counts once: a mono tone reads 3.01 LU under the same tone on two channels.
        { "mono", sinus ({ { -23, 10 } }), 1, -26.0103, -26.0103, -26.0103 },
        { "bruitBlanc", bruitDe (false, { { -20, 20 } }), 2, aucune, aucune, aucune },
        { "bruitRose", bruitDe (true, { { -30, 6 }, { -18, 6 }, { -45, 6 } }), 2, aucune, aucune, aucune },
    };
}

struct Ecart
{
    double maximum = 0.0;
    size_t bloc = 0;
    size_t blocs = 0;

    void noter (double nous, double ref, size_t indice)
    {
        ++blocs;
        // Below the absolute gate the values only need to agree on being below it.
        const double e = ref > -70.0 ? std::abs (nous - ref) : (nous < -69.9 ? 0.0 : std::abs (nous - ref));
        if (! (e <= maximum))
        {
            maximum = e;
            bloc = indice;
        }
    }
};

class SonieReference : public ::testing::TestWithParam<std::tuple<Cas, double>>
{
};

TEST_P (SonieReference, egaleLibebur128BlocParBloc)
{
    const auto& [cas, fs] = GetParam();
    const double tolerance = fs == 44100.0 ? 0.01 : 0.001;
    const size_t supplement = 64; // lets the resampler's output reach the last input sample
    const Stereo s = limiterBande (cas.signal (fs, supplement), fs);
    const size_t n = s.taille() - supplement;

    MesurePiste m;
    m.preparer (fs, cas.canaux);
    ajouter (m, s, cas.canaux == 2);

    // Block ends in input samples, in time order.
    struct Fin
    {
        size_t entree;
        bool courte;
        size_t indice;
    };
    std::vector<Fin> fins;
    const double rapport = fs / m.frequenceAnalyse;
    auto finEntree = [&] (int64_t analyses)
    {
        const double e = (double) analyses * rapport;
        EXPECT_NEAR (e, std::round (e), 1e-6);
        return (size_t) std::llround (e);
    };
    for (size_t j = 0; j < m.blocsMomentanes.size(); ++j)
        fins.push_back ({ finEntree (m.longueurMomentane + (int64_t) j * m.pasMomentane), false, j });
    for (size_t k = 0; k < m.blocsCourts.size(); ++k)
        fins.push_back ({ finEntree (m.longueurCourte + (int64_t) k * m.pasCourte), true, k });
    std::stable_sort (fins.begin(), fins.end(), [] (const Fin& a, const Fin& b) { return a.entree < b.entree; });
    ASSERT_FALSE (fins.empty());
    ASSERT_LE (fins.back().entree, n) << "a block reaches past the signal";

    Reference ref (cas.canaux, fs);
    Ecart momentane, courte;
    for (const auto& f : fins)
    {
        ref.avancerJusqua (s, f.entree);
        if (f.courte)
        {
            const double nous = sonie (m.blocsCourts[f.indice]);
            courte.noter (nous, ref.courte(), f.indice);
            if (! std::isnan (cas.courteAttendue))
            {
                EXPECT_NEAR (nous, cas.courteAttendue, 0.1) << "3 s block " << f.indice;
            }
        }
        else
        {
            const double nous = sonie (m.blocsMomentanes[f.indice]);
            momentane.noter (nous, ref.momentanee(), f.indice);
            if (! std::isnan (cas.momentaneeAttendue) && f.entree >= (size_t) fs)
            {
                EXPECT_NEAR (nous, cas.momentaneeAttendue, 0.1) << "400 ms block " << f.indice;
            }
        }
    }
    EXPECT_GT (momentane.blocs, 0u);
    EXPECT_LE (momentane.maximum, tolerance) << "worst 400 ms block " << momentane.bloc;
    if (courte.blocs > 0)
    {
        EXPECT_LE (courte.maximum, tolerance) << "worst 3 s block " << courte.bloc;
    }

    ref.avancerJusqua (s, n);
    const auto r = m.resultats();
    ASSERT_TRUE (r.valide);
    EXPECT_NEAR (r.lufs, ref.integree(), tolerance);
    if (! std::isnan (cas.integreeAttendue))
    {
        EXPECT_NEAR (r.lufs, cas.integreeAttendue, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Tech3341EtBruits, SonieReference,
    ::testing::Combine (::testing::ValuesIn (tousLesCas()), ::testing::Values (44100.0, 48000.0, 96000.0)),
    [] (const ::testing::TestParamInfo<SonieReference::ParamType>& parametre)
    { return std::get<0> (parametre.param).nom + "_" + std::to_string ((int) std::get<1> (parametre.param)); });
} // namespace
