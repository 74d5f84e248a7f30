#include "analyse/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
using namespace essai;
using vexalune::MesurePiste;

constexpr double infini = std::numeric_limits<double>::infinity();

// Power of a block whose loudness is l LUFS.
double puissanceDe (double l)
{
    return std::pow (10.0, (l + 0.691) / 10.0);
}

struct CasPortes
{
    const char* nom;
    std::vector<std::pair<int, double>> blocs; // count, loudness (LUFS; -inf for silence)
    double attendu;
};

TEST (SonieAvecPortes, portesAbsolueEtRelative)
{
    // Two levels 5 LU apart: both pass the relative gate, so the result is the plain mean.
    const double moyenne2 = 10.0 * std::log10 ((puissanceDe (-20) + puissanceDe (-25)) / 2.0) - 0.691;
    const CasPortes cas[] = {
        // Lg is about -20.44: the quiet blocks fall under the relative gate at about -30.44.
        { "90 a -20 et 10 a -35", { { 90, -20.0 }, { 10, -35.0 } }, -20.0 },
        { "un bloc fort parmi les silences", { { 50, -infini }, { 1, -14.0 }, { 50, -infini } }, -14.0 },
        { "deux niveaux proches", { { 50, -20.0 }, { 50, -25.0 } }, moyenne2 },
        { "tout sous -70", { { 30, -75.0 }, { 30, -infini } }, -infini },
        { "aucun bloc", {}, -infini },
    };
    for (const auto& c : cas)
    {
        std::vector<double> puissances;
        for (const auto& [nombre, l] : c.blocs)
            puissances.insert (puissances.end(), (size_t) nombre, std::isinf (l) ? 0.0 : puissanceDe (l));
        const double r = vexalune::sonieAvecPortes (puissances, -10.0);
        if (std::isinf (c.attendu))
            EXPECT_EQ (r, c.attendu) << c.nom;
        else
            EXPECT_NEAR (r, c.attendu, 1e-9) << c.nom;
    }
}

TEST (MesurePiste, silenceDonneUnBilanValideEnDirectEtNonValideEnIntegre)
{
    MesurePiste m;
    m.preparer (48000.0, 2);
    const Stereo s = sinusSegments (48000.0, 1000.0, { { -infini, 1.0 } }, 0);

    ajouter (m, s, 0, 19199);
    EXPECT_FALSE (m.instantane().valide) << "no 400 ms block yet";

    ajouter (m, s, 19199, s.taille());
    const auto direct = m.instantane();
    EXPECT_TRUE (direct.valide);
    EXPECT_NEAR (direct.lufs, -200.691, 1e-9);
    EXPECT_NEAR (direct.creteDb, -400.0, 1e-9);
    EXPECT_FALSE (direct.bandesValides);
    for (const double b : direct.bandes)
        EXPECT_EQ (b, -40.0);
    EXPECT_DOUBLE_EQ (direct.secondes, 1.0);

    const auto integre = m.resultats();
    EXPECT_FALSE (integre.valide);
    EXPECT_EQ (integre.lufs, -infini);
    EXPECT_NEAR (integre.creteDb, -400.0, 1e-9);
}

TEST (MesurePiste, blocsArriventApresLeurLongueurPuisAChaquePas)
{
    MesurePiste m;
    m.preparer (48000.0, 1);
    ASSERT_EQ (m.longueurCourte, 144000);
    ASSERT_EQ (m.pasCourte, 48960); // 34 % of the 3 s block
    const Stereo s = bruit (48000.0, false, { { -20, 4.1 } }, 0, 0.0, 5);

    struct Point
    {
        size_t echantillons;
        size_t momentanes, courts;
    };
    const Point points[] = {
        { 19199, 0, 0 },   { 19200, 1, 0 },   { 23999, 1, 0 },           { 24000, 2, 0 },
        { 143999, 26, 0 }, { 144000, 27, 1 }, { 144000 + 48959, 37, 1 }, { 144000 + 48960, 37, 2 },
    };
    size_t deja = 0;
    for (const auto& p : points)
    {
        ajouter (m, s, deja, p.echantillons, false);
        deja = p.echantillons;
        EXPECT_EQ (m.blocsMomentanes.size(), p.momentanes) << "after " << p.echantillons;
        EXPECT_EQ (m.blocsCourts.size(), p.courts) << "after " << p.echantillons;
    }
}

struct CasCrete
{
    const char* nom;
    std::vector<float> echantillons;
    double attendu; // linear
};

