#include "dsp/Compresseur.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using vexalune::Compresseur;
using vexalune::ReglagesComp;

namespace
{
constexpr double fs = 48000.0;

// Textbook soft-knee curve: no reduction 3 dB below the threshold, the full slope 3 dB above,
// a quadratic joining both in the 6 dB between.
double courbeReference (double niveau, double seuil, double ratio)
{
    const double pente = 1.0 - 1.0 / ratio;
    const double x = niveau - seuil;
    if (x <= -3.0)
        return 0.0;
    if (x >= 3.0)
        return x * pente;
    return pente * (x + 3.0) * (x + 3.0) / 12.0;
}

double versLineaire (double db)
{
    return std::pow (10.0, db / 20.0);
}

ReglagesComp reglages (float seuil, float ratio, float attaque = 0.1f, float relache = 1000.0f, float gain = 0.0f,
                       float mix = 100.0f, bool actif = true)
{
    return { actif, seuil, ratio, attaque, relache, gain, mix };
}

// A stereo block held by the test; both channels carry the same signal unless told otherwise.
struct Bloc
{
    std::vector<float> g, d;
    float* ptr[2];

    explicit Bloc (int n) : g ((size_t) n), d ((size_t) n)
    {
        ptr[0] = g.data();
        ptr[1] = d.data();
    }
    int taille() const { return (int) g.size(); }

    // Constant magnitude with alternating sign: the peak detector sees the same level at every sample.
    void carre (float amplitude)
    {
        for (size_t i = 0; i < g.size(); ++i)
            g[i] = d[i] = (i % 2 == 0 ? amplitude : -amplitude);
    }

    void sinus (float amplitude, double frequence, long long& phase)
    {
        for (size_t i = 0; i < g.size(); ++i)
            g[i] = d[i] =
                (float) (amplitude
                         * std::sin (2.0 * juce::MathConstants<double>::pi * frequence * (double) phase++ / fs));
    }

    void passer (Compresseur& c, const ReglagesComp& r, float volume = 0.0f, int canaux = 2)
    {
        c.traiter (ptr, canaux, taille(), r, volume);
    }
};

void carreRepete (Compresseur& c, const ReglagesComp& r, float amplitude, int echantillons, float volume = 0.0f)
{
    Bloc b (echantillons);
    b.carre (amplitude);
    b.passer (c, r, volume);
}
} // namespace

// Steady-state reduction of a 1 kHz sine (its peak falls on a sample) against the knee formula, through the
// meter reading and through the output level; the volume column is applied before the compressor, so the
// same reduction is expected as for the level before the volume.
TEST (Compresseur, courbeStatiqueSurSinusEnRegime)
{
    struct Cas
    {
        double seuil, ratio, niveau, volume;
    };
    const Cas cas[] = {
        { -20, 4, -10, 0 },   // 10 dB over: 7.5 dB
        { -20, 4, -20, 0 },   // at the threshold: 0.5625 dB
        { -20, 4, -23, 0 },   // knee start: 0
        { -20, 4, -17, 0 },   // knee end: 3 * pente from both formulas
        { -20, 4, -21.5, 0 }, // inside the knee
        { -20, 4, -18.2, 0 }, { -40, 20, -6, 0 },   { -30, 10, -28, 0 }, { 0, 2, 6, 0 }, // above full scale
        { -18, 1, 0, 0 },                                                                // ratio 1: no reduction
        { -10, 8, 70, 0 },                                                               // treated as +60 dB
        { -20, 4, -10, -12 }, // same signal before a -12 dB volume: same 7.5 dB
        { -30, 3, -25, 12 },  { -20, 4, -19, -48 },
    };

    for (const auto& k : cas)
    {
        SCOPED_TRACE (testing::Message() << "seuil " << k.seuil << " ratio " << k.ratio << " niveau " << k.niveau
                                         << " volume " << k.volume);
        Compresseur c;
        c.preparer (fs);
        const auto r = reglages ((float) k.seuil, (float) k.ratio);
        const float amplitude = (float) versLineaire (k.niveau + k.volume);
        long long phase = 0;
        Bloc b (480);
        for (int i = 0; i < 100; ++i)
        {
            b.sinus (amplitude, 1000.0, phase);
            b.passer (c, r, (float) k.volume);
        }

        const double attendu = courbeReference (std::min (k.niveau, 60.0), k.seuil, k.ratio);
        EXPECT_NEAR (c.lireReduction(), attendu, 0.005 + 0.002 * attendu);

        // Peak of the last period: the input peak lowered by the reduction.
        float crete = 0.0f;
        for (int i = 480 - 48; i < 480; ++i)
            crete = std::max (crete, std::abs (b.g[(size_t) i]));
        EXPECT_NEAR (20.0 * std::log10 (crete), k.niveau + k.volume - attendu, 0.005 + 0.002 * attendu);
    }
}

