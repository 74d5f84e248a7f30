/*
 * Exercises processBlock. It covers the pan law at fixed positions and its ramp of about 20 ms,
 * and no pan on mono. It checks when the output goes to the meter ring, depending on the
 * transport, and that the mono mix goes to the spectrum FIFO in every block. It also covers a full
 * ring, the clearing of extra channels, publishing of the dynamic bell gains, input capture, and
 * the engine reset when switching back to zero latency. Processeur stops the measuring thread so
 * that the test alone reads the ring. Tete is a playhead whose reported state the test sets.
 */
#include "dsp/IdsParametres.h"
#include "outils/Parametres.h"
#include "plugin/VexaluneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace ids = vexalune::ids;
using essai::regler;

namespace
{
// Puts the same layout on input and output and fails the test if the processor refuses it.
void choisirCanaux (VexaluneProcessor& p, int canaux)
{
    const auto jeu = canaux == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    juce::AudioProcessor::BusesLayout d;
    d.inputBuses.add (jeu);
    d.outputBuses.add (jeu);
    ASSERT_TRUE (p.setBusesLayout (d));
}

// Uniform noise in -amplitude..amplitude from a fixed seed, so the same arguments always give the
// same buffer.
juce::AudioBuffer<float> bruit (int canaux, int n, unsigned graine = 7u, float amplitude = 0.5f)
{
    std::mt19937 alea (graine);
    std::uniform_real_distribution<float> u (-amplitude, amplitude);
    juce::AudioBuffer<float> b (canaux, n);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, u (alea));
    return b;
}

// Bit-exact comparison of one channel over a's length; b must have at least that many samples.
bool identiques (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int canal)
{
    return std::memcmp (a.getReadPointer (canal), b.getReadPointer (canal), sizeof (float) * (size_t) a.getNumSamples())
           == 0;
}

struct Tete : juce::AudioPlayHead
{
    bool aPosition = true, lecture = false, enregistrement = false;
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result stands for a host that gives no position at all, as opposed to one that
        // reports a stopped transport.
        if (! aPosition)
            return {};
        PositionInfo p;
        p.setIsPlaying (lecture);
        p.setIsRecording (enregistrement);
        return p;
    }
};

// The processor with its measuring thread stopped, so that the test alone reads the meter ring.
struct Processeur
{
    VexaluneProcessor p;
    juce::MidiBuffer midi;

    explicit Processeur (int canaux = 2, double fs = 48000.0)
    {
        // The thread is stopped before preparing, waiting up to 2000 ms, so it cannot drain
        // samples the test expects to find.
        p.filMesure->stopThread (2000);
        choisirCanaux (p, canaux);
        p.prepareToPlay (fs, 512);
        // Emptying the ring gives each test a count of zero ready samples to start from.
        viderAnneau();
    }

    void traiter (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); }

    int viderAnneau()
    {
        // Marks every ready sample as read and returns how many there were.
        const int n = p.anneauMesure.fifo.getNumReady();
        p.anneauMesure.fifo.finishedRead (n);
        return n;
    }
};

// Left and right gains of the pan law at position v, computed here in double precision.
double gainGauche (double v)
{
    // At v = 0 the gain is sqrt(2)·cos(π/4) = 1. At v = -100 the left gain is sqrt(2)·cos(0) =
    // sqrt(2), clamped to 1, and the right gain is sqrt(2)·sin(0) = 0. Either side thus stays at
    // unity from the centre towards its own side.
    return std::min (1.0, std::sqrt (2.0) * std::cos ((1.0 + v / 100.0) * juce::MathConstants<double>::pi / 4.0));
}
double gainDroite (double v)
{
    return std::min (1.0, std::sqrt (2.0) * std::sin ((1.0 + v / 100.0) * juce::MathConstants<double>::pi / 4.0));
}
} // namespace

