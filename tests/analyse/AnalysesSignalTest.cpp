#include "analyse/AnalysesSignal.h"
#include "analyse/Captures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace morvell::autoreglage;
using essai::amplitude;
constexpr double fs = 48000.0;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infini = std::numeric_limits<double>::infinity();

double rms (const juce::AudioBuffer<float>& b, int canal, int debut, int fin)
{
    double s = 0.0;
    for (int i = debut; i < fin; ++i)
        s += (double) b.getSample (canal, i) * b.getSample (canal, i);
    return std::sqrt (s / (fin - debut));
}

double totalPuissance (const SpectreMoyen& s)
{
    double t = 0.0;
    for (const double p : s.puissance)
        t += p;
    return t;
}

TEST (RendreEQ, canauxCopiesEtEchantillonsNonFinis)
{
    const vexalune::ReglagesEQ neutre;
    auto mono = essai::sinus (fs, 440.0, -6.0, 4000, 1);
    mono.setSample (0, 10, (float) nan);
    mono.setSample (0, 20, (float) infini);

    const auto stereo = rendreEQ (mono, 2, fs, neutre);
    ASSERT_EQ (stereo.getNumChannels(), 2);
    ASSERT_EQ (stereo.getNumSamples(), 4000);
    EXPECT_EQ (stereo.getSample (0, 10), 0.0f);
    EXPECT_EQ (stereo.getSample (1, 20), 0.0f);
    for (const int i : { 0, 11, 500, 3999 })
    {
        EXPECT_NEAR (stereo.getSample (0, i), mono.getSample (0, i), 1e-6) << i;
        EXPECT_EQ (stereo.getSample (1, i), stereo.getSample (0, i)) << i;
    }

    auto deux = essai::sinus (fs, 440.0, -6.0, 1000, 2);
    deux.applyGain (1, 0, 1000, 0.0f);
    const auto premier = rendreEQ (deux, 1, fs, neutre);
    ASSERT_EQ (premier.getNumChannels(), 1);
    EXPECT_GT (rms (premier, 0, 0, 1000), 0.3);

    juce::AudioBuffer<float> efface (2, 500);
    efface.clear();
    const juce::AudioBuffer<float> sansCanal (0, 500);
    for (const auto* source : std::initializer_list<const juce::AudioBuffer<float>*> { &efface, &sansCanal })
    {
        const auto r = rendreEQ (*source, 2, fs, neutre);
        ASSERT_EQ (r.getNumChannels(), 2);
        ASSERT_EQ (r.getNumSamples(), 500);
        EXPECT_EQ (r.getMagnitude (0, 500), 0.0f);
    }
}

TEST (RendreEQ, reglagesActifsDesLePremierEchantillonEtJusquAuBout)
{
    // +12 dB at 1 kHz on a 1 kHz sine; a 24 dB/oct low cut at 200 Hz on a 50 Hz sine. Three seconds, far more
    // than one engine block.
    vexalune::ReglagesEQ r;
    r.cloches[1] = { 1000.0f, 12.0f, 1.0f, false, -30.0f };
    r.coupeBas = 200.0f;
    r.penteBas = 24;
    const int n = (int) (3 * fs);
    const auto source = essai::somme (essai::sinus (fs, 1000.0, -20.0, n, 1), essai::sinus (fs, 50.0, -20.0, n, 1));
    const auto rendu = rendreEQ (source, 1, fs, r);

    // From 2 ms on the bell is at full gain: a glide from 0 dB would still be far short of it.
    const double attendu = amplitude (-20.0 + 12.0) / std::sqrt (2.0);
    EXPECT_NEAR (20.0 * std::log10 (rms (rendu, 0, 96, 288) / attendu), 0.0, 0.5);
    EXPECT_NEAR (20.0 * std::log10 (rms (rendu, 0, n - 4800, n) / attendu), 0.0, 0.5);
}

TEST (SpectreMoyen, tramesAnalysees)
{
    // Where the signal sits tells which frames were analysed: frame 0 covers 0..8191, frame 1 4096..12287.
    struct Cas
    {
        const char* quoi;
        int longueur;
        int debutSignal;
        bool entendu;
    };
    const Cas cas[] = {
        { "plus court qu'une trame", 100, 50, true },
        { "12288: deuxieme trame", 12288, 8192, true },
        { "12287: une seule trame", 12287, 8192, false },
        { "vide", 0, 0, false },
    };
    for (const auto& c : cas)
    {
        const auto b = essai::generer (2, c.longueur, [&] (int i) { return i >= c.debutSignal ? 0.5 : 0.0; });
        const auto s = spectreMoyen (b, fs);
        ASSERT_EQ (s.puissance.size(), 4097u) << c.quoi;
        EXPECT_EQ (totalPuissance (s) > 0.0, c.entendu) << c.quoi;
    }
}