// Step response of the applied reduction: it rises as R(1 - e^(-t/attack)) and, once the input falls silent,
// decays as R e^(-t/release).
TEST (Compresseur, tempsAttaqueEtRelache)
{
    const std::pair<float, float> temps[] = {
        { 0.1f, 10.0f }, { 1.0f, 50.0f }, { 10.0f, 120.0f }, { 30.0f, 400.0f }, { 100.0f, 1000.0f }
    };
    const double R = courbeReference (-5.0, -20.0, 4.0); // 11.25 dB

    for (auto [attaque, relache] : temps)
    {
        SCOPED_TRACE (testing::Message() << "attaque " << attaque << " relache " << relache);
        Compresseur c;
        c.preparer (fs);
        const auto r = reglages (-20.0f, 4.0f, attaque, relache);
        const float amplitude = (float) versLineaire (-5.0);

        const double tauA = attaque * 0.001 * fs;
        int fait = 0;
        for (double k : { 0.5, 1.0, 2.0, 3.0 })
        {
            const int cible = std::max (1, (int) std::lround (k * tauA));
            if (cible > fait)
                carreRepete (c, r, amplitude, cible - fait);
            fait = std::max (fait, cible);
            EXPECT_NEAR (c.lireReduction(), R * (1.0 - std::exp (-fait / tauA)), 2e-3) << "attaque, t " << fait;
        }

        carreRepete (c, r, amplitude, (int) (20 * tauA) + 1);
        const double depart = c.lireReduction();
        EXPECT_NEAR (depart, R, 2e-3);

        const double tauR = relache * 0.001 * fs;
        fait = 0;
        for (double k : { 0.5, 1.0, 2.0, 3.0 })
        {
            const int cible = (int) std::lround (k * tauR);
            carreRepete (c, r, 0.0f, cible - fait);
            fait = cible;
            EXPECT_NEAR (c.lireReduction(), depart * std::exp (-fait / tauR), 2e-3) << "relache, t " << fait;
        }
    }
}

// The release acts on the target and the attack on the applied value: when the input stops during a slow
// attack, the applied reduction keeps rising towards the still-high target before both fall together.
TEST (Compresseur, relacheSurLaCibleAttaqueSurLaReductionAppliquee)
{
    Compresseur c;
    c.preparer (fs);
    const auto r = reglages (-20.0f, 4.0f, 100.0f, 10.0f);
    const double R = courbeReference (-5.0, -20.0, 4.0);

    carreRepete (c, r, (float) versLineaire (-5.0), 960); // 20 ms of a 100 ms attack
    const float avant = c.lireReduction();
    EXPECT_NEAR (avant, R * (1.0 - std::exp (-0.2)), 2e-3);

    carreRepete (c, r, 0.0f, 48);
    EXPECT_GT (c.lireReduction(), avant);

    // Long after the crossing the applied value is the released target itself.
    carreRepete (c, r, 0.0f, 2880 - 48);
    EXPECT_NEAR (c.lireReduction(), R * std::exp (-2880.0 / 480.0), 2e-3);
}

