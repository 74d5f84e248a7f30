/*
 * Convolves two channels with one long FIR at once: left goes into the real part and right into
 * the imaginary part of one complex signal, and the kernel is real, so one complex pass gives
 * both. The first tailleTete taps run directly on a doubled ring of recent input. decoupage splits
 * the rest into levels of growing partition size, each an overlap-save FFT convolution. Each
 * level's per-block work is cut into single FFT passes and partition products and spread over the
 * following block on a fixed grid. Kernels move between designer and audio threads through an
 * atomic state (libre, enConception, pret, programme), and the audio thread keeps an ordered list
 * of kernels with the instant at which each fades in over the one before it. preparer allocates
 * every buffer and must run before any other call.
 */
#include "dsp/ConvolutionPartitionnee.h"

#include "dsp/Vecteur4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vexalune
{
using namespace simd;

namespace
{
void effacer (std::vector<float>& v) noexcept
{
    std::fill (v.begin(), v.end(), 0.0f);
}

// Modulo that stays positive for negative blocks.
int64_t reste (int64_t a, int64_t b) noexcept
{
    // C++ % keeps the dividend's sign; adding b maps the result into [0, b): reste(-1, 5) is 4, so
    // the ring slots of negative blocks stay in range.
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// accum (+)= x . h over n bins (n a multiple of 4).
void produit (const float* xr, const float* xi, const float* hr, const float* hi, float* ar, float* ai, int n,
              bool premier) noexcept
{
    // The product is complex, (a + ib)(c + id); premier overwrites the accumulator instead of
    // adding, so it needs no clearing before a kernel's first partition.
    for (int k = 0; k < n; k += 4)
    {
        const V a = charger (xr + k), b = charger (xi + k), c = charger (hr + k), d = charger (hi + k);
        V pr = moins (fois (a, c), fois (b, d));
        V pi = plus (fois (a, d), fois (b, c));
        if (! premier)
        {
            pr = plus (pr, charger (ar + k));
            pi = plus (pi, charger (ai + k));
        }
        ranger (ar + k, pr);
        ranger (ai + k, pi);
    }
}
} // namespace

std::vector<ConvolutionPartitionnee::Niveau> ConvolutionPartitionnee::decoupage (int n)
{
    std::vector<Niveau> resultat;
    // Each level starts where the last ended, spans up to four times its start and uses partitions
    // of half its start, capped at n/8. With a 64-tap head and n = 4096: size 32 from tap 64, size
    // 128 from tap 256 and size 512 from tap 1024, six partitions each, ending on tap 4096.
    for (int debut = tailleTete; debut < n;)
    {
        const int p = std::min (debut / 2, n / 8);
        const int fin = std::min (n, 4 * debut);
        resultat.push_back ({ p, debut, (fin - debut) / p });
        debut = fin;
    }
    return resultat;
}

void ConvolutionPartitionnee::preparer (int tailleFir, int nombre, int longueurFondu, double constanteFondu)
{
    const auto geometries = decoupage (tailleFir);
    pMax = 0;
    int bins = 0;
    niveaux = std::vector<EtatNiveau> (geometries.size());
    for (size_t i = 0; i < geometries.size(); ++i)
    {
        auto& niv = niveaux[i];
        const auto& g = geometries[i];
        // Overlap-save needs transforms of twice the partition size.
        const int t = 2 * g.taille;
        niv.geometrie = g;
        // decalage is the level's first bin in each kernel's spectra, where the partitions of all
        // levels sit end to end.
        niv.decalage = bins;
        niv.fft.preparer (t);
        // Spectra of input blocks i - 2 back to i - D - K + 1 for output block i (first tap D.P).
        niv.spectres = g.nombre + g.debut / g.taille - 2;
        niv.historiqueRe.assign ((size_t) (niv.spectres * t), 0.0f);
        niv.historiqueIm.assign ((size_t) (niv.spectres * t), 0.0f);
        niv.accumRe.assign ((size_t) t, 0.0f);
        niv.accumIm.assign ((size_t) t, 0.0f);
        // Rough relative costs of one FFT and one partition's product, for spreading the work evenly.
        niv.poidsFft = 0.3 * (double) t * std::log2 ((double) t);
        niv.poidsProduit = (double) t;
        niv.travail = {};
        niv.travail.filtres.assign ((size_t) nombre, -1);
        bins += g.nombre * t;
        pMax = std::max (pMax, g.taille);
    }

    fondu = std::max (1, longueurFondu);
    poidsFondu.assign ((size_t) fondu, 1.0f);
    // Weights end on 1 at the fade's last sample; with constanteFondu 0 or less they rise
    // linearly, e.g. a fade of 4 gives 0.25, 0.5, 0.75, 1.
    for (int i = 0; i < fondu; ++i)
        poidsFondu[(size_t) i] =
            constanteFondu > 0.0
                ? (float) ((1.0 - std::exp (-(i + 1) / constanteFondu)) / (1.0 - std::exp (-fondu / constanteFondu)))
                : (float) (i + 1) / (float) fondu;
    // Input ring of 4 Pmax samples; the masks work as a modulo only when Pmax is a power of two.
    masqueEntree = 4 * pMax - 1;
    entreeRe.assign ((size_t) (4 * pMax), 0.0f);
    entreeIm.assign ((size_t) (4 * pMax), 0.0f);
    // The recent-input ring is stored twice over, so a window of tailleTete samples ending
    // anywhere in it is read without wrapping.
    recentRe.assign (2 * tailleRecent, 0.0f);
    recentIm.assign (2 * tailleRecent, 0.0f);
    masqueSortie = 2 * pMax - 1;

    noyaux = std::vector<Noyau> ((size_t) nombre);
    for (auto& k : noyaux)
    {
        k.tete.assign (tailleTete, 0.0f);
        k.spectresRe.assign ((size_t) bins, 0.0f);
        k.spectresIm.assign ((size_t) bins, 0.0f);
        k.sortieRe.assign ((size_t) (2 * pMax), 0.0f);
        k.sortieIm.assign ((size_t) (2 * pMax), 0.0f);
        // Every kernel starts free, to be reserved by a designer.
        k.etat.store (libre);
    }
    // No kernel is listed, so traiter leaves the audio untouched until installer runs.
    entrees.assign ((size_t) nombre, {});
    nombreEntrees = 0;
    temps = 0;
    for (auto* v : { &yRe, &yIm, &zRe, &zIm })
        v->assign (pasMinimal, 0.0f);
}

ConvolutionPartitionnee::Etat ConvolutionPartitionnee::etat (int k) const noexcept
{
    return (Etat) noyaux[(size_t) k].etat.load (std::memory_order_acquire);
}

int ConvolutionPartitionnee::reserver() noexcept
{
    for (size_t k = 0; k < noyaux.size(); ++k)
    {
        int attendu = libre;
        // The first free kernel moves to enConception, and the exchange keeps two designers from
        // taking the same one; -1 when none is free.
        if (noyaux[k].etat.compare_exchange_strong (attendu, enConception, std::memory_order_acquire))
            return (int) k;
    }
    return -1;
}

void ConvolutionPartitionnee::remplir (int indice, const float* taps, float* travailRe, float* travailIm) noexcept
{
    auto& k = noyaux[(size_t) indice];
    // The head is stored reversed, so calculerSortie takes a forward dot product over an
    // oldest-first window.
    for (int i = 0; i < tailleTete; ++i)
        k.tete[(size_t) i] = taps[tailleTete - 1 - i];

    for (const auto& niv : niveaux)
    {
        const auto& g = niv.geometrie;
        const int t = 2 * g.taille;
        // The inverse FFT of the product is not divided by its size: the spectra carry that factor.
        const float echelle = 1.0f / (float) t;
        for (int p = 0; p < g.nombre; ++p)
        {
            // Partition p covers P taps from debut + p.P, zero-padded to 2P; the work buffers must
            // hold 2 Pmax floats.
            const float* source = taps + g.debut + p * g.taille;
            for (int i = 0; i < g.taille; ++i)
                travailRe[i] = source[i] * echelle;
            std::fill (travailRe + g.taille, travailRe + t, 0.0f);
            std::fill (travailIm, travailIm + t, 0.0f);
            niv.fft.avant (travailRe, travailIm);
            const auto decalage = (size_t) (niv.decalage + p * t);
            std::copy (travailRe, travailRe + t, k.spectresRe.begin() + (std::ptrdiff_t) decalage);
            std::copy (travailIm, travailIm + t, k.spectresIm.begin() + (std::ptrdiff_t) decalage);
        }
    }
}

void ConvolutionPartitionnee::publier (int k) noexcept
{
    // Release: the spectra written by remplir are visible to the thread whose prendre or reprendre
    // then sees pret.
    noyaux[(size_t) k].etat.store (pret, std::memory_order_release);
}

bool ConvolutionPartitionnee::reprendre (int k) noexcept
{
    int attendu = pret;
    // Hands back a ready kernel that was never scheduled; fails once the audio thread has taken
    // it.
    return noyaux[(size_t) k].etat.compare_exchange_strong (attendu, libre, std::memory_order_acq_rel);
}

bool ConvolutionPartitionnee::prendre (int k) noexcept
{
    int attendu = pret;
    // The audio thread claims a published kernel before installing or scheduling it.
    return noyaux[(size_t) k].etat.compare_exchange_strong (attendu, programme, std::memory_order_acquire);
}

void ConvolutionPartitionnee::liberer (int k) noexcept
{
    noyaux[(size_t) k].etat.store (libre, std::memory_order_release);
}

void ConvolutionPartitionnee::installer (int k) noexcept
{
    // Frees every other listed kernel and makes k the only entry, live since far in the past, so
    // the output switches without a fade.
    for (int e = 0; e < nombreEntrees; ++e)
        if (entrees[(size_t) e].noyau != k)
            liberer (entrees[(size_t) e].noyau);
    entrees[0] = { k, std::numeric_limits<int64_t>::min() / 2 };
    nombreEntrees = 1;
    noyaux[(size_t) k].etat.store (programme, std::memory_order_relaxed);
    effacer (noyaux[(size_t) k].sortieRe);
    effacer (noyaux[(size_t) k].sortieIm);
    // Work in progress may name the kernels just freed.
    for (auto& niv : niveaux)
        niv.travail.actif = false;
}

bool ConvolutionPartitionnee::programmer (int k, int64_t instantFondu) noexcept
{
    // Needs a listed kernel to fade from; the new kernel's ring is cleared so its levels add into
    // zeros.
    if (programmePlein() || nombreEntrees == 0)
        return false;
    entrees[(size_t) nombreEntrees++] = { k, instantFondu };
    effacer (noyaux[(size_t) k].sortieRe);
    effacer (noyaux[(size_t) k].sortieIm);
    return true;
}

// A job started at time b covers output up to b + 2P, so a kernel whose fade starts beyond now + 2 Pmax
// is in none yet.
bool ConvolutionPartitionnee::dernierRemplacable() const noexcept
{
    return nombreEntrees >= 2 && instantDernier() >= temps + avanceMinimale();
}

bool ConvolutionPartitionnee::remplacerDernier (int k) noexcept
{
    if (! dernierRemplacable())
        return false;
    // The last entry, not yet reached by any job, is freed and handed to k with the same fade
    // instant.
    auto& e = entrees[(size_t) (nombreEntrees - 1)];
    liberer (e.noyau);
    e.noyau = k;
    effacer (noyaux[(size_t) k].sortieRe);
    effacer (noyaux[(size_t) k].sortieIm);
    return true;
}

void ConvolutionPartitionnee::reinitialiser() noexcept
{
    // Clears all input history and any work in progress, then reinstalls the kernel noyauDernier
    // names on its own, dropping any fade in progress.
    effacer (entreeRe);
    effacer (entreeIm);
    effacer (recentRe);
    effacer (recentIm);
    for (auto& niv : niveaux)
    {
        effacer (niv.historiqueRe);
        effacer (niv.historiqueIm);
        niv.travail.actif = false;
    }
    if (nombreEntrees > 0)
        installer (noyauDernier());
}

// A kernel stops being needed once the fade that follows it is over.
void ConvolutionPartitionnee::retirerAnciens (int64_t maintenant) noexcept
{
    int retires = 0;
    // Entry 0 goes once entry 1's fade has ended, and so on down the list; at least one entry
    // stays.
    while (nombreEntrees - retires >= 2 && maintenant >= entrees[(size_t) (retires + 1)].instant + fondu)
        liberer (entrees[(size_t) retires++].noyau);
    if (retires == 0)
        return;
    std::move (entrees.begin() + retires, entrees.begin() + nombreEntrees, entrees.begin());
    nombreEntrees -= retires;
}

// The next start or end of a fade after `maintenant`, so that a sub-block is either steady or fading.
int64_t ConvolutionPartitionnee::prochaineFrontiere (int64_t maintenant) const noexcept
{
    int64_t frontiere = std::numeric_limits<int64_t>::max();
    // Entry 0 is skipped: it has no fade of its own.
    for (int e = 1; e < nombreEntrees; ++e)
    {
        const int64_t debut = entrees[(size_t) e].instant;
        if (debut > maintenant)
            frontiere = std::min (frontiere, debut);
        else if (debut + fondu > maintenant)
            frontiere = std::min (frontiere, debut + fondu);
    }
    return frontiere;
}

// One kernel's output over [debut, debut + n): its direct taps on the recent input plus what its levels
// left in its ring, which is cleared behind.
void ConvolutionPartitionnee::calculerSortie (int k, int64_t debut, int n, float* sRe, float* sIm) noexcept
{
    const auto& noyau = noyaux[(size_t) k];
    const float* h = noyau.tete.data();
    for (int i = 0; i < n; ++i)
    {
        // Window of tailleTete samples ending on sample debut + i, which traiter has already
        // written to the ring.
        const auto depart = (size_t) reste (debut + i - tailleTete + 1, tailleRecent);
        const float* xr = recentRe.data() + depart;
        const float* xi = recentIm.data() + depart;
        V ar = zero(), ai = zero();
        for (int t = 0; t < tailleTete; t += 4)
        {
            const V c = charger (h + t);
            ar = plus (ar, fois (c, charger (xr + t)));
            ai = plus (ai, fois (c, charger (xi + t)));
        }
        sRe[i] = somme (ar);
        sIm[i] = somme (ai);
    }
    // The levels wrote this span earlier; the head gives the first tailleTete taps and the levels
    // the rest.
    const auto position = (size_t) (debut & masqueSortie);
    const float* anneauRe = noyau.sortieRe.data() + position;
    const float* anneauIm = noyau.sortieIm.data() + position;
    for (int i = 0; i < n; ++i)
    {
        sRe[i] += anneauRe[i];
        sIm[i] += anneauIm[i];
    }
}

void ConvolutionPartitionnee::traiter (float* const* canaux, int nombreCanaux, int n) noexcept
{
    if (canaux == nullptr || canaux[0] == nullptr || n < 1 || nombreEntrees == 0)
        return;
    float* gauche = canaux[0];
    float* droite = nombreCanaux >= 2 ? canaux[1] : nullptr;

    for (int fait = 0; fait < n;)
    {
        const int64_t a = temps;
        retirerAnciens (a);
        // Sub-blocks end on the next multiple of pasMinimal, the end of the call or the next fade
        // boundary, so none is longer than pasMinimal, the length of yRe, yIm, zRe and zIm.
        const int64_t grille = (a / pasMinimal + 1) * pasMinimal;
        const int64_t b = std::min ({ a + (int64_t) (n - fait), grille, prochaineFrontiere (a) });
        const int m = (int) (b - a);

        for (int i = 0; i < m; ++i)
        {
            // A mono call convolves zeros in the imaginary part, and its result there is not
            // written.
            const float r = gauche[fait + i];
            const float s = droite != nullptr ? droite[fait + i] : 0.0f;
            const auto e = (size_t) ((a + i) & masqueEntree);
            entreeRe[e] = r;
            entreeIm[e] = s;
            const auto q = (size_t) ((a + i) & (tailleRecent - 1));
            recentRe[q] = recentRe[q + tailleRecent] = r;
            recentIm[q] = recentIm[q + tailleRecent] = s;
        }

        // The kernel of [a, b): the last whose fade has started; the one before it while that fade lasts.
        int courant = 0;
        while (courant + 1 < nombreEntrees && entrees[(size_t) (courant + 1)].instant <= a)
            ++courant;
        calculerSortie (entrees[(size_t) courant].noyau, a, m, yRe.data(), yIm.data());
        const int64_t debutFondu = entrees[(size_t) courant].instant;
        // During a fade the previous kernel's output is blended in; the fade boundary keeps a -
        // debutFondu + m within fondu, so the weights stay inside their table.
        if (courant > 0 && a < debutFondu + fondu)
        {
            calculerSortie (entrees[(size_t) (courant - 1)].noyau, a, m, zRe.data(), zIm.data());
            const float* poids = poidsFondu.data() + (a - debutFondu);
            for (int i = 0; i < m; ++i)
            {
                const float w = poids[i];
                yRe[(size_t) i] = zRe[(size_t) i] + w * (yRe[(size_t) i] - zRe[(size_t) i]);
                yIm[(size_t) i] = zIm[(size_t) i] + w * (yIm[(size_t) i] - zIm[(size_t) i]);
            }
        }
        std::copy (yRe.begin(), yRe.begin() + m, gauche + fait);
        if (droite != nullptr)
            std::copy (yIm.begin(), yIm.begin() + m, droite + fait);

        // Every listed kernel's ring is cleared behind the read, read here or not, so its levels
        // add into zeros the next time round.
        const auto position = (size_t) (a & masqueSortie);
        for (int e = 0; e < nombreEntrees; ++e)
        {
            auto& noyau = noyaux[(size_t) entrees[(size_t) e].noyau];
            std::fill (noyau.sortieRe.begin() + (std::ptrdiff_t) position,
                       noyau.sortieRe.begin() + (std::ptrdiff_t) position + m, 0.0f);
            std::fill (noyau.sortieIm.begin() + (std::ptrdiff_t) position,
                       noyau.sortieIm.begin() + (std::ptrdiff_t) position + m, 0.0f);
        }

        temps = b;
        fait += m;
        // The work advances on the grid only: its order, and so every rounding, is the same whatever
        // the block sizes.
        if (b % pasMinimal == 0)
            for (auto& niv : niveaux)
            {
                // At a level's block end avancerTravail first completes the job begun one block
                // earlier, its share then being 1, and only then does the next job start.
                avancerTravail (niv, b);
                if (b % niv.geometrie.taille == 0)
                    commencerTravail (niv, b);
            }
    }
}

// The work for output block i = [fin + P, fin + 2P) starts when input block i - 2 ends, at `fin`, and must
// be over by the end of the next block. Every kernel live somewhere in block i takes part.
void ConvolutionPartitionnee::commencerTravail (EtatNiveau& niv, int64_t fin) noexcept
{
    const int p = niv.geometrie.taille;
    auto& t = niv.travail;
    if (t.actif) // cannot happen: the previous block's work ends with it
        while (t.tache < t.taches)
            executerTache (niv);

    const int64_t debutSortie = fin + p, finSortie = fin + 2 * p;
    t.nombreFiltres = 0;
    // A kernel takes part from its fade start until the fade after it ends, if that span meets
    // output block i.
    for (int e = 0; e < nombreEntrees; ++e)
    {
        const int64_t vie = entrees[(size_t) e].instant;
        const int64_t mort =
            e + 1 < nombreEntrees ? entrees[(size_t) (e + 1)].instant + fondu : std::numeric_limits<int64_t>::max();
        if (vie < finSortie && mort > debutSortie)
            t.filtres[(size_t) t.nombreFiltres++] = entrees[(size_t) e].noyau;
    }
    t.actif = true;
    t.bloc = fin / p + 1;
    t.debut = fin;
    t.tache = 0;
    const int etapes = niv.fft.etapes();
    // Tasks: the FFT passes of the input spectrum, then for each kernel its partition products
    // followed by its inverse FFT passes.
    t.taches = etapes + t.nombreFiltres * (niv.geometrie.nombre + etapes);
    t.fait = 0.0;
    t.total = niv.poidsFft + t.nombreFiltres * (niv.geometrie.nombre * niv.poidsProduit + niv.poidsFft);
}

// By the end of [.., fin) the work has done at least its share of the block that elapsed.
void ConvolutionPartitionnee::avancerTravail (EtatNiveau& niv, int64_t fin) noexcept
{
    auto& t = niv.travail;
    if (! t.actif)
        return;
    // part is the share of the block elapsed since the job began; tasks run until their weight
    // reaches that share of the total, e.g. with half a block gone, until fait reaches half of
    // total.
    const double part = std::min (1.0, (double) (fin - t.debut) / (double) niv.geometrie.taille);
    while (t.tache < t.taches && (part >= 1.0 || t.fait < part * t.total))
        executerTache (niv);
    if (t.tache == t.taches)
        t.actif = false;
}

void ConvolutionPartitionnee::executerTache (EtatNiveau& niv) noexcept
{
    auto& t = niv.travail;
    const auto& g = niv.geometrie;
    const int taille = 2 * g.taille;
    const int etapes = niv.fft.etapes();
    const double poidsEtape = niv.poidsFft / etapes;

    if (t.tache < etapes)
    {
        // Input blocks i - 3 and i - 2, from the ring, into the spectrum of block i - 2, pass by pass.
        const auto ordre = (size_t) reste (t.bloc - 2, niv.spectres) * (size_t) taille;
        float* re = niv.historiqueRe.data() + ordre;
        float* im = niv.historiqueIm.data() + ordre;
        if (t.tache == 0)
            for (int moitie = 0; moitie < 2; ++moitie)
            {
                const auto source = (size_t) (((t.bloc - 3 + moitie) * g.taille) & masqueEntree);
                std::memcpy (re + moitie * g.taille, entreeRe.data() + source, sizeof (float) * (size_t) g.taille);
                std::memcpy (im + moitie * g.taille, entreeIm.data() + source, sizeof (float) * (size_t) g.taille);
            }
        niv.fft.avantEtape (re, im, t.tache);
        t.fait += poidsEtape;
        ++t.tache;
        return;
    }

    const int u = t.tache - etapes;
    // Tasks after the input FFT are grouped by kernel, nombre products then etapes inverse passes
    // each.
    const int filtre = t.filtres[(size_t) (u / (g.nombre + etapes))];
    const int r = u % (g.nombre + etapes);
    auto& noyau = noyaux[(size_t) filtre];
    if (r < g.nombre)
    {
        // Partition p of a level starting at tap D.P meets the input block i - D - p.
        const int64_t source = t.bloc - g.debut / g.taille - r;
        const auto x = (size_t) reste (source, niv.spectres) * (size_t) taille;
        const auto h = (size_t) (niv.decalage + r * taille);
        produit (niv.historiqueRe.data() + x, niv.historiqueIm.data() + x, noyau.spectresRe.data() + h,
                 noyau.spectresIm.data() + h, niv.accumRe.data(), niv.accumIm.data(), taille, r == 0);
        t.fait += niv.poidsProduit;
    }
    else
    {
        niv.fft.arriereEtape (niv.accumRe.data(), niv.accumIm.data(), r - g.nombre);
        t.fait += poidsEtape;
        if (r - g.nombre == etapes - 1)
        {
            // Overlap-save: the second half is the linear convolution, output block i.
            const auto destination = (size_t) ((t.bloc * g.taille) & masqueSortie);
            float* sRe = noyau.sortieRe.data() + destination;
            float* sIm = noyau.sortieIm.data() + destination;
            const float* aRe = niv.accumRe.data() + g.taille;
            const float* aIm = niv.accumIm.data() + g.taille;
            // Added, not stored: every level of the kernel sums into the same ring span, which
            // traiter clears once it has read it.
            for (int i = 0; i < g.taille; ++i)
            {
                sRe[i] += aRe[i];
                sIm[i] += aIm[i];
            }
        }
    }
    ++t.tache;
}
} // namespace vexalune