TEST (SpectreMoyen, moyenneDesCanauxEtPicAuBonBin)
{
    const auto s0 = spectreMoyen (juce::AudioBuffer<float> (0, 9000), fs);
    EXPECT_EQ (totalPuissance (s0), 0.0);
    EXPECT_EQ (s0.largeurBin, fs / 8192.0);

    // Opposite channels cancel in the mean.
    auto opposes = essai::sinus (fs, 1000.0, -6.0, 20000, 2);
    opposes.applyGain (1, 0, 20000, -1.0f);
    EXPECT_EQ (totalPuissance (spectreMoyen (opposes, fs)), 0.0);

    // A sine on bin 100 peaks there.
    const auto s = spectreMoyen (essai::sinus (fs, 100.0 * fs / 8192.0, -6.0, 40000, 1), fs);
    const auto pic = std::max_element (s.puissance.begin(), s.puissance.end()) - s.puissance.begin();
    EXPECT_EQ (pic, 100);
}

TEST (NiveauBande, bornesEtPlancher)
{
    SpectreMoyen s;
    s.frequence = 8192.0;
    s.largeurBin = 1.0;
    s.puissance.assign (4097, 1.0);
    EXPECT_NEAR (niveauBande (s, 0.0, 10.0), 10.0 * std::log10 (9.0), 1e-12); // bins 1..9: no bin 0, not 10
    EXPECT_NEAR (niveauBande (s, 10.0, 12.0), 10.0 * std::log10 (2.0), 1e-12);
    EXPECT_EQ (niveauBande (s, 5000.0, 6000.0), -300.0);
    EXPECT_EQ (niveauBande (SpectreMoyen {}, 0.0, 100.0), -300.0);
}

TEST (Resonance, surBruitBlancAvecEtSansRaie)
{
    const int n = (int) (6 * fs);
    const auto bruit = essai::bruitBlanc (-20.0, n, 1);
    // White noise of RMS 0.1 holds about 0.01 * 212 / 24000 of its power in the octave around 300 Hz;
    // a sine with nine times that power lifts the octave by 10 dB.
    const double puissanceOctave = 0.01 * (300.0 * std::sqrt (2.0) - 300.0 / std::sqrt (2.0)) / 24000.0;
    const double a = std::sqrt (2.0 * 9.0 * puissanceOctave);
    const auto raie = essai::generer (
        1, n, [&] (int i) { return a * std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * i / fs); });

    const auto blanc = resonance (spectreMoyen (bruit, fs), 300.0);
    EXPECT_NEAR (blanc.exces, 0.0, 0.5);
    EXPECT_FALSE (blanc.detectee);

    const auto avecRaie = resonance (spectreMoyen (essai::somme (bruit, raie), fs), 300.0);
    EXPECT_NEAR (avecRaie.exces, 10.0, 0.7);
    EXPECT_TRUE (avecRaie.detectee);

    // A lone sine is the spectrum's main body, not a resonance.
    const auto seule = resonance (spectreMoyen (raie, fs), 300.0);
    EXPECT_GT (seule.exces, 20.0);
    EXPECT_FALSE (seule.detectee);

    // Centres that would never end the octave walk give the untested result.
    const auto s = spectreMoyen (bruit, fs);
    for (const double f : { 0.0, -300.0, infini, nan })
    {
        const auto r = resonance (s, f);
        EXPECT_EQ (r.exces, 0.0) << f;
        EXPECT_FALSE (r.detectee) << f;
    }
}