// Output gain in steady state: 1 + mix (10^((make-up - R)/20) - 1).
TEST (Compresseur, gainDeCompensationEtMix)
{
    struct Cas
    {
        float ratio, mix, gain;
    };
    const Cas cas[] = { { 2, 100, 0 },  { 2, 50, 0 },  { 2, 0, 0 },  { 2, 100, 6 }, { 2, 25, 12 },
                        { 2, 100, 24 }, { 1, 100, 6 }, { 1, 0, 24 }, { 20, 75, 3 } };
    const double niveau = -10.0, seuil = -30.0;

    for (const auto& k : cas)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << k.ratio << " mix " << k.mix << " gain " << k.gain);
        Compresseur c;
        c.preparer (fs);
        const auto r = reglages ((float) seuil, k.ratio, 0.1f, 100.0f, k.gain, k.mix);
        const float amplitude = (float) versLineaire (niveau);
        carreRepete (c, r, amplitude, 4800);

        Bloc b (480);
        b.carre (amplitude);
        b.passer (c, r);

        const double R = courbeReference (niveau, seuil, k.ratio);
        const double attendu = 1.0 + k.mix * 0.01 * (versLineaire (k.gain - R) - 1.0);
        EXPECT_NEAR (b.g.back() / -amplitude, attendu, 1e-5);
        EXPECT_EQ (b.d.back(), b.g.back());
        // The reduction is published whatever the mix.
        EXPECT_NEAR (c.lireReduction(), R, 2e-3);
        if (k.mix == 0.0f)
        {
            for (size_t i = 0; i < b.g.size(); ++i)
                ASSERT_EQ (b.g[i], i % 2 == 0 ? amplitude : -amplitude) << "mix 0 must leave the signal as it was";
        }
    }
}

// Every control glides towards a new value with a 5 ms one-pole; the switch fades the wet signal out.
TEST (Compresseur, lesReglagesGlissentSurCinqMs)
{
    struct Cas
    {
        const char* nom;
        ReglagesComp avant, apres;
    };
    const Cas cas[] = {
        { "arret", reglages (-30, 2, 0.1f, 100, 0, 100, true), reglages (-30, 2, 0.1f, 100, 0, 100, false) },
        { "marche", reglages (-30, 2, 0.1f, 100, 0, 100, false), reglages (-30, 2, 0.1f, 100, 0, 100, true) },
        { "gain", reglages (-30, 2, 0.1f, 100, 0, 100), reglages (-30, 2, 0.1f, 100, 12, 100) },
        { "mix", reglages (-30, 2, 0.1f, 100, 0, 100), reglages (-30, 2, 0.1f, 100, 0, 20) },
    };
    const double niveau = -10.0;
    const float amplitude = (float) versLineaire (niveau);
    const double R = courbeReference (niveau, -30.0, 2.0);

    auto gainSortie = [&] (double actif, double gainLineaire, double mix)
    { return 1.0 + mix * actif * (versLineaire (-R) * gainLineaire - 1.0); };

    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.nom);
        Compresseur c;
        c.preparer (fs);
        carreRepete (c, k.avant, amplitude, 4800);

        Bloc b (2400);
        b.carre (amplitude);
        b.passer (c, k.apres);
        for (int i : { 47, 239, 719, 2399 })
        {
            const double reste = std::exp (-(i + 1) / (0.005 * fs)); // share of the old value still there
            auto melange = [reste] (double ancien, double neuf) { return neuf + (ancien - neuf) * reste; };
            const double attendu = gainSortie (melange (k.avant.actif ? 1 : 0, k.apres.actif ? 1 : 0),
                                               melange (versLineaire (k.avant.gain), versLineaire (k.apres.gain)),
                                               melange (k.avant.mix * 0.01, k.apres.mix * 0.01));
            const double mesure = b.g[(size_t) i] / (i % 2 == 0 ? amplitude : -amplitude);
            EXPECT_NEAR (mesure, attendu, 2e-5) << "echantillon " << i;
        }
    }
}