// The estimate is the largest of |p1| and the Catmull-Rom curve at t = 1/4, 1/2, 3/4 between each pair
// of samples: it is not BS.1770's true peak (libebur128's oversampling gives about A where this
// estimate gives 1.25 * A * sqrt(2)/2 for a quarter-rate sine at 45 degrees), so the expected values
// here are the curve's own.
TEST (MesurePiste, creteAvecEstimationEntreEchantillons)
{
    const double a = 0.5;
    const float s = (float) (a * std::sqrt (0.5));
    const CasCrete cas[] = {
        { "0 1 1 0", { 0, 1, 1, 0 }, 1.125 },
        { "impulsion", { 0, 0, 0, 1, 0, 0, 0 }, 1.0 },
        { "continu", { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, 0.5 },
        { "nyquist", { 0.3f, -0.3f, 0.3f, -0.3f, 0.3f, -0.3f }, 0.3 },
        { "quart de la frequence a 45 degres", { s, s, -s, -s, s, s, -s, -s }, 1.25 * (double) s },
        { "negatif", { 0, -1, -1, 0 }, 1.125 },
        { "trois echantillons seulement", { 0, 1, 1 }, 0.0 },
    };
    for (const auto& c : cas)
    {
        MesurePiste m;
        m.preparer (48000.0, 1);
        m.ajouter (c.echantillons.data(), nullptr, (int) c.echantillons.size());
        EXPECT_NEAR (m.picTotal, c.attendu, 1e-6) << c.nom;
        EXPECT_NEAR (m.resultats().creteDb, 20.0 * std::log10 (std::max (c.attendu, 1e-20)), 1e-5) << c.nom;
    }
}

TEST (MesurePiste, creteDirecteCouvreEnvironTroisSecondesEtIntegreeTout)
{
    MesurePiste m;
    m.preparer (48000.0, 2);
    Stereo s = sinusSegments (48000.0, 1000.0, { { -infini, 6.0 } }, 0);
    s.d[1000] = 0.5f; // on the right channel only

    ajouter (m, s, 0, 48000 * 2);
    EXPECT_NEAR (m.instantane().creteDb, 20.0 * std::log10 (0.5), 1e-6);

    ajouter (m, s, 48000 * 2, s.taille());
    EXPECT_NEAR (m.instantane().creteDb, -400.0, 1e-9) << "the click is more than 3 s old";
    EXPECT_NEAR (m.resultats().creteDb, 20.0 * std::log10 (0.5), 1e-6);
}

TEST (MesurePiste, sinusPleineEchelleLuAuPicPres)
{
    // A 997 Hz tone at 48 kHz: the curve between samples finds the crest within 0.01 dB.
    MesurePiste m;
    m.preparer (48000.0, 2);
    ajouter (m, sinusSegments (48000.0, 997.0, { { -6.0, 1.0 } }, 0));
    EXPECT_NEAR (m.resultats().creteDb, -6.0, 0.01);
}

struct CasFrequence
{
    double entree;
    double analyse;
    int haut, bas; // 0 when analysed as it comes
    int longueur, pas;
    int tailleFft;
};

TEST (MesurePiste, choixDeLaFrequenceDAnalyse)
{
    const CasFrequence cas[] = {
        { 8000, 12000, 3, 2, 4800, 1200, 1024 },
        { 11025, 12000, 160, 147, 4800, 1200, 1024 },
        { 16000, 12000, 3, 4, 4800, 1200, 1024 },
        { 22050, 24000, 160, 147, 9600, 2400, 2048 },
        { 32000, 24000, 3, 4, 9600, 2400, 2048 },
        { 44100, 48000, 160, 147, 19200, 4800, 4096 },
        { 48000, 48000, 0, 0, 19200, 4800, 4096 },
        { 88200, 96000, 160, 147, 38400, 9600, 8192 },
        { 96000, 96000, 0, 0, 38400, 9600, 8192 },
        { 176400, 192000, 160, 147, 76800, 19200, 16384 },
        { 352800, 192000, 80, 147, 76800, 19200, 16384 },
        { 384000, 192000, 1, 2, 76800, 19200, 16384 },
        // Not a whole number of hertz: as it comes.
        { 44100.5, 44100.5, 0, 0, 17640, 4410, 4096 },
        // 48000/gcd leaves L = 48000: as it comes.
        { 44101, 44101, 0, 0, 17640, 4410, 4096 },
        // Within half a hertz of a candidate: as it comes.
        { 48000.4, 48000.4, 0, 0, 19200, 4800, 4096 },
    };
    for (const auto& c : cas)
    {
        MesurePiste m;
        m.preparer (c.entree, 2);
        EXPECT_EQ (m.frequenceAnalyse, c.analyse) << c.entree;
        EXPECT_EQ (m.reechantillonne, c.haut != 0) << c.entree;
        if (c.haut != 0)
        {
            EXPECT_EQ (m.reechantillonneurs[0].haut, c.haut) << c.entree;
            EXPECT_EQ (m.reechantillonneurs[0].bas, c.bas) << c.entree;
        }
        EXPECT_EQ (m.longueurMomentane, c.longueur) << c.entree;
        EXPECT_EQ (m.pasMomentane, c.pas) << c.entree;
        EXPECT_EQ (m.tailleFft, c.tailleFft) << c.entree;
    }
}

TEST (MesurePiste, ponderationKTabuleeA48kEtConcueAilleurs)
{
    vexalune::FiltreK plateau, passeHaut;
    vexalune::concevoirPonderationK (48000.0, plateau, passeHaut);
    const double tabules[] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                               0.73248077421585, -1.99004745483398, 0.99007225036621 };
    const double concus[] = { plateau.b0, plateau.b1, plateau.b2, plateau.a1, plateau.a2, passeHaut.a1, passeHaut.a2 };
    for (size_t i = 0; i < std::size (tabules); ++i)
        EXPECT_NEAR (concus[i], tabules[i], 1e-14) << i;

    MesurePiste resample, tel;
    resample.preparer (44100.0, 2);
    EXPECT_EQ (resample.filtresPlateau[0].b0, 1.53512485958697);
    tel.preparer (44100.5, 2);
    vexalune::concevoirPonderationK (44100.5, plateau, passeHaut);
    EXPECT_EQ (tel.filtresPlateau[1].b0, plateau.b0);
    EXPECT_EQ (tel.filtresPasseHaut[1].a1, passeHaut.a1);
}

