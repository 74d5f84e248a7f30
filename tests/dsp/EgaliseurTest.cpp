#include "dsp/Egaliseur.h"
#include "tests/outils/ReglagesActifs.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using essai::toutActif;
using vexalune::Egaliseur;
using vexalune::ReglagesEQ;

namespace
{
struct Stereo
{
    std::vector<float> g, d;

    explicit Stereo (size_t n, float valeur = 0.0f) : g (n, valeur), d (n, valeur) {}

    static Stereo sinus (size_t n, double f, double fs, float amplitude, size_t decalage = 0)
    {
        Stereo s (n);
        for (size_t i = 0; i < n; ++i)
            s.g[i] = s.d[i] =
                amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * (double) (i + decalage) / fs);
        return s;
    }

    // Processes [debut, debut + n) in one call.
    void traiter (Egaliseur& eq, const ReglagesEQ& r, size_t debut, size_t n)
    {
        float* canaux[2] = { g.data() + debut, d.data() + debut };
        eq.traiter (canaux, 2, (int) n, r);
    }

    void traiterParBlocs (Egaliseur& eq, const ReglagesEQ& r, size_t bloc)
    {
        for (size_t debut = 0; debut < g.size(); debut += bloc)
            traiter (eq, r, debut, std::min (bloc, g.size() - debut));
    }
};

bool etatsFinis (const Egaliseur& eq)
{
    for (const auto& e : eq.etages)
        for (int c = 0; c < 2; ++c)
            if (! std::isfinite (e.s1[c]) || ! std::isfinite (e.s2[c]))
                return false;
    for (const auto& d : eq.detecteurs)
        if (! std::isfinite (d.puissance) || ! std::isfinite (d.etat1[0]) || ! std::isfinite (d.etat2[0])
            || ! std::isfinite (d.etat1[1]) || ! std::isfinite (d.etat2[1]))
            return false;
    return true;
}

double maxPas (const std::vector<float>& x, size_t debut, size_t fin)
{
    double m = 0.0;
    for (size_t i = debut + 1; i < fin; ++i)
        m = std::max (m, (double) std::abs (x[i] - x[i - 1]));
    return m;
}

} // namespace

// The smoothed target follows x(N) = cible + (depart − cible)·exp(−N / (0.005·fs)) at every block end,
// whatever the block sizes, until it lands exactly on its target.
TEST (Egaliseur, lissageSuitLaLoiUnPoleDe5ms)
{
    const double fs = 48000.0, tau = 0.005 * fs;
    struct Cas
    {
        const char* nom;
        int etage;
        double (*lire) (const vexalune::CibleEtage&);
        void (*avant) (ReglagesEQ&);
        void (*apres) (ReglagesEQ&);
    };
    const Cas table[] = {
        { "gain", 4, [] (const vexalune::CibleEtage& c) { return c.gainDb; }, [] (ReglagesEQ&) {},
          [] (ReglagesEQ& r) { r.cloches[1].gain = 6.0f; } },
        { "frequence", 4, [] (const vexalune::CibleEtage& c) { return c.log2Freq; },
          [] (ReglagesEQ& r) { r.cloches[1].gain = 6.0f; },
          [] (ReglagesEQ& r)
          {
              r.cloches[1].gain = 6.0f;
              r.cloches[1].freq = 4000.0f;
          } },
        { "melange", 0, [] (const vexalune::CibleEtage& c) { return c.melange; }, [] (ReglagesEQ&) {},
          [] (ReglagesEQ& r) { r.coupeBas = 200.0f; } },
    };
    const size_t blocs[] = { 1, 7, 16, 33, 100, 5, 512 };

    for (const auto& t : table)
    {
        Egaliseur eq (false);
        eq.preparer (fs, 512, 2);
        ReglagesEQ depart, fin;
        t.avant (depart);
        t.apres (fin);
        Stereo son = Stereo::sinus (9000, 300.0, fs, 0.1f);
        son.traiter (eq, depart, 0, 64);
        const double x0 = t.lire (eq.etages[(size_t) t.etage].courant);

        size_t total = 0, debut = 64;
        double cible = 0.0;
        for (int tour = 0; total < 8000; ++tour)
        {
            const size_t n = blocs[(size_t) tour % std::size (blocs)];
            son.traiter (eq, fin, debut, n);
            debut += n;
            total += n;
            const auto& e = eq.etages[(size_t) t.etage];
            cible = t.lire (e.cible);
            const double loi = cible + (x0 - cible) * std::exp (-(double) total / tau);
            const double x = t.lire (e.courant);
            if (x == cible && std::abs (loi - cible) < 1e-5)
                break; // landed within the tolerance
            ASSERT_NEAR (x, loi, 1e-9 * std::max (1.0, std::abs (cible))) << t.nom << " after " << total;
            ASSERT_TRUE (e.enLissage) << t.nom;
        }
        EXPECT_EQ (t.lire (eq.etages[(size_t) t.etage].courant), cible) << t.nom;
        EXPECT_NE (x0, cible) << t.nom;
    }
}