// Once faded out the compressor passes audio bit for bit, reads no reduction and counts nothing.
TEST (Compresseur, arreteLaisseLAudioIntactApresLeFondu)
{
    Compresseur c;
    c.preparer (fs);
    const auto marche = reglages (-40, 8, 1, 50, 6, 100, true);
    auto arret = marche;
    arret.actif = false;

    long long phase = 0;
    Bloc b (512);
    for (int i = 0; i < 20; ++i)
    {
        b.sinus (0.7f, 440.0, phase);
        b.passer (c, marche);
    }
    ASSERT_GT (c.lireReduction(), 10.0f);

    for (int i = 0; i < 20; ++i) // about 210 ms: the 5 ms glide has long landed on 0
    {
        b.sinus (0.7f, 440.0, phase);
        b.passer (c, arret);
    }
    c.releverStatistiques();

    for (int i = 0; i < 4; ++i)
    {
        b.sinus (0.7f, 440.0, phase);
        b.g[0] = 1e-30f; // a tiny sample passes as it is too
        b.d = b.g;
        const auto attendu = b.g;
        b.passer (c, arret);
        ASSERT_EQ (b.g, attendu);
        ASSERT_EQ (b.d, attendu);
        EXPECT_EQ (c.lireReduction(), 0.0f);
    }
    const auto s = c.releverStatistiques();
    EXPECT_EQ (s.moyenne, 0.0f);
    EXPECT_EQ (s.crete, 0.0f);

    // Switched off from the very first block: nothing is ever touched.
    Compresseur neuf;
    neuf.preparer (fs);
    b.sinus (0.9f, 440.0, phase);
    const auto entree = b.g;
    b.passer (neuf, arret);
    EXPECT_EQ (b.g, entree);
}

// Average over the counted samples and largest reduction; reading resets both. A sample is counted when its
// level before the volume is above -60 dB: exactly -60 is not, -59.9 is.
TEST (Compresseur, statistiquesLuesEtRemisesAZero)
{
    Compresseur c;
    c.preparer (fs);
    const auto r = reglages (-20, 4, 0.1f, 1000);
    const double R = courbeReference (-5.0, -20.0, 4.0);
    // What a step misses while a 0.1 ms attack closes the gap, summed over the samples: gap * q / (1 - q).
    const double q = std::exp (-1.0 / (0.0001 * fs));
    const double manque = q / (1.0 - q);

    EXPECT_EQ (c.releverStatistiques().moyenne, 0.0f);
    for (int i = 0; i < 10; ++i)
        carreRepete (c, r, (float) versLineaire (-5.0), 480);
    auto s = c.releverStatistiques();
    EXPECT_NEAR (s.moyenne, R - R * manque / 4800.0, 1e-3);
    EXPECT_NEAR (s.crete, R, 2e-3);

    s = c.releverStatistiques();
    EXPECT_EQ (s.moyenne, 0.0f);
    EXPECT_EQ (s.crete, 0.0f);

    // The average spans several blocks: two levels, equal lengths.
    const double R2 = courbeReference (-15.0, -20.0, 4.0);
    carreRepete (c, reglages (-20, 4, 0.1f, 10), (float) versLineaire (-15.0), 4800); // falls fast to R2
    c.releverStatistiques();
    carreRepete (c, reglages (-20, 4, 0.1f, 10), (float) versLineaire (-15.0), 4800);
    carreRepete (c, reglages (-20, 4, 0.1f, 10), (float) versLineaire (-5.0), 4800);
    s = c.releverStatistiques();
    EXPECT_NEAR (s.moyenne, (R + R2) / 2.0 - (R - R2) * manque / 9600.0, 1e-3);
    EXPECT_NEAR (s.crete, R, 2e-3);

    // Loud samples at +60 dB, then quiet ones at 0 dBFS read against a volume of +60 or +59.9 dB.
    for (float volume : { 60.0f, 59.9f })
    {
        SCOPED_TRACE (volume);
        Compresseur d;
        d.preparer (fs);
        const auto rr = reglages (-40, 4, 0.1f, 10);
        carreRepete (d, rr, 1000.0f, 4800, volume);
        carreRepete (d, rr, 1.0f, 4800, volume);
        const auto st = d.releverStatistiques();
        const double fort = courbeReference (60.0 - volume, -40.0, 4.0);
        EXPECT_NEAR (st.crete, fort, 2e-3);
        if (volume == 60.0f)
            EXPECT_NEAR (st.moyenne, fort, 0.01 * fort); // the quiet block is not counted
        else
            EXPECT_LT (st.moyenne, 0.6 * fort); // counted, with a reduction that fell to 0 in about 10 ms
    }
}