TEST (TraitementBloc, panoramiqueAuxPositionsFixes)
{
    struct Cas
    {
        float pan;
        double gauche, droite; // expected gains; -1 means bit-exact
    };
    // At ±50 the far side gets sqrt(2)·sin(π/8), about 0.541.
    const double moins533 = std::sqrt (2.0) * std::sin (juce::MathConstants<double>::pi / 8.0); // -5.33 dB
    // A -1 means that channel must pass bit-exact. A pan of 0.005 must also leave both channels
    // untouched.
    const Cas table[] = { { 0.0f, -1, -1 },         { -100.0f, -1, 0.0 },    { 100.0f, 0.0, -1 },
                          { -50.0f, -1, moins533 }, { 50.0f, moins533, -1 }, { 0.005f, -1, -1 } };
    for (const auto& t : table)
    {
        VexaluneProcessor p;
        regler (p, ids::pan, t.pan);
        // Preparing after setting the pan starts the smoother at its target, so no ramp shows in
        // this block.
        p.prepareToPlay (48000.0, 512); // the pan starts settled at its value
        auto b = bruit (2, 512);
        const auto entree = b;
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        for (int c = 0; c < 2; ++c)
        {
            const double attendu = c == 0 ? t.gauche : t.droite;
            if (attendu < 0)
            {
                EXPECT_TRUE (identiques (b, entree, c)) << t.pan << " channel " << c;
                continue;
            }
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (b.getSample (c, i), entree.getSample (c, i) * attendu, 1e-7) << t.pan << " channel " << c;
        }
    }
}

// A move from the centre to a side ramps over floor(0.02 × rate) samples, one step per sample.
TEST (TraitementBloc, panoramiqueGlisseSur20ms)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        VexaluneProcessor p;
        p.prepareToPlay (fs, 2048);
        // The ramp lasts 882 samples at 44100 Hz and 960 at 48000 Hz.
        const int rampe = (int) std::floor (0.02 * fs);
        regler (p, ids::pan, 100.0f);
        juce::AudioBuffer<float> b (2, 2048);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 2048);
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        // The smoother adds its step in single precision: the position drifts by up to about 1e-3.
        for (int i = 0; i < 2048; ++i)
        {
            // The first sample already carries one step, so the expected position after sample i
            // is 100·min(i + 1, rampe) / rampe.
            const double v = 100.0 * std::min (i + 1, rampe) / rampe;
            ASSERT_NEAR (b.getSample (0, i), gainGauche (v), 5e-5) << fs << " sample " << i;
            ASSERT_NEAR (b.getSample (1, i), gainDroite (v), 5e-5) << fs << " sample " << i;
        }
        EXPECT_GT (b.getSample (0, rampe - 2), 1e-3);
        // The last ramp sample reaches v = 100, where the left gain is cos(π/2) = 0.
        EXPECT_LT (std::abs (b.getSample (0, rampe - 1)), 1e-7);
        // After the ramp, the right channel passes a constant 1 exactly.
        EXPECT_EQ (b.getSample (1, rampe + 10), 1.0f);
        EXPECT_FALSE (p.lissagePan.isSmoothing());
    }
}

TEST (TraitementBloc, panoramiqueSansEffetEnMono)
{
    VexaluneProcessor p;
    choisirCanaux (p, 1);
    regler (p, ids::pan, -100.0f);
    p.prepareToPlay (48000.0, 512);
    auto b = bruit (1, 512);
    const auto entree = b;
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    EXPECT_TRUE (identiques (b, entree, 0));
}