// A boosted bell, a frequency jump and a volume cut, each set between two blocks of a steady sine:
// the output never steps more than the settled output's own slope allows.
TEST (Egaliseur, changementSansDiscontinuite)
{
    const double fs = 48000.0, f = 1000.0;
    const float a = 0.1f;
    struct Cas
    {
        const char* nom;
        void (*avant) (ReglagesEQ&);
        void (*apres) (ReglagesEQ&);
    };
    const Cas table[] = {
        { "gain", [] (ReglagesEQ&) {},
          [] (ReglagesEQ& r)
          {
              r.cloches[1].gain = 15.0f;
              r.cloches[1].q = 4.0f;
          } },
        { "frequence",
          [] (ReglagesEQ& r) {
              r.cloches[1] = { 250.0f, 15.0f, 2.0f, false, -30.0f };
          },
          [] (ReglagesEQ& r) {
              r.cloches[1] = { 1000.0f, 15.0f, 2.0f, false, -30.0f };
          } },
        { "coupe", [] (ReglagesEQ&) {},
          [] (ReglagesEQ& r)
          {
              r.coupeHaut = 1000.0f;
              r.penteHaut = 24;
          } },
        { "volume", [] (ReglagesEQ& r) { r.volume = 12.0f; }, [] (ReglagesEQ& r) { r.volume = -48.0f; } },
    };
    for (const auto& t : table)
    {
        ReglagesEQ r1, r2;
        t.avant (r1);
        t.apres (r2);
        // The settled output's largest step, before and after.
        double pente = 0.0;
        for (const auto* r : { &r1, &r2 })
        {
            Egaliseur eq (false);
            eq.preparer (fs, 512, 2);
            auto s = Stereo::sinus (9600, f, fs, a);
            s.traiterParBlocs (eq, *r, 480);
            pente = std::max (pente, maxPas (s.g, 4800, 9600));
        }

        Egaliseur eq (false);
        eq.preparer (fs, 512, 2);
        auto s = Stereo::sinus (9600, f, fs, a);
        s.traiter (eq, r1, 0, 4817); // the change lands mid-cycle
        for (size_t debut = 4817; debut < 9600; debut += 480)
            s.traiter (eq, r2, debut, std::min<size_t> (480, 9600 - debut));
        EXPECT_LE (maxPas (s.g, 4000, 9600), pente * 1.05) << t.nom;
    }
}

// The first block after preparer or reinitialiser is already at its targets: it equals an engine that
// glided there on silence.
TEST (Egaliseur, premierBlocALaCible)
{
    const double fs = 44100.0;
    const auto r = toutActif();

    Egaliseur glisse (false);
    glisse.preparer (fs, 256, 2);
    Stereo silence (fs);
    silence.traiter (glisse, ReglagesEQ {}, 0, 64);
    silence.traiterParBlocs (glisse, r, 256);
    for (const auto& e : glisse.etages)
        ASSERT_FALSE (e.enLissage);

    Egaliseur direct (false), reinitialise (false);
    direct.preparer (fs, 256, 2);
    reinitialise.preparer (fs, 256, 2);
    ReglagesEQ autre;
    autre.cloches[2] = { 3000.0f, 9.0f, 2.0f, false, -30.0f };
    autre.coupeBas = 500.0f;
    auto bruit = Stereo::sinus (2048, 3000.0, fs, 0.3f);
    bruit.traiterParBlocs (reinitialise, autre, 256);
    ASSERT_NE (reinitialise.etages[vexalune::etage::cloche (2)].s1[0], 0.0);
    reinitialise.reinitialiser();

    const auto entree = Stereo::sinus (4096, 440.0, fs, 0.5f);
    auto a = entree, b = entree, c = entree;
    a.traiterParBlocs (glisse, r, 256);
    b.traiterParBlocs (direct, r, 256);
    c.traiterParBlocs (reinitialise, r, 256);
    EXPECT_EQ (a.g, b.g);
    EXPECT_EQ (a.g, c.g);
    EXPECT_EQ (a.d, c.d);
    EXPECT_EQ (direct.volumeDb, -3.0);
}