// Silence is not counted and reads no reduction.
TEST (Compresseur, silenceSansReductionNiComptage)
{
    Compresseur c;
    c.preparer (fs);
    carreRepete (c, reglages (-40, 20), 0.0f, 4800);
    EXPECT_EQ (c.lireReduction(), 0.0f);
    const auto s = c.releverStatistiques();
    EXPECT_EQ (s.moyenne, 0.0f);
    EXPECT_EQ (s.crete, 0.0f);
}

// Only channels 0 and 1 take part; a single channel or a null second pointer is mono.
TEST (Compresseur, canauxDetectesEtTraites)
{
    struct Cas
    {
        const char* nom;
        int canaux;
        bool droiteNulle;
        bool reductionAttendue;
    };
    const Cas cas[] = { { "stereo", 2, false, true },
                        { "mono", 1, false, false },
                        { "droite nulle", 2, true, false },
                        { "trois canaux", 3, false, true } };
    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.nom);
        Compresseur c;
        c.preparer (fs);
        // Quiet left, loud right: only a linked detector that sees the right channel compresses.
        std::vector<float> g (4800), d (4800), t (4800, 0.5f);
        for (size_t i = 0; i < g.size(); ++i)
        {
            g[i] = 0.001f;
            d[i] = 0.5f;
        }
        float* ptr[3] = { g.data(), k.droiteNulle ? nullptr : d.data(), t.data() };
        c.traiter (ptr, k.canaux, 4800, reglages (-30, 4), 0.0f);

        const double R = courbeReference (20.0 * std::log10 (0.5), -30.0, 4.0);
        EXPECT_NEAR (c.lireReduction(), k.reductionAttendue ? R : 0.0, 2e-3);
        const float gain = (float) ((double) 0.001f * versLineaire (-R));
        EXPECT_NEAR (g.back(), k.reductionAttendue ? gain : 0.001f, 1e-8);
        // The right channel is processed only in stereo; a third channel never.
        EXPECT_NEAR (d.back(), k.canaux >= 2 && ! k.droiteNulle ? 0.5 * versLineaire (-R) : 0.5, 1e-7);
        EXPECT_EQ (t.back(), 0.5f);
    }
}

// Invalid arguments leave the audio and the state untouched.
TEST (Compresseur, argumentsInvalidesIgnores)
{
    Compresseur c;
    c.preparer (fs);
    std::vector<float> g (64, 0.9f);
    float* ptr[2] = { g.data(), g.data() };
    float* nuls[2] = { nullptr, g.data() };
    const auto r = reglages (-40, 20);

    c.traiter (nullptr, 2, 64, r, 0.0f);
    c.traiter (nuls, 2, 64, r, 0.0f);
    c.traiter (ptr, 0, 64, r, 0.0f);
    c.traiter (ptr, -1, 64, r, 0.0f);
    c.traiter (ptr, 1, 0, r, 0.0f);
    c.traiter (ptr, 1, -5, r, 0.0f);
    EXPECT_EQ (g, std::vector<float> (64, 0.9f));
    EXPECT_EQ (c.lireReduction(), 0.0f);
    EXPECT_EQ (c.releverStatistiques().crete, 0.0f);
}