// The ring gets the output unless the host reports a position that neither plays nor records; the
// spectrum FIFO gets the mono mix in every block.
TEST (TraitementBloc, anneauEtFifoSelonLeTransport)
{
    struct Cas
    {
        const char* nom;
        bool tete, aPosition, lecture, enregistrement, ecrit;
    };
    // The output is written unless the host reports a position that neither plays nor records. A
    // missing playhead and a missing position both still write.
    const Cas table[] = {
        { "sans tete", false, false, false, false, true }, { "sans position", true, false, false, false, true },
        { "lecture", true, true, true, false, true },      { "enregistrement", true, true, false, true, true },
        { "arret", true, true, false, false, false },
    };
    for (int canaux : { 2, 1 })
        for (const auto& t : table)
        {
            Processeur pr (canaux);
            regler (pr.p, ids::volume, -6.0f); // the ring and the FIFO hold the processed output
            Tete tete;
            tete.aPosition = t.aPosition;
            tete.lecture = t.lecture;
            tete.enregistrement = t.enregistrement;
            pr.p.setPlayHead (t.tete ? &tete : nullptr);

            auto b = bruit (canaux, 300);
            const auto compte0 = pr.p.compteSpectre.load();
            // The FIFO index is the running count masked with 8191, so the FIFO has 8192 slots and
            // wraps.
            const int index0 = (int) (compte0 & 8191);
            pr.traiter (b);

            auto& anneau = pr.p.anneauMesure;
            ASSERT_EQ (anneau.fifo.getNumReady(), t.ecrit ? 300 : 0) << t.nom;
            if (t.ecrit) // a fresh ring: the block sits from slot 0
                for (int i = 0; i < 300; ++i)
                {
                    ASSERT_EQ (anneau.gauche[(size_t) i], b.getSample (0, i)) << t.nom;
                    // In mono, both sides of the ring take channel 0.
                    ASSERT_EQ (anneau.droite[(size_t) i], b.getSample (canaux - 1, i)) << t.nom;
                }

            EXPECT_EQ (pr.p.compteSpectre.load(), compte0 + 300) << t.nom;
            for (int i = 0; i < 300; ++i)
            {
                // In stereo the spectrum gets the mean of the two channels; in mono it gets
                // channel 0.
                const float attendu =
                    canaux == 2 ? 0.5f * (b.getSample (1, i) + b.getSample (0, i)) : b.getSample (0, i);
                ASSERT_EQ (pr.p.fifoSpectre[(size_t) ((index0 + i) & 8191)].load(), attendu) << t.nom;
            }
            pr.p.setPlayHead (nullptr);
        }
}

TEST (TraitementBloc, anneauPleinPerdLeSurplus)
{
    Processeur pr;
    auto b = bruit (2, 8192);
    for (int i = 0; i < 16; ++i)
        pr.traiter (b);
    // 16 blocks push 131072 samples, but one slot always stays empty, so 131071 fit. A 17th block
    // adds nothing.
    EXPECT_EQ (pr.p.anneauMesure.fifo.getNumReady(), 16 * 8192 - 1); // 131071: one slot stays empty
    pr.traiter (b);
    EXPECT_EQ (pr.p.anneauMesure.fifo.getNumReady(), 131071);
    EXPECT_EQ (pr.viderAnneau(), 131071);
}

TEST (TraitementBloc, canauxEnTropEffaces)
{
    Processeur pr;
    // A four-channel buffer on a stereo layout: channels 0 and 1 pass unchanged at the default
    // settings, and channels 2 and 3 are zeroed.
    auto b = bruit (4, 256);
    const auto entree = b;
    pr.traiter (b);
    EXPECT_TRUE (identiques (b, entree, 0));
    EXPECT_TRUE (identiques (b, entree, 1));
    EXPECT_EQ (b.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_EQ (b.getMagnitude (3, 0, 256), 0.0f);
}

// The live gains of the dynamic bells reach the processor's atomics after every block.
TEST (TraitementBloc, gainsDynamiquesPublies)
{
    Processeur pr;
    regler (pr.p, ids::cloche1Freq, 250.0f);
    regler (pr.p, ids::cloche1Gain, 6.0f);
    regler (pr.p, ids::cloche1Seuil, -40.0f);
    regler (pr.p, ids::cloche1Dyn, 1.0f);
    // A bell that is not dynamic publishes 0, whatever its static gain.
    regler (pr.p, ids::cloche2Gain, -5.0f); // static: publishes 0
    juce::AudioBuffer<float> b (2, 480);
    size_t t = 0;
    for (int bloc = 0; bloc < 50; ++bloc)
    {
        // The sine is at the bell's own frequency, 250 Hz, with amplitude 0.5, well above the -40
        // threshold.
        for (int i = 0; i < 480; ++i, ++t)
            for (int c = 0; c < 2; ++c)
                b.setSample (
                    c, i,
                    0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 250.0 * (double) t / 48000.0));
        pr.traiter (b);
    }
    // After 50 blocks, half a second at 48 kHz, the published gain has reached the full 6 dB.
    EXPECT_NEAR (pr.p.gainsDynamiques[0].load(), 6.0f, 1e-6f);
    // The published value must be the equaliser's own gain converted to float.
    EXPECT_EQ (pr.p.gainsDynamiques[0].load(), (float) pr.p.egaliseur.gainDynamique (0));
    EXPECT_EQ (pr.p.gainsDynamiques[1].load(), 0.0f);
    EXPECT_EQ (pr.p.gainsDynamiques[2].load(), 0.0f);

    regler (pr.p, ids::cloche1Dyn, 0.0f);
    pr.traiter (b);
    EXPECT_EQ (pr.p.gainsDynamiques[0].load(), 0.0f);

    pr.p.gainsDynamiques[0] = 3.0f;
    // prepareToPlay clears the published gains.
    pr.p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (pr.p.gainsDynamiques[0].load(), 0.0f);
}