TEST (Egaliseur, volumeGlisseParEchantillon)
{
    const double fs = 48000.0;
    Egaliseur eq (false);
    eq.preparer (fs, 512, 1);
    ReglagesEQ r;
    std::vector<float> x (8192, 1.0f);
    float* canal[1] = { x.data() };
    eq.traiter (canal, 1, 64, r);
    EXPECT_EQ (x[63], 1.0f);

    r.volume = -12.0f;
    eq.traiter (canal + 0, 1, 0, r); // no samples: nothing happens
    float* suite[1] = { x.data() + 64 };
    eq.traiter (suite, 1, 8128, r);

    const double c = 1.0 - std::exp (-1.0 / (0.005 * fs));
    double v = 0.0;
    bool arrive = false;
    for (size_t i = 64; i < x.size(); ++i)
    {
        v += (-12.0 - v) * c;
        if (std::abs (-12.0 - v) < 1e-5)
            arrive = true;
        const double attendu = arrive ? std::pow (10.0, -12.0 / 20.0) : std::pow (10.0, v / 20.0);
        ASSERT_NEAR (x[i], attendu, 2e-7) << i;
        if (arrive)
        {
            EXPECT_EQ (x[i], (float) std::pow (10.0, -12.0 / 20.0));
            break;
        }
    }
    EXPECT_TRUE (arrive);
    EXPECT_EQ (x.back(), (float) std::pow (10.0, -12.0 / 20.0));
    EXPECT_FALSE (eq.volumeEnRampe);
}

// Settings under which the engine must leave the audio bit-identical (no conversion at all).
TEST (Egaliseur, reglagesNeutresLaissentLAudioIntact)
{
    struct Cas
    {
        const char* nom;
        bool dynamiqueSeule;
        void (*regler) (ReglagesEQ&);
    };
    const Cas table[] = {
        { "defauts", false, [] (ReglagesEQ&) {} },
        { "cloche 0 dB deplacee", false,
          [] (ReglagesEQ& r)
          {
              r.cloches[2].freq = 123.0f;
              r.cloches[2].q = 7.0f;
          } },
        { "dynamique seule, rien de dynamique", true,
          [] (ReglagesEQ& r)
          {
              r.graveGain = 10.0f;
              r.coupeBas = 100.0f;
              r.volume = -12.0f;
              r.cloches[0].gain = 9.0f;
          } },
    };
    for (const auto& t : table)
    {
        Egaliseur eq (t.dynamiqueSeule);
        eq.preparer (48000.0, 512, 2);
        ReglagesEQ r;
        t.regler (r);
        // Values a double round trip would still keep, plus a NaN that any arithmetic would spread.
        auto s = Stereo::sinus (2048, 997.0, 48000.0, 0.7f);
        s.g[100] = std::numeric_limits<float>::quiet_NaN();
        s.d[5] = 1.0e-40f;
        auto avant = s;
        s.traiterParBlocs (eq, r, 700);
        EXPECT_EQ (std::memcmp (s.g.data(), avant.g.data(), s.g.size() * sizeof (float)), 0) << t.nom;
        EXPECT_EQ (std::memcmp (s.d.data(), avant.d.data(), s.d.size() * sizeof (float)), 0) << t.nom;
        for (const auto& e : eq.etages)
            EXPECT_FALSE (e.enLissage || e.actif) << t.nom;
    }
}

// A cut set back to its end glides out, then its stages stop, their states clear and the engine bypasses.
TEST (Egaliseur, coupeRameneeSEteintPuisContourne)
{
    constexpr int coupeBas = vexalune::etage::coupeBas;
    Egaliseur eq (false);
    eq.preparer (48000.0, 512, 2);
    ReglagesEQ r;
    r.coupeBas = 300.0f;
    r.penteBas = 24;
    auto s = Stereo::sinus (48000, 100.0, 48000.0, 0.5f);
    s.traiter (eq, r, 0, 512);
    EXPECT_TRUE (eq.etages[coupeBas].actif && eq.etages[coupeBas + 1].actif);

    r.coupeBas = 20.0f;
    s.traiter (eq, r, 512, 512);
    EXPECT_TRUE (eq.etages[coupeBas].enLissage);
    EXPECT_GT (eq.etages[coupeBas].courant.melange, 0.0);
    EXPECT_LT (eq.etages[coupeBas].courant.melange, 1.0);

    size_t debut = 1024;
    for (; debut < 24000 && (eq.etages[coupeBas].actif || eq.etages[coupeBas + 1].actif); debut += 512)
        s.traiter (eq, r, debut, 512);
    for (int i : { coupeBas, coupeBas + 1 })
    {
        EXPECT_FALSE (eq.etages[(size_t) i].actif || eq.etages[(size_t) i].enLissage);
        EXPECT_EQ (eq.etages[(size_t) i].s1[0], 0.0);
        EXPECT_EQ (eq.etages[(size_t) i].s2[1], 0.0);
    }
    auto avant = s;
    s.traiter (eq, r, debut, 512);
    EXPECT_EQ (s.g, avant.g);
}

