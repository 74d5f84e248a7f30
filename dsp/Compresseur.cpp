/*
 * Compresses a block in place, one sample at a time. The louder channel's peak, referred back to
 * the level before the applied volume, gives a target reduction through a soft knee. Release
 * smooths that target and attack smooths the applied reduction, which becomes a gain blended by
 * mix and by the faded switch. Settings become working values only when they or the rate change,
 * and preparer sets the rate and clears the state before the first block. The audio thread
 * publishes the last reduction and accumulates sum, count and peak in atomics that
 * releverStatistiques drains from another thread.
 */
#include "dsp/Compresseur.h"

#include "dsp/MemesBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vexalune
{
namespace
{
// Turns dB into a natural exponent: exp(6 * ln10Sur20) is about 1.995, the make-up gain of 6 dB.
constexpr double ln10Sur20 = 2.302585092994046 / 20.0;

// A NaN takes siNaN instead of being clamped; every other value, infinities included, is held in
// [bas, haut].
double borner (float valeur, double bas, double haut, double siNaN)
{
    if (std::isnan (valeur))
        return siNaN;
    return std::clamp ((double) valeur, bas, haut);
}

// Per-sample coefficient of a one-pole glide with the given time constant in seconds.
double coefficientUnPole (double secondes, double frequence)
{
    // At 48 kHz, 5 ms gives 1 - exp(-1/240), about 0.00416, so a glide covers about 63 % of the
    // way in 240 samples.
    return 1.0 - std::exp (-1.0 / (secondes * frequence));
}

double niveauDb (double crete)
{
    // Silence maps to -200 dB, below the -60 dB count floor and below any knee, so it neither
    // compresses nor counts; levels are capped at +60 dB.
    return crete > 0.0 ? std::min (20.0 * std::log10 (crete), 60.0) : -200.0;
}

// One step of a control's glide; it lands exactly on its target once within the tolerance.
void glisser (double& valeur, double cible, double coef, double tolerance)
{
    if (valeur == cible)
        return;
    valeur += (cible - valeur) * coef;
    if (std::abs (cible - valeur) <= tolerance)
        valeur = cible;
}

// Lock-free accumulation: the audio thread adds, the measuring thread exchanges with 0.
template <typename T>
void ajouterAtomique (std::atomic<T>& cible, T valeur)
{
    // On failure compare_exchange_weak reloads ancien with the stored value, so the sum is retried
    // on the latest total until it lands.
    T ancien = cible.load (std::memory_order_relaxed);
    while (! cible.compare_exchange_weak (ancien, ancien + valeur, std::memory_order_relaxed))
    {
    }
}

bool memesReglages (const ReglagesComp& a, const ReglagesComp& b)
{
    // actif is not compared: it does not enter the working values and is glided separately in
    // traiter.
    return memesBits (a.seuil, b.seuil) && memesBits (a.ratio, b.ratio) && memesBits (a.attaque, b.attaque)
           && memesBits (a.relache, b.relache) && memesBits (a.gain, b.gain) && memesBits (a.mix, b.mix);
}

void maximumAtomique (std::atomic<float>& cible, float valeur)
{
    float ancien = cible.load (std::memory_order_relaxed);
    // Gives up as soon as the stored peak is not below valeur, so between readings the stored
    // value only grows.
    while (ancien < valeur && ! cible.compare_exchange_weak (ancien, valeur, std::memory_order_relaxed))
    {
    }
}
} // namespace

void Compresseur::preparer (double frequenceEchantillonnage)
{
    // Clearing coefsValides makes the next traiter rebuild the working values; premier makes its
    // first block start every glided control on its target.
    frequence = frequenceEchantillonnage > 0.0 ? frequenceEchantillonnage : 48000.0;
    coefsValides = false;
    coefLissage = coefficientUnPole (0.005, frequence);
    reductionCible = 0.0;
    reductionAppliquee = 0.0;
    premier = true;
    reductionActuelle.store (0.0f, std::memory_order_relaxed);
    sommeReduction.store (0.0, std::memory_order_relaxed);
    nombreReduction.store (0.0, std::memory_order_relaxed);
    creteReduction.store (0.0f, std::memory_order_relaxed);
}

CoefficientsComp Compresseur::coefficients (const ReglagesComp& r, double fs)
{
    CoefficientsComp c;
    c.seuil = borner (r.seuil, -40.0, 0.0, 0.0);
    // Worked values at 48 kHz: ratio 4 gives pente 0.75, attack 10 ms gives 1 - exp(-1/480), about
    // 0.00208, make-up 6 dB gives about 1.995 and mix 50 gives 0.5.
    c.pente = 1.0 - 1.0 / borner (r.ratio, 1.0, 20.0, 1.0);
    c.attaque = coefficientUnPole (borner (r.attaque, 0.1, 100.0, 10.0) * 0.001, fs);
    c.relache = coefficientUnPole (borner (r.relache, 10.0, 1000.0, 120.0) * 0.001, fs);
    c.gain = std::exp (borner (r.gain, 0.0, 24.0, 0.0) * ln10Sur20);
    c.mix = borner (r.mix, 0.0, 100.0, 0.0) * 0.01;
    return c;
}

double Compresseur::gainStatique (double x, double pente)
{
    // Quadratic knee from 3 dB under to 3 dB over the threshold, meeting both straight parts in
    // value and slope; at the threshold with pente 0.75 it gives 9 * 0.75 / 12 = 0.5625 dB.
    if (x <= -3.0)
        return 0.0;
    if (x >= 3.0)
        return x * pente;
    return (x + 3.0) * (x + 3.0) * pente / 12.0;
}

void Compresseur::traiter (float* const* canaux, int nombreCanaux, int nombreEchantillons, const ReglagesComp& reglages,
                           float volumeDb, const VolumeApplique* applique)
{
    // Returns before touching any state, so the meter and statistics keep their last values.
    if (canaux == nullptr || canaux[0] == nullptr || nombreCanaux <= 0 || nombreEchantillons <= 0)
        return;

    float* gauche = canaux[0];
    float* droite = nombreCanaux >= 2 ? canaux[1] : nullptr;

    // Covers a traiter that runs before preparer, with the default rate.
    if (! (coefLissage > 0.0))
        coefLissage = coefficientUnPole (0.005, frequence);

    if (! coefsValides || frequenceCoefs != frequence || ! memesReglages (reglages, reglagesCoefs))
    {
        coefs = coefficients (reglages, frequence);
        reglagesCoefs = reglages;
        frequenceCoefs = frequence;
        coefsValides = true;
    }
    const auto& c = coefs;
    const double actifCible = reglages.actif ? 1.0 : 0.0;
    // With a ramp, the target is its value at the block's last sample, the value volumeLisse ends
    // on.
    const double volumeCible = applique != nullptr        ? applique->enDb (nombreEchantillons - 1)
                               : std::isfinite (volumeDb) ? (double) volumeDb
                                                          : 0.0;

    // The first block starts on its targets, so it neither fades in nor glides from the defaults.
    if (premier)
    {
        actifLisse = actifCible;
        gainLisse = c.gain;
        mixLisse = c.mix;
        volumeLisse = volumeCible;
        premier = false;
    }

    // Holding the glided controls on their targets and clearing both reductions makes a later
    // switch-on start uncompressed from the current settings.
    if (actifLisse <= 0.0 && actifCible <= 0.0)
    {
        // Switched off and faded out: the audio passes untouched and nothing is counted.
        gainLisse = c.gain;
        mixLisse = c.mix;
        volumeLisse = volumeCible;
        actifLisse = 0.0;
        reductionCible = 0.0;
        reductionAppliquee = 0.0;
        reductionActuelle.store (0.0f, std::memory_order_relaxed);
        return;
    }

    double sommeBloc = 0.0, nombreBloc = 0.0, creteBloc = 0.0;

    // With the volume settled, peaks clearly below the knee (or clearly on one side of the -60 dB count
    // floor) are told apart in the linear domain; a margin far above the rounding of log10 leaves only the
    // peaks near a boundary to the exact path.
    const bool volumeFixe = volumeLisse == volumeCible;
    double sousGenou = 0.0, plancherBas = 0.0, plancherHaut = 0.0;
    if (volumeFixe)
    {
        auto lineaire = [] (double db) { return std::exp (db * ln10Sur20); };
        // Any peak below this lies more than 3 dB under the threshold, where gainStatique returns
        // 0, so r stays 0 without a log10.
        sousGenou = lineaire (volumeLisse + c.seuil - 3.0) * (1.0 - 1e-9);
        plancherBas = lineaire (volumeLisse - 60.0) * (1.0 - 1e-9);
        plancherHaut = lineaire (volumeLisse - 60.0) * (1.0 + 1e-9);
    }

    for (int i = 0; i < nombreEchantillons; ++i)
    {
        glisser (actifLisse, actifCible, coefLissage, 1e-7);
        glisser (gainLisse, c.gain, coefLissage, 1e-7);
        glisser (mixLisse, c.mix, coefLissage, 1e-7);
        if (applique != nullptr)
            volumeLisse = applique->enDb (i);
        else
            glisser (volumeLisse, volumeCible, coefLissage, 1e-5);

        double crete = std::abs ((double) gauche[i]);
        if (droite != nullptr)
            crete = std::max (crete, std::abs ((double) droite[i]));

        double r = 0.0;
        bool compte;
        // A zero peak takes the exact path: niveauDb gives -200 dB, so there is no reduction and
        // no count.
        if (volumeFixe && crete > 0.0 && crete < sousGenou)
        {
            compte = crete > plancherHaut;
            // Only peaks in the narrow band around the floor need the log10 to decide whether they
            // count.
            if (! compte && crete >= plancherBas)
                compte = niveauDb (crete) - volumeLisse > -60.0;
        }
        else
        {
            const double niveau = niveauDb (crete);
            r = gainStatique (niveau - volumeLisse - c.seuil, c.pente);
            compte = niveau - volumeLisse > -60.0;
        }

        // Release on the target, attack on the applied value: a rising target is taken at once.
        if (r < reductionCible)
            r = reductionCible + (r - reductionCible) * c.relache;
        // The target has already been released, so a falling r is taken as it is and only a rising
        // one is slowed. Example: applied 2 dB, r 6 dB and attack 0.01 give 2.04 dB.
        if (r > reductionAppliquee)
            reductionAppliquee += (r - reductionAppliquee) * c.attaque;
        else
            reductionAppliquee = r;

        // Residues under 1e-9 dB become exactly 0, which lets humide below take gainLisse without
        // an exp.
        if (r < 1e-9)
            r = 0.0;
        if (reductionAppliquee < 1e-9)
            reductionAppliquee = 0.0;

        const double humide =
            reductionAppliquee == 0.0 ? gainLisse : std::exp (-reductionAppliquee * ln10Sur20) * gainLisse;
        // Mix and switch scale the wet deviation from unity: mix 0.5, switch on and humide 0.5
        // give 0.75; with the switch faded to 0 the gain is 1.
        const double gain = 1.0 + mixLisse * actifLisse * (humide - 1.0);
        gauche[i] = (float) ((double) gauche[i] * gain);
        if (droite != nullptr)
            droite[i] = (float) ((double) droite[i] * gain);

        // The average counts only samples above the -60 dB floor relative to the level before the
        // volume; the peak takes every sample.
        if (compte)
        {
            nombreBloc += 1.0;
            sommeBloc += reductionAppliquee;
        }
        creteBloc = std::max (creteBloc, reductionAppliquee);

        // The released target becomes the next sample's reference for the release.
        reductionCible = r;
    }

    // The meter reads the reduction at the block's last sample.
    reductionActuelle.store ((float) reductionAppliquee, std::memory_order_relaxed);

    if (nombreBloc > 0.0)
    {
        ajouterAtomique (sommeReduction, sommeBloc);
        ajouterAtomique (nombreReduction, nombreBloc);
    }
    maximumAtomique (creteReduction, (float) creteBloc);
}

float Compresseur::lireReduction() const
{
    return reductionActuelle.load (std::memory_order_relaxed);
}

StatistiquesReduction Compresseur::releverStatistiques()
{
    // Each exchange reads an accumulator and restarts it from 0; with no counted sample the
    // average is 0.
    const double somme = sommeReduction.exchange (0.0);
    const double nombre = nombreReduction.exchange (0.0);
    StatistiquesReduction s;
    s.moyenne = nombre > 0.0 ? (float) (somme / nombre) : 0.0f;
    s.crete = creteReduction.exchange (0.0f);
    return s;
}
} // namespace vexalune