TEST (MesurePiste, unCanalNEstPasDoubleMaisLaGaucheRemplaceUneDroiteAbsente)
{
    const Stereo s = sinusSegments (48000.0, 1000.0, { { -23, 1.0 } }, 0);
    MesurePiste mono, stereo, stereoSansDroite;
    mono.preparer (48000.0, 1);
    stereo.preparer (48000.0, 2);
    stereoSansDroite.preparer (48000.0, 2);
    ajouter (mono, s, false);
    ajouter (stereo, s, true);
    ajouter (stereoSansDroite, s, false);
    EXPECT_NEAR (stereo.instantane().lufs, -23.0, 0.01);
    EXPECT_NEAR (mono.instantane().lufs, -23.0 - 10.0 * std::log10 (2.0), 0.01);
    EXPECT_NEAR (stereoSansDroite.instantane().lufs, stereo.instantane().lufs, 1e-9);
}

TEST (MesurePiste, unePreparationEffaceToutLAcquis)
{
    MesurePiste m;
    m.preparer (48000.0, 2);
    ajouter (m, bruit (48000.0, false, { { -20, 4.0 } }, 0, 0.0, 9));
    ASSERT_TRUE (m.resultats().valide);

    m.preparer (96000.0, 2);
    const auto r = m.instantane();
    EXPECT_FALSE (r.valide);
    EXPECT_EQ (r.secondes, 0.0);
    EXPECT_EQ (r.lufs, -infini);
    EXPECT_NEAR (r.creteDb, -400.0, 1e-9);
    EXPECT_FALSE (r.bandesValides);
    EXPECT_EQ (m.trames, 0);
    EXPECT_TRUE (m.blocsCourts.empty());
}

// Mend: whatever the positive rate, every block length and step is at least one sample, so nothing
// divides by zero and no ring is empty; a rate that is not a finite positive number counts as 48 kHz.
TEST (MesurePiste, touteFrequencePositiveDonneDesBlocsNonVides)
{
    for (const double fs : { 1e-9, 1e-3, 0.5, 1.0, 2.0, 3.0, 7.5, 100.0, 4.0e6 })
    {
        MesurePiste m;
        m.preparer (fs, 2);
        EXPECT_GE (m.longueurMomentane, 1) << fs;
        EXPECT_GE (m.pasMomentane, 1) << fs;
        EXPECT_GE (m.longueurCourte, 1) << fs;
        EXPECT_GE (m.pasCourte, 1) << fs;
        EXPECT_FALSE (m.picsParSaut.empty()) << fs;
        const Stereo s = sinusSegments (48000.0, 1000.0, { { -6, 0.25 } }, 0);
        ajouter (m, s);
        const bool unBloc = (size_t) m.longueurMomentane <= s.taille();
        const auto r = m.instantane();
        EXPECT_EQ (r.valide, unBloc) << fs;
        EXPECT_EQ (std::isfinite (r.lufs), unBloc) << fs;
    }
    for (const double fs : { 0.0, -44100.0, std::nan (""), infini })
    {
        MesurePiste m;
        m.preparer (fs, 2);
        EXPECT_EQ (m.frequenceEntree, 48000.0) << fs;
        EXPECT_EQ (m.frequenceAnalyse, 48000.0) << fs;
    }
}

