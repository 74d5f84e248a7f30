#include "analyse/AnalysesSignal.h"

#include "dsp/Compresseur.h"
#include "dsp/Egaliseur.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvell::autoreglage
{
namespace
{
constexpr int ordreFft = 13;
constexpr int tailleTrame = 1 << ordreFft;
constexpr int sautTrame = tailleTrame / 2;
constexpr double racine2 = juce::MathConstants<double>::sqrt2;

double enDb (double puissance)
{
    return 10.0 * std::log10 (std::max (puissance, 1e-30));
}

// Errors smaller than this are left alone.
double zoneMorte (double erreur)
{
    return std::abs (erreur) < 1.5 ? 0.0 : erreur;
}

// A biquad state of one channel.
struct EtatFiltre
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace

juce::AudioBuffer<float> rendreEQ (const juce::AudioBuffer<float>& source, int n, double frequence,
                                   const vexalune::ReglagesEQ& reglages)
{
    const int canaux = std::max (n, 0);
    const int longueur = source.getNumSamples();
    juce::AudioBuffer<float> rendu (canaux, longueur);
    rendu.clear();
    if (canaux == 0 || longueur == 0)
        return rendu;

    const int canauxSource = source.getNumChannels();
    if (canauxSource > 0 && ! source.hasBeenCleared())
    {
        for (int i = 0; i < canaux; ++i)
        {
            const float* entree = source.getReadPointer (std::min (i, canauxSource - 1));
            float* sortie = rendu.getWritePointer (i);
            for (int k = 0; k < longueur; ++k)
                sortie[k] = std::isfinite (entree[k]) ? entree[k] : 0.0f;
        }
    }

    vexalune::Egaliseur eq (false);
    eq.preparer (frequence, 1024, canaux);
    eq.traiter (rendu.getArrayOfWritePointers(), canaux, longueur, reglages);
    return rendu;
}

SpectreMoyen spectreMoyen (const juce::AudioBuffer<float>& audio, double frequence)
{
    SpectreMoyen s;
    s.frequence = frequence;
    s.largeurBin = std::ldexp (frequence, -ordreFft);
    s.puissance.assign (tailleTrame / 2 + 1, 0.0);

    std::vector<float> fenetre ((size_t) tailleTrame);
    for (int i = 0; i < tailleTrame; ++i)
        fenetre[(size_t) i] =
            0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (tailleTrame - 1));

    juce::dsp::FFT fft (ordreFft);
    std::vector<float> trame (2 * (size_t) tailleTrame);

    const int64_t longueur = audio.getNumSamples();
    const int canaux = audio.getNumChannels();
    const float diviseur = (float) std::max (canaux, 1);

    for (int64_t debut = 0; debut == 0 || debut + tailleTrame <= longueur; debut += sautTrame)
    {
        std::fill (trame.begin(), trame.end(), 0.0f);
        const int presents = (int) std::clamp<int64_t> (longueur - debut, 0, tailleTrame);
        for (int j = 0; j < presents; ++j)
        {
            float somme = 0.0f;
            for (int c = 0; c < canaux; ++c)
                somme += audio.getReadPointer (c)[debut + j];
            trame[(size_t) j] = somme / diviseur * fenetre[(size_t) j];
        }
        fft.performFrequencyOnlyForwardTransform (trame.data(), true);
        for (size_t k = 0; k < s.puissance.size(); ++k)
            s.puissance[k] += (double) trame[k] * (double) trame[k];
    }
    return s;
}

double niveauBande (const SpectreMoyen& spectre, double lo, double hi)
{
    double somme = 0.0;
    const size_t fin = std::min (spectre.puissance.size(), (size_t) (tailleTrame / 2 + 1));
    for (size_t i = 1; i < fin; ++i)
    {
        const double f = (double) i * spectre.largeurBin;
        if (lo <= f && f < hi)
            somme += spectre.puissance[i];
    }
    return enDb (somme);
}

ResonanceMesuree resonance (const SpectreMoyen& spectre, double f)
{
    ResonanceMesuree r;
    // The octave walks below need a finite, positive centre to end.
    if (! (f > 0.0) || ! std::isfinite (f))
        return r;

    const double d = niveauBande (spectre, f / racine2, f * racine2);
    const double e = niveauBande (spectre, f / (2.0 * racine2), f / racine2);
    const double g = niveauBande (spectre, f * racine2, 2.0 * racine2 * f);

    double a = -1.0e9;
    if (f > 30.0)
    {
        double h = f;
        do
        {
            a = std::max (a, niveauBande (spectre, h / racine2, h * racine2));
            h *= 0.5;
        } while (h > 30.0);
    }
    const double haut = std::min (spectre.frequence / 2.0, 20000.0);
    for (double h = 2.0 * f; haut > h * racine2; h *= 2.0)
        a = std::max (a, niveauBande (spectre, h / racine2, h * racine2));

    r.exces = d - (g + e) / 2.0;
    r.detectee = r.exces >= 6.0 && d >= std::max (g, e) - 3.0 && a - 1.0 > d;
    return r;
}

DynamiqueMesuree dynamiqueBande (const juce::AudioBuffer<float>& audio, double frequence, double f, double q)
{
    DynamiqueMesuree resultat;
    // No band to follow at or above half the rate (the band-pass would be unstable), nor for an absurd rate or Q.
    if (! (frequence > 0.0) || ! std::isfinite (frequence) || ! (f > 0.0) || ! (f < frequence / 2.0) || ! (q > 0.0)
        || ! std::isfinite (q))
        return resultat;

    const double w0 = juce::MathConstants<double>::twoPi * f / frequence;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos (w0) / a0, a2 = (1.0 - alpha) / a0;

    const int canaux = std::min (audio.getNumChannels(), 2);
    const int64_t longueur = audio.getNumSamples();
    const double longueurFenetre = std::max (64.0, std::round (0.021 * frequence));
    std::vector<double> bandes, totaux;
    if (canaux > 0 && longueurFenetre <= (double) longueur)
    {
        const auto L = (int64_t) longueurFenetre;
        EtatFiltre etats[2];
        for (int64_t debut = 0; debut + L <= longueur; debut += L)
        {
            double bande = 0.0, total = 0.0;
            bool fini = true;
            for (int c = 0; c < canaux; ++c)
            {
                const float* x = audio.getReadPointer (c) + debut;
                auto& s = etats[c];
                double sommeY = 0.0, sommeX = 0.0;
                for (int64_t i = 0; i < L; ++i)
                {
                    const double xi = (double) x[i];
                    const double y = b0 * xi + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
                    s.x2 = s.x1;
                    s.x1 = xi;
                    s.y2 = s.y1;
                    s.y1 = y;
                    sommeY += y * y;
                    sommeX += xi * xi;
                }
                // A non-finite sample spoils its window only: the filter starts again from rest after it.
                if (! std::isfinite (sommeY) || ! std::isfinite (sommeX))
                {
                    fini = false;
                    s = {};
                }
                bande = std::max (bande, sommeY / (double) L);
                total = std::max (total, sommeX / (double) L);
            }
            bandes.push_back (fini ? bande : std::numeric_limits<double>::quiet_NaN());
            totaux.push_back (fini ? total : std::numeric_limits<double>::quiet_NaN());
        }
    }

    double totalMax = 0.0;
    for (const double t : totaux)
        if (std::isfinite (t) && t > totalMax)
            totalMax = t;

    std::vector<double> rapports, niveaux;
    for (size_t w = 0; w < totaux.size(); ++w)
    {
        const double B = bandes[w], T = totaux[w];
        if (! (T > 1e-6 && T > 0.001 * totalMax && std::isfinite (B) && std::isfinite (T)))
            continue;
        rapports.push_back (enDb (B / std::max (0.001 * T, T - B)));
        niveaux.push_back (enDb (2.0 * B));
    }

    resultat.fenetres = (int32_t) rapports.size();
    if (resultat.fenetres >= 20)
    {
        resultat.ecartRapport = quantile (rapports, 0.9) - quantile (rapports, 0.5);
        resultat.niveauMedian = quantile (niveaux, 0.5);
        resultat.ecartNiveau = quantile (niveaux, 0.9) - quantile (niveaux, 0.5);
    }
    return resultat;
}

double quantile (std::vector<double> valeurs, double q)
{
    if (valeurs.empty() || std::isnan (q))
        return std::numeric_limits<double>::quiet_NaN();
    // NaNs sort last, which keeps the order a strict weak ordering.
    std::sort (valeurs.begin(), valeurs.end(),
               [] (double a, double b) { return a < b || (! std::isnan (a) && std::isnan (b)); });
    const size_t n = valeurs.size();
    const double pos = (double) (n - 1) * std::clamp (q, 0.0, 1.0);
    const auto i = (size_t) pos;
    if (i + 1 >= n)
        return valeurs[n - 1];
    const double t = pos - (double) i;
    return valeurs[i] * (1.0 - t) + valeurs[i + 1] * t;
}

ReductionSimulee simulerComp (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& scratch,
                              double frequence, const vexalune::ReglagesComp& reglages)
{
    scratch.makeCopyOf (source, true);

    vexalune::Compresseur compresseur;
    compresseur.preparer (frequence);

    const double e = std::round (frequence * (double) 0.3f);
    const int64_t fenetre = e >= 1.0 ? (int64_t) std::min (e, 1.0e12) : 1;
    const int64_t longueur = source.getNumSamples();
    const int canaux = source.getNumChannels();
    const int traites = std::min (scratch.getNumChannels(), 2);

    double sommeCrete = 0.0, sommeMoyenne = 0.0;
    int64_t comptees = 0;
    for (int64_t debut = 0; debut < longueur; debut += fenetre)
    {
        const auto n = (int) std::min (fenetre, longueur - debut);

        float crete = 0.0f;
        if (! source.hasBeenCleared())
            for (int c = 0; c < canaux; ++c)
            {
                const auto r = juce::FloatVectorOperations::findMinAndMax (source.getReadPointer (c, (int) debut), n);
                crete = std::max (crete, std::max (std::abs (r.getStart()), std::abs (r.getEnd())));
            }

        if (traites > 0)
        {
            float* canauxFenetre[2] = { scratch.getWritePointer (0, (int) debut),
                                        traites > 1 ? scratch.getWritePointer (1, (int) debut) : nullptr };
            compresseur.traiter (canauxFenetre, traites, n, reglages, 0.0f);
        }
        const auto stats = compresseur.releverStatistiques();

        if (crete > 0.001f && 2 * (int64_t) n >= fenetre)
        {
            sommeCrete += (double) stats.crete;
            sommeMoyenne += (double) stats.moyenne;
            ++comptees;
        }
    }

    ReductionSimulee r;
    if (comptees > 0)
    {
        r.crete = sommeCrete / (double) comptees;
        r.moyenne = sommeMoyenne / (double) comptees;
    }
    return r;
}

void corrigerVersCible (const AnalysePiste& piste, PropositionEQ& p)
{
    using T = TypeInstrument;
    const std::array<double, 6>* table = nullptr;
    switch (piste.type)
    {
        case T::Basse:
        case T::Sub: table = &ciblesBasses; break;
        case T::Voix:
        case T::Choeurs: table = &ciblesVoix; break;
        case T::Lead:
        case T::Accords:
        case T::Autre: table = &ciblesMelodiques; break;
        case T::Kick:
        case T::CaisseClaire:
        case T::Percussions:
        case T::Effets:
        case T::Batterie:
        case T::Bus: break;
    }
    if (table == nullptr)
        return;
    const auto& c = *table;

    std::array<double, 6> P {};
    double S = 0.0;
    for (int k = 0; k < 6; ++k)
    {
        P[(size_t) k] = std::pow (10.0, (reponseBande (p, k) + piste.mesure.bandes[(size_t) k]) / 10.0);
        S += P[(size_t) k];
    }
    if (! (S > 0.0) || ! std::isfinite (S))
        return;
    std::array<double, 6> L {};
    for (size_t k = 0; k < 6; ++k)
        L[k] = std::max (enDb (P[k] / S), -40.0);

    if (table == &ciblesBasses)
    {
        const double G = (c[2] - std::max (c[0], c[1])) - (L[2] - std::max (L[0], L[1]));
        p.gain300 = (float) auDemiDb (std::clamp ((double) p.gain300 + 0.6 * zoneMorte (G), -3.0, 2.0));
        return;
    }

    const double G = (c[2] - c[3]) - (L[2] - L[3]);
    const double F = (c[4] - c[3]) - (L[4] - L[3]);
    const double H = L[5] <= -39.0 ? 0.0 : (c[5] - c[3]) - (L[5] - L[3]);
    p.gain300 = (float) auDemiDb (std::clamp ((double) p.gain300 + 0.6 * zoneMorte (G), -3.0, 2.0));
    p.gain3500 = (float) auDemiDb (std::clamp ((double) p.gain3500 + 0.8 * zoneMorte (F), -4.0, 4.0));
    p.gain10k = (float) auDemiDb (std::clamp ((double) p.gain10k + 0.6 * zoneMorte (H), -3.0, 3.0));
}
} // namespace morvell::autoreglage
