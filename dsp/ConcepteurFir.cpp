#include "dsp/ConcepteurFir.h"

#include "dsp/ReponseEQ.h"

#include <algorithm>
#include <cmath>

namespace vexalune
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int tailleTroncon = 256;
} // namespace

void ConcepteurFir::preparer (double fs, int taille)
{
    frequence = fs > 0.0 ? fs : 48000.0;
    n = taille;
    m = 4 * n;
    const int l = m / 2;
    fft.preparer (l);

    cosinus.assign ((size_t) l + 1, 1.0);
    sinus.assign ((size_t) l + 1, 0.0);
    for (int i = 0; i <= l; ++i)
    {
        // Bin 0 is evaluated at 0.5 Hz, where every cut still has a finite response in dB.
        const double f = std::max (0.5, (double) i * frequence / (double) m);
        const double w = 2.0 * pi * f / frequence;
        cosinus[(size_t) i] = std::cos (w);
        sinus[(size_t) i] = std::sin (w);
    }
    cosTour.assign ((size_t) l, 1.0);
    sinTour.assign ((size_t) l, 0.0);
    for (int k = 0; k < l; ++k)
    {
        cosTour[(size_t) k] = std::cos (2.0 * pi * (double) k / (double) m);
        sinTour[(size_t) k] = std::sin (2.0 * pi * (double) k / (double) m);
    }
    module.assign ((size_t) l + 1, 1.0);
    re.assign ((size_t) l, 0.0f);
    demi.assign ((size_t) (n / 2 + 1), 0.0f);
    im.assign ((size_t) l, 0.0f);

    const int quart = n / 4;
    fenetre.assign ((size_t) quart, 1.0f);
    for (int j = 0; j < quart; ++j)
        fenetre[(size_t) j] = 0.5f - 0.5f * std::cos (3.14159274f * (float) j / (float) quart);
}

// |H| of the cascade at every bin, as the response model's gainDb gives it but without going through dB:
// each section's |num + d.den|^2 / |den|^2, multiplied over the sections, one square root per bin.
void ConcepteurFir::calculerModules (const ReglagesEQ& reglages) noexcept
{
    auto statique = reglages;
    statique.volume = 0.0f;
    for (auto& c : statique.cloches)
        if (c.dynamique)
            c.gain = 0.0f;
    ReponseEQ reponse;
    reponse.concevoir (statique, frequence);

    const int bins = m / 2 + 1;
    double carres[tailleTroncon];
    for (int debut = 0; debut < bins; debut += tailleTroncon)
    {
        const int t = std::min (tailleTroncon, bins - debut);
        const double* c = cosinus.data() + debut;
        const double* s = sinus.data() + debut;
        std::fill (carres, carres + t, 1.0);
        for (int k = 0; k < reponse.nbSections; ++k)
        {
            const auto& x = reponse.sections[(size_t) k];
            const double a12a21 = x.a12 * x.a21;
            const double reNum1 = x.c1 * x.a12 * x.b2, reNumCd = x.c1 * x.b1;
            const double reNum2 = x.c2 * x.a21 * x.b1, reNumCa = x.c2 * x.b2;
            const double imNum = x.c1 * x.b1 + x.c2 * x.b2;
            for (int i = 0; i < t; ++i)
            {
                const double ca = c[i] - x.a11;
                const double cd = c[i] - x.a22;
                const double denRe = ca * cd - s[i] * s[i] - a12a21;
                const double denIm = s[i] * (ca + cd);
                const double numRe = reNum1 + reNumCd * cd + reNum2 + reNumCa * ca;
                const double numIm = s[i] * imNum;
                const double hRe = numRe + x.d * denRe;
                const double hIm = numIm + x.d * denIm;
                carres[i] *= (hRe * hRe + hIm * hIm) / (denRe * denRe + denIm * denIm);
            }
        }
        for (int i = 0; i < t; ++i)
            module[(size_t) (debut + i)] = reponse.gainSortie * std::sqrt (carres[i]);
    }
}

// The zero-phase spectrum S (real, even, 4N bins) gives a real, even impulse x. Its inverse transform runs
// as a complex one of 2N points on z[t] = x[2t] + i x[2t+1], whose spectrum is
// Z[k] = (S[k] + S[2N-k]) + i (S[k] - S[2N-k]) e^(2 pi i k / 4N). The FFT leaves z in bit-reversed order;
// only x[0 .. N/2] is read, the taps taking x[|i - N/2|].
void ConcepteurFir::concevoir (const ReglagesEQ& reglages, float* taps) noexcept
{
    calculerModules (reglages);

    const int l = m / 2;
    for (int k = 0; k < l; ++k)
    {
        const double a = module[(size_t) k], b = module[(size_t) (l - k)];
        const double e = a + b, d = a - b;
        re[(size_t) k] = (float) (e - d * sinTour[(size_t) k]);
        im[(size_t) k] = (float) (-d * cosTour[(size_t) k]); // conjugated: the forward FFT computes the inverse
    }
    fft.avant (re.data(), im.data());

    const float echelle = 1.0f / (float) m;
    const int centre = n / 2;
    for (int t = 0; t <= centre; t += 2)
    {
        const auto p = (size_t) fft.positionInversee (t / 2);
        demi[(size_t) t] = re[p] * echelle;
        if (t < centre)
            demi[(size_t) t + 1] = -im[p] * echelle;
    }

    const int quart = n / 4;
    for (int i = 0; i < n; ++i)
    {
        const int j = std::min (i, n - 1 - i);
        const float w = j >= quart ? 1.0f : fenetre[(size_t) j];
        taps[i] = demi[(size_t) std::abs (i - centre)] * w;
    }
}
} // namespace vexalune