TEST (DynamiqueBande, fenetresRetenues)
{
    struct Cas
    {
        const char* quoi;
        double frequence;
        int longueur;
        int fenetres;
    };
    const Cas cas[] = {
        { "48 kHz: 1008 echantillons", 48000.0, 1008 * 25 + 1007, 25 },
        { "44.1 kHz: 926 echantillons", 44100.0, 926 * 25 + 925, 25 },
        { "2 kHz: plancher de 64", 2000.0, 64 * 30 + 63, 30 },
        { "trop court pour une fenetre", 48000.0, 1007, 0 },
    };
    for (const auto& c : cas)
    {
        const auto b = essai::sinus (c.frequence, 300.0, -20.0, c.longueur);
        EXPECT_EQ (dynamiqueBande (b, c.frequence, 300.0, 1.2).fenetres, c.fenetres) << c.quoi;
    }

    // Windows of -35 dB sit under a thousandth of the loudest window's power and are dropped; -25 dB stays.
    const auto paliers =
        essai::sinusParPaliers (fs, 1000.0, { { 0.0, 1008 * 25 }, { -35.0, 1008 * 25 }, { -25.0, 1008 * 25 } });
    EXPECT_EQ (dynamiqueBande (paliers, fs, 1000.0, 1.0).fenetres, 50);

    const auto silence = dynamiqueBande (essai::generer (2, 48000, [] (int) { return 0.0; }), fs, 300.0, 1.2);
    EXPECT_EQ (silence.fenetres, 0);
    EXPECT_EQ (silence.niveauMedian, -30.0);
}

TEST (DynamiqueBande, niveauxEtEcartsConnus)
{
    // A steady 300 Hz sine at -20 dBFS: its band level is -20 and nothing moves.
    const auto stable = dynamiqueBande (essai::sinus (fs, 300.0, -20.0, (int) (3 * fs)), fs, 300.0, 1.2);
    EXPECT_EQ (stable.fenetres, (int) (3 * fs) / 1008);
    EXPECT_NEAR (stable.niveauMedian, -20.0, 0.2);
    EXPECT_NEAR (stable.ecartNiveau, 0.0, 0.2);
    EXPECT_NEAR (stable.ecartRapport, 0.0, 0.5);

    // 300 Hz at -35 dBFS for 70 % of the time, bursts at -10 for 30 %, over steady noise: the median stays at
    // -35 while P90 reaches the bursts; the band-to-rest ratio jumps with them.
    std::vector<std::pair<double, int>> paliers;
    for (int k = 0; k < 10; ++k)
        paliers.insert (paliers.end(), { { -35.0, 1008 * 14 }, { -10.0, 1008 * 6 } });
    const auto sinus = essai::sinusParPaliers (fs, 300.0, paliers);
    const auto bruit = essai::bruitBlanc (-50.0, sinus.getNumSamples());
    const auto rafales = dynamiqueBande (essai::somme (sinus, bruit), fs, 300.0, 1.2);
    EXPECT_EQ (rafales.fenetres, 200);
    EXPECT_NEAR (rafales.niveauMedian, -35.0, 0.5);
    EXPECT_NEAR (rafales.ecartNiveau, 25.0, 0.5);
    EXPECT_GT (rafales.ecartRapport, 10.0);
}

TEST (DynamiqueBande, entreesDegenerees)
{
    const auto b = essai::sinus (fs, 300.0, -20.0, (int) fs);
    struct Cas
    {
        const char* quoi;
        double frequence, f, q;
    };
    const Cas cas[] = {
        { "bande a la moitie du taux", 600.0, 300.0, 1.2 },
        { "bande au-dessus", 500.0, 300.0, 1.2 },
        { "taux nul", 0.0, 300.0, 1.2 },
        { "taux NaN", nan, 300.0, 1.2 },
        { "taux infini", infini, 300.0, 1.2 },
        { "Q nul", fs, 300.0, 0.0 },
    };
    for (const auto& c : cas)
    {
        const auto d = dynamiqueBande (b, c.frequence, c.f, c.q);
        EXPECT_EQ (d.fenetres, 0) << c.quoi;
        EXPECT_EQ (d.niveauMedian, -30.0) << c.quoi;
    }

    // A non-finite sample loses its own window only; the filter carries on after it.
    auto abime = essai::sinus (fs, 300.0, -20.0, 1008 * 30);
    abime.setSample (0, 5000, (float) nan);
    abime.setSample (1, 9000, (float) infini);
    const auto d = dynamiqueBande (abime, fs, 300.0, 1.2);
    EXPECT_EQ (d.fenetres, 28);
    EXPECT_NEAR (d.niveauMedian, -20.0, 0.2);
}