// The capture takes the untouched input, at most what fits, and skips blocks quieter than -60 dBFS.
TEST (TraitementBloc, captureDeLEntree)
{
    Processeur pr;
    regler (pr.p, ids::volume, -12.0f);
    auto& a = pr.p.autoReglage;
    const int longueur = a.capture.getNumSamples();
    // The capture buffer holds six seconds: 6 × 48000 = 288000 samples.
    ASSERT_EQ (longueur, 6 * 48000);

    // Only 100 samples of room are left. The block fills them, marks the capture full and clears
    // enCapture.
    a.captures = longueur - 100;
    a.enCapture = true;
    auto b = bruit (2, 512);
    const auto entree = b;
    pr.traiter (b);
    EXPECT_EQ (a.captures.load(), longueur);
    EXPECT_FALSE (a.enCapture.load());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (a.capture.getSample (c, longueur - 100 + i), entree.getSample (c, i));

    a.captures = 0;
    a.enCapture = true;
    // A peak of 0.0009 is under -60 dBFS (0.001). Setting one sample to exactly 0.0009 fixes the
    // peak, so the whole block is skipped and the capture stays armed.
    auto calme = bruit (2, 512, 3u, 0.0009f);
    calme.setSample (0, 7, 0.0009f);
    pr.traiter (calme);
    EXPECT_EQ (a.captures.load(), 0);
    EXPECT_TRUE (a.enCapture.load());
    // The capture is disarmed again before the processor is destroyed.
    a.enCapture = false;
}

// A switch back to zero latency resets the engine, which then starts at its targets; a block longer than
// the prepared size switches without reset (it glides); a block of 0 samples still switches and resets.
TEST (TraitementBloc, basculeDeModeReinitialiseLeMoteurEntrant)
{
    struct Cas
    {
        const char* nom;
        int taille;
        bool reinitialise;
    };
    // A 1024-sample block exceeds the prepared 512, so the switch glides without a reset. An empty
    // block still switches.
    const Cas table[] = { { "bloc ordinaire", 256, true },
                          { "bloc trop long", 1024, false },
                          { "bloc vide", 0, true } };
    for (const auto& t : table)
    {
        Processeur pr;
        auto b = bruit (2, 256);
        pr.traiter (b);
        EXPECT_EQ (pr.p.modeCourant, 0);
        regler (pr.p, ids::phase, 1.0f);
        // The switch to linear phase takes effect in the next processed block.
        pr.traiter (b);
        EXPECT_EQ (pr.p.modeCourant, 1);

        // The new bell 2 gain is set before switching back. It is read through etage::cloche (1),
        // so a reset engine shows 12 dB at once.
        regler (pr.p, ids::cloche2Gain, 12.0f);
        regler (pr.p, ids::phase, 0.0f);
        auto c = bruit (2, t.taille);
        pr.traiter (c);
        EXPECT_EQ (pr.p.modeCourant, 0) << t.nom;
        const auto& cloche = pr.p.egaliseur.etages[vexalune::etage::cloche (1)];
        if (t.taille == 0)
        {
            // An empty block switches the mode but only marks the equaliser's first block, so the
            // reset happens on the next audio.
            EXPECT_TRUE (pr.p.egaliseur.premierBloc) << t.nom;
            continue;
        }
        // After a reset, the bell starts at its target of 12 dB and is not smoothing. Without a
        // reset, it is still smoothing towards 12 dB.
        EXPECT_EQ (cloche.courant.gainDb == 12.0, t.reinitialise) << t.nom;
        EXPECT_EQ (cloche.enLissage, ! t.reinitialise) << t.nom;
    }
}