// Settings are bounded; a NaN takes its fixed default; a non-finite volume counts as 0 dB.
TEST (Compresseur, reglagesBornesEtValeursNonNumeriques)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Cas
    {
        ReglagesComp r;
        double seuil, ratio, attaqueMs, relacheMs, gainDb, mix;
    };
    const Cas cas[] = {
        { { true, -18, 4, 10, 120, 0, 100 }, -18, 4, 10, 120, 0, 1 },
        { { true, nan, nan, nan, nan, nan, nan }, 0, 1, 10, 120, 0, 0 },
        { { true, -90, 0.5f, 0.01f, 1, -6, -20 }, -40, 1, 0.1, 10, 0, 0 },
        { { true, 12, 50, 500, 5000, 40, 250 }, 0, 20, 100, 1000, 24, 1 },
        { { true, -inf, inf, inf, -inf, inf, -inf }, -40, 20, 100, 10, 24, 0 },
    };
    for (double frequence : { 44100.0, 96000.0 })
        for (const auto& k : cas)
        {
            const auto c = Compresseur::coefficients (k.r, frequence);
            EXPECT_DOUBLE_EQ (c.seuil, k.seuil);
            EXPECT_NEAR (c.pente, 1.0 - 1.0 / k.ratio, 1e-12);
            // One time constant of the per-sample one-pole leaves e^-1 of a step.
            EXPECT_NEAR (std::pow (1.0 - c.attaque, k.attaqueMs * 0.001 * frequence), std::exp (-1.0), 1e-9);
            EXPECT_NEAR (std::pow (1.0 - c.relache, k.relacheMs * 0.001 * frequence), std::exp (-1.0), 1e-9);
            EXPECT_NEAR (c.gain, versLineaire (k.gainDb), 1e-12);
            EXPECT_DOUBLE_EQ (c.mix, k.mix);
        }

    // A non-finite volume behaves exactly like 0 dB.
    for (float volume : { nan, inf, -inf })
    {
        Compresseur a, b;
        a.preparer (fs);
        b.preparer (fs);
        Bloc x (480), y (480);
        x.carre (0.3f);
        y.carre (0.3f);
        x.passer (a, reglages (-30, 4), 0.0f);
        y.passer (b, reglages (-30, 4), volume);
        EXPECT_EQ (x.g, y.g);
    }
}

// A compressor never prepared works at 48 kHz; preparer clears the reductions and the statistics, and the
// block after it takes its controls at once.
TEST (Compresseur, preparerRemetAZero)
{
    Compresseur jamais, prepare;
    prepare.preparer (48000.0);
    Bloc a (960), b (960);
    a.carre (0.5f);
    b.carre (0.5f);
    a.passer (jamais, reglages (-30, 4, 5, 50));
    b.passer (prepare, reglages (-30, 4, 5, 50));
    EXPECT_EQ (a.g, b.g);

    prepare.preparer (0.0); // an unusable rate counts as 48000 Hz
    EXPECT_EQ (prepare.lireReduction(), 0.0f);
    const auto s = prepare.releverStatistiques();
    EXPECT_EQ (s.moyenne, 0.0f);
    EXPECT_EQ (s.crete, 0.0f);

    // Make-up and mix jump to their new values in the first block: ratio 1, so the gain is the make-up alone.
    Bloc c (16);
    c.carre (0.25f);
    c.passer (prepare, reglages (-30, 1, 5, 50, 12, 50));
    EXPECT_NEAR (c.g[0] / 0.25f, 1.0 + 0.5 * (versLineaire (12) - 1.0), 1e-6);
    EXPECT_NEAR (-c.g[15] / 0.25f, 1.0 + 0.5 * (versLineaire (12) - 1.0), 1e-6);
}