TEST (Quantile, interpolationEtCasLimites)
{
    struct Cas
    {
        std::vector<double> valeurs;
        double q, attendu;
    };
    const Cas cas[] = {
        { { 3, 1, 2 }, 0.5, 2.0 },    { { 4, 1, 3, 2 }, 0.9, 3.7 },
        { { 4, 1, 3, 2 }, 0.5, 2.5 }, { { 4, 1, 3, 2 }, 1.0, 4.0 },
        { { 4, 1, 3, 2 }, 0.0, 1.0 }, { { 7 }, 0.0, 7.0 },
        { { 7 }, 0.5, 7.0 },          { { 7 }, 0.9, 7.0 },
        { { 7 }, 1.0, 7.0 },          { { 1, nan, 3, 2 }, 0.5, 2.5 }, // NaNs sort last
    };
    for (const auto& c : cas)
        EXPECT_NEAR (quantile (c.valeurs, c.q), c.attendu, 1e-12) << c.q;
    EXPECT_TRUE (std::isnan (quantile ({}, 0.5)));

    // A list full of NaNs among numbers still sorts without harm.
    std::vector<double> melange;
    for (int i = 0; i < 200; ++i)
        melange.push_back (i % 3 == 0 ? nan : (double) (i % 17));
    EXPECT_TRUE (std::isfinite (quantile (melange, 0.5)));
}

vexalune::ReglagesComp reglagesComp (float seuil, float ratio)
{
    return { true, seuil, ratio, 10.0f, 120.0f, 0.0f, 100.0f };
}

// Soft knee of 6 dB around the threshold.
double courbeStatique (double niveau, double seuil, double ratio)
{
    const double x = niveau - seuil, pente = 1.0 - 1.0 / ratio;
    if (x <= -3.0)
        return 0.0;
    if (x >= 3.0)
        return x * pente;
    return pente * (x + 3.0) * (x + 3.0) / 12.0;
}

TEST (SimulerComp, sinusStableSurLaCourbeStatique)
{
    struct Cas
    {
        double niveau, seuil, ratio;
    };
    const Cas cas[] = { { -6, -20, 4 }, { -6, -6, 4 }, { -12, -6, 4 }, { -3, -30, 2 }, { -10, -12, 3 } };
    juce::AudioBuffer<float> scratch;
    for (const auto& c : cas)
    {
        const auto source = essai::sinus (fs, 1000.0, c.niveau, (int) (2 * fs));
        const auto r = simulerComp (source, scratch, fs, reglagesComp ((float) c.seuil, (float) c.ratio));
        const double attendu = courbeStatique (c.niveau, c.seuil, c.ratio);
        EXPECT_NEAR (r.crete, attendu, 0.05 + 0.01 * attendu) << c.niveau << " " << c.seuil;
        EXPECT_NEAR (r.moyenne, attendu, 0.1 + 0.03 * attendu) << c.niveau << " " << c.seuil;
        // The scratch holds the compressed copy.
        ASSERT_EQ (scratch.getNumSamples(), source.getNumSamples());
        const double sortie = 20.0 * std::log10 (scratch.getMagnitude (0, (int) fs, (int) fs));
        EXPECT_NEAR (sortie, c.niveau - attendu, 0.1);
    }
}

TEST (SimulerComp, fenetresComptees)
{
    juce::AudioBuffer<float> scratch;
    const auto r = reglagesComp (-20.0f, 4.0f);
    juce::AudioBuffer<float> silence (2, (int) fs);
    silence.clear();
    const auto surSilence = simulerComp (silence, scratch, fs, r);
    EXPECT_EQ (surSilence.crete, 0.0);
    EXPECT_EQ (surSilence.moyenne, 0.0);
    // Peaks under 0.001 count for nothing even when the threshold makes them compress.
    const auto faible =
        simulerComp (essai::sinus (fs, 1000.0, -61.0, (int) fs), scratch, fs, reglagesComp (-40.0f, 4.0f));
    EXPECT_EQ (faible.crete, 0.0);

    // One quiet window (no reduction) and a loud final window, counted only from half a window (7200 samples).
    for (const auto& [fin, compte] : { std::pair { 7199, false }, std::pair { 7200, true } })
    {
        const auto source = essai::sinusParPaliers (fs, 1000.0, { { -50.0, 14400 }, { -6.0, fin } });
        const auto s = simulerComp (source, scratch, fs, r);
        if (compte)
            EXPECT_NEAR (s.crete, courbeStatique (-6, -20, 4) / 2.0, 0.1) << fin;
        else
            EXPECT_EQ (s.crete, 0.0) << fin;
    }

    // One channel, and an absurd rate, still give a defined result.
    EXPECT_GT (simulerComp (essai::sinus (fs, 1000.0, -6.0, (int) fs, 1), scratch, fs, r).crete, 9.0);
    for (const double taux : { 0.0, nan, infini, 1.0 })
    {
        const auto s = simulerComp (essai::sinus (fs, 1000.0, -6.0, 2000, 1), scratch, taux, r);
        EXPECT_TRUE (std::isfinite (s.crete) && std::isfinite (s.moyenne)) << taux;
    }
}