// Mend: one non-finite sample does not end the metering. The filters recover at once; the loudness
// is invalid while the sample is inside the blocks and valid again once they have refilled.
TEST (MesurePiste, unEchantillonNonFiniNeBloquePasLaMesure)
{
    for (const float mauvais : { std::nanf (""), (float) infini, (float) -infini })
    {
        MesurePiste m;
        m.preparer (48000.0, 2);
        Stereo s = sinusSegments (48000.0, 1000.0, { { -23, 9.0 } }, 0);
        const size_t position = 48000 * 3 + 123;
        s.g[position] = mauvais;

        // The first 3 s block made after the sample holds it.
        const size_t blocSuivant = 144000 + 48960;
        ajouter (m, s, 0, blocSuivant);
        EXPECT_FALSE (m.instantane().valide) << mauvais;

        ajouter (m, s, blocSuivant, s.taille());
        const auto direct = m.instantane();
        EXPECT_TRUE (direct.valide) << mauvais;
        EXPECT_NEAR (direct.lufs, -23.0, 0.01) << mauvais;
        EXPECT_TRUE (direct.bandesValides) << mauvais;
        EXPECT_NEAR (direct.bandes[3], 0.0, 0.1) << mauvais;
        EXPECT_NEAR (vexalune::sonie (m.blocsMomentanes.back()), -23.0, 0.01) << mauvais;

        const auto integre = m.resultats();
        EXPECT_TRUE (integre.valide) << mauvais;
        EXPECT_NEAR (integre.lufs, -23.0, 0.01) << mauvais;
        EXPECT_TRUE (integre.bandesValides) << mauvais;
    }
}
// The work is cut where rings wrap, grains end and blocks fall due, and the resampler takes its input in
// pieces: how the host's audio is cut into calls must not change a single bit of what is measured. The rates
// cover no resampling, 160/147, and 12 outputs per input.
TEST (MesurePiste, lesMemesResultatsQuelleQueSoitLaTailleDesAppels)
{
    auto memes = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    auto comparer = [&] (const vexalune::BilanMesure& a, const vexalune::BilanMesure& b)
    {
        bool egaux = a.valide == b.valide && memes (a.secondes, b.secondes) && memes (a.lufs, b.lufs)
                     && memes (a.creteDb, b.creteDb) && a.bandesValides == b.bandesValides;
        for (size_t i = 0; i < a.bandes.size(); ++i)
            egaux = egaux && memes (a.bandes[i], b.bandes[i]);
        return egaux;
    };

    for (const double fs : { 48000.0, 44100.0, 1000.0 })
        for (const bool stereo : { true, false })
        {
            Stereo s = bruit (fs, true, { { -20, 7.3 } }, 0, 0.0, 7u);
            s.g[s.taille() / 3] = std::nanf ("");
            MesurePiste entier, morceaux;
            entier.preparer (fs, stereo ? 2 : 1);
            morceaux.preparer (fs, stereo ? 2 : 1);
            entier.ajouter (s.g.data(), stereo ? s.d.data() : nullptr, (int) s.taille());

            std::mt19937 alea (3u);
            std::uniform_int_distribution<int> taille (1, 3000);
            for (size_t i = 0; i < s.taille();)
            {
                const int n = (int) std::min ((size_t) taille (alea), s.taille() - i);
                morceaux.ajouter (s.g.data() + i, stereo ? s.d.data() + i : nullptr, n);
                i += (size_t) n;
            }

            EXPECT_TRUE (comparer (entier.instantane(), morceaux.instantane())) << fs << " " << stereo;
            EXPECT_TRUE (comparer (entier.resultats(), morceaux.resultats())) << fs << " " << stereo;
            ASSERT_EQ (entier.blocsMomentanes.size(), morceaux.blocsMomentanes.size()) << fs << " " << stereo;
            for (size_t b = 0; b < entier.blocsMomentanes.size(); ++b)
                ASSERT_TRUE (memes (entier.blocsMomentanes[b], morceaux.blocsMomentanes[b])) << fs << " " << b;
        }
}
} // namespace