// A block larger than the prepared size goes through in chunks, exactly as the same samples in blocks.
TEST (Egaliseur, grandBlocEnTronconsEgalePetitsBlocs)
{
    auto r = toutActif();
    r.cloches[1].dynamique = true;
    r.cloches[1].seuil = -40.0f;
    auto un = Stereo::sinus (4096, 1000.0, 48000.0, 0.5f), huit = un;
    un.d = Stereo::sinus (4096, 5000.0, 48000.0, 0.2f).d;
    huit.d = un.d;

    Egaliseur a (false), b (false);
    a.preparer (48000.0, 512, 2);
    b.preparer (48000.0, 512, 2);
    ReglagesEQ depart;
    Stereo amorce (32);
    amorce.traiter (a, depart, 0, 32);
    amorce = Stereo (32);
    amorce.traiter (b, depart, 0, 32);

    un.traiter (a, r, 0, 4096); // eight chunks, gliding and dynamic across them
    huit.traiterParBlocs (b, r, 512);
    EXPECT_EQ (un.g, huit.g);
    EXPECT_EQ (un.d, huit.d);
}

TEST (Egaliseur, canauxTraitesEtIgnores)
{
    const auto r = toutActif();
    const auto ref = Stereo::sinus (1024, 700.0, 48000.0, 0.5f);

    // Mono: channel 0 alone, with the same result as the stereo left channel.
    Egaliseur stereo (false), mono (false), quatre (false);
    for (auto* eq : { &stereo, &mono, &quatre })
        eq->preparer (48000.0, 512, 2);
    auto s = ref;
    s.traiter (stereo, r, 0, 1024);
    auto m = ref;
    float* un[1] = { m.g.data() };
    mono.traiter (un, 1, 1024, r);
    EXPECT_EQ (m.g, s.g);

    std::vector<float> c2 (ref.g), c3 (ref.d);
    auto q = ref;
    float* canaux[4] = { q.g.data(), q.d.data(), c2.data(), c3.data() };
    quatre.traiter (canaux, 4, 1024, r);
    EXPECT_EQ (q.g, s.g);
    EXPECT_EQ (q.d, s.d);
    EXPECT_EQ (c2, ref.g);
    EXPECT_EQ (c3, ref.d);

    // Invalid calls and an unprepared engine touch nothing.
    Egaliseur neuf (false);
    auto n = ref;
    n.traiter (neuf, r, 0, 1024);
    EXPECT_EQ (n.g, ref.g);
    neuf.traiter (nullptr, 2, 1024, r);
    stereo.traiter (canaux, 0, 1024, r);
    stereo.traiter (canaux, 2, -5, r);
}

// A non-finite sample may spoil its own chunk, but no state keeps it once finite input resumes.
TEST (Egaliseur, entreeNonFinieNeLaissePasDEtatCorrompu)
{
    for (float mauvais : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
    {
        for (int canaux : { 1, 2 })
        {
            auto r = toutActif();
            for (auto& c : r.cloches)
            {
                c.dynamique = true;
                c.seuil = -50.0f;
            }
            Egaliseur eq (false);
            eq.preparer (48000.0, 256, canaux);
            auto s = Stereo::sinus (4096, 440.0, 48000.0, 0.5f);
            s.g[300] = mauvais;
            s.d[301] = mauvais;
            for (size_t debut = 0; debut < 4096; debut += 256)
            {
                float* p[2] = { s.g.data() + debut, s.d.data() + debut };
                eq.traiter (p, canaux, 256, r);
                if (debut >= 256)
                {
                    EXPECT_TRUE (etatsFinis (eq)) << mauvais << " " << canaux << " after block at " << debut;
                }
            }
            for (size_t i = 512; i < 4096; ++i)
                ASSERT_TRUE (std::isfinite (s.g[i])) << i;
            EXPECT_GT (maxPas (s.g, 3000, 4096), 0.01); // still processing sound
        }
    }
}