AnalysePiste pisteAvecBandes (TypeInstrument t, std::array<double, 6> bandes)
{
    AnalysePiste a;
    a.type = t;
    a.mesure.valide = a.mesure.bandesValides = true;
    a.mesure.bandes = bandes;
    return a;
}

TEST (CorrigerVersCible, versLaBalanceDuType)
{
    using T = TypeInstrument;
    struct Cas
    {
        const char* quoi;
        AnalysePiste piste;
        PropositionEQ depart, attendu;
    };
    // Voice target: BM - M = -4.6, P - M = -6.9, A - M = -8.6. With a flat proposal the predicted balance is the
    // measured one, so each error is target minus measured.
    const Cas cas[] = {
        { "voix: G 3, F -6, aigus sous -39 ignores",
          pisteAvecBandes (T::Voix, { -60, -30, -7.6, 0, -0.9, -60 }),
          { 0, 0, 0, 0 },
          { 0, 2, -4, 0 } },
        { "voix: erreurs 1.4, dans la zone morte",
          pisteAvecBandes (T::Voix, { -60, -30, -6, 0, -8.3, -7.2 }),
          { 0, 0, 0, 0 },
          { 0, 0, 0, 0 } },
        // G = 1.6: 0.96, rounded to 1; F = -1.6: -1.28, rounded to -1.5; H = 2: 1.2, rounded to 1.
        { "voix: erreurs 1.6",
          pisteAvecBandes (T::Voix, { -60, -30, -6.2, 0, -5.3, -10.6 }),
          { 0, 0, 0, 0 },
          { 0, 1, -1.5f, 1 } },
        // Errors of about 10 dB, beyond every bound even from the proposal's own moves.
        { "voix: bornes",
          pisteAvecBandes (T::Voix, { -60, -30, -14.6, 0, 3.1, -18.6 }),
          { 90, -4, 4, 4 },
          { 90, 2, -4, 3 } },
        // Bass branch: only the 300 Hz gain, against max(Sub, Basses); G = -3 gives -1.8, rounded to -2.
        { "basse", pisteAvecBandes (T::Basse, { -3, -10, -15.7, -30, -30, -30 }), { 0, 0, -2, 1 }, { 0, -2, -2, 1 } },
        // G about -1.8, F = -3.5, H = 6.
        { "melodique", pisteAvecBandes (T::Lead, { -40, -20, -2, 0, -5, -30 }), { 120, 0, 0, 0 }, { 120, -1, -3, 3 } },
        { "kick: rien", pisteAvecBandes (T::Kick, { -3, -10, 0, -30, -30, -30 }), { 25, -2, 2, 0 }, { 25, -2, 2, 0 } },
        { "effets: rien",
          pisteAvecBandes (T::Effets, { -3, -10, 0, -30, -30, -30 }),
          { 150, 0, 0, 0 },
          { 150, 0, 0, 0 } },
        { "bandes silencieuses",
          pisteAvecBandes (T::Voix, { -infini, -infini, -infini, -infini, -infini, -infini }),
          { 0, -4, 0, 0 },
          { 0, -4, 0, 0 } },
        { "bandes NaN", pisteAvecBandes (T::Voix, { nan, 0, 0, 0, 0, 0 }), { 0, -4, 0, 0 }, { 0, -4, 0, 0 } },
    };
    for (const auto& c : cas)
    {
        auto p = c.depart;
        corrigerVersCible (c.piste, p);
        EXPECT_EQ (p.coupeBas, c.attendu.coupeBas) << c.quoi;
        EXPECT_EQ (p.gain300, c.attendu.gain300) << c.quoi;
        EXPECT_EQ (p.gain3500, c.attendu.gain3500) << c.quoi;
        EXPECT_EQ (p.gain10k, c.attendu.gain10k) << c.quoi;
    }
}
} // namespace
