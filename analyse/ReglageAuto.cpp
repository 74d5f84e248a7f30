/*
 * Derives EQ and compressor settings for a single track from its audio. reglageAutoAvec refuses
 * short or invalid input, a "leave alone" choice and mix-output names. It then renders the audio
 * through the current EQ with the bands it owns set to neutral and measures that render. From the
 * measurement it picks the instrument type, then a low cut, two bells and a 10 kHz shelf. When the
 * type's compressor rule is active, it finds a threshold by bisection on simulated peak reduction.
 * rediger turns the resulting Decision into ordered parameter writes plus a French summary. The
 * text helpers write numbers with a decimal comma and a true minus sign.
 */
#include "analyse/ReglageAuto.h"

#include "analyse/MesurePiste.h"
#include "analyse/Regles.h"
#include "analyse/TexteUnicode.h"
#include "dsp/IdsParametres.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace morvell::autoreglage
{
namespace
{
using T = TypeInstrument;
namespace ids = vexalune::ids;

juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

Resultat refus (const char* raison)
{
    Resultat r;
    r.erreur = utf8 (raison);
    return r;
}

// x rounded to 0.5 dB in single precision, halves away from zero.
float auDemiDbF (float x)
{
    // Example: 1.3 gives round(2.6) · 0.5 = 1.5; -1.25 gives round(-2.5) · 0.5 = -1.5.
    return std::round (2.0f * x) * 0.5f;
}

// Locale-free fixed notation with the given number of decimals; -0 reads 0.
juce::String fixe (double x, int decimales)
{
    char tampon[400];
    // Adding 0.0 turns -0.0 into +0.0. The 400-character buffer has room for the largest finite
    // double in fixed notation.
    const auto r = std::to_chars (tampon, tampon + sizeof (tampon), x + 0.0, std::chars_format::fixed, decimales);
    return juce::String (tampon, (size_t) (r.ptr - tampon));
}

bool estDynamisable (T t)
{
    return t == T::Basse || t == T::Sub || t == T::Voix || t == T::Choeurs || t == T::Lead || t == T::Accords
           || t == T::Autre;
}

// Bell 1 (300 Hz): a boost up to 4 dB; a cut down to -3 dB, or deeper (to -6) by half the resonance's excess when
// the low mids hold a resonance without towering over the mids and lows.
float gainBasMedium (float g, const vexalune::BilanMesure& bilan, const ResonanceMesuree& res)
{
    if (g >= 0.0f)
        return std::min (g, 4.0f);
    // The deep cut is allowed only when band 2 is at most 6 dB above the louder of bands 1 and 3.
    const bool condition = bilan.bandes[2] <= std::max (bilan.bandes[3], bilan.bandes[1]) + 6.0;
    if (! condition || ! res.detectee)
        return std::max (g, -3.0f);
    // Example: g = -2 and excess 8 give min(-2, -4) = -4, inside the -6 floor. An excess of 15
    // would give -7.5, which is held at -6.
    return auDemiDbF (std::max (std::min (g, (float) (-0.5 * res.exces)), -6.0f));
}

// Bell 2 (3.5 kHz): the same without the band condition.
float gainPresence (float g, const ResonanceMesuree& res)
{
    if (g >= 0.0f)
        return std::min (g, 4.0f);
    if (! res.detectee)
        return std::max (g, -3.0f);
    return auDemiDbF (std::max (std::min (g, (float) (-0.5 * res.exces)), -6.0f));
}

// A cut becomes dynamic when the band swings well above its usual level, both against the rest of the signal
// and in level; the threshold is the band's median level.
void rendreDynamique (ClocheProposee& cloche, const juce::AudioBuffer<float>& rendu, double frequence)
{
    // The negated test also leaves a NaN gain static.
    if (! (cloche.gain < -0.25f))
        return;
    const auto d = dynamiqueBande (rendu, frequence, cloche.frequence, (double) cloche.q);
    // Needs at least 20 analysis windows, so short material never gets a dynamic band.
    if (d.fenetres >= 20 && d.ecartRapport >= 5.0 && d.ecartNiveau >= 3.0)
    {
        cloche.dynamique = true;
        cloche.seuil = (float) std::clamp (auDemiDb (d.niveauMedian), -60.0, 0.0);
    }
}

bool applique (float gain)
{
    // A gain under 0.05 dB in magnitude counts as off, both here and in rediger.
    return std::abs ((double) gain) >= 0.05;
}

// The track's name with the bus words blanked out.
std::string sansMotsDeBus (const juce::String& piste)
{
    auto n = enMinusculesUnicode (piste);
    // replace acts on substrings, so these letters are also blanked inside longer words.
    for (const char* mot : { "bus", "aux", "somme", "sum", "stack", "group", "grp", "/" })
        n = n.replace (mot, " ");
    return rogne (n).toStdString();
}
} // namespace

float chercherSeuil (double cible, const std::function<double (float)>& reductionPourSeuil)
{
    // The two end thresholds settle whether the reduction rises or falls with the threshold. A
    // target outside their range returns the nearer end.
    const double rBas = reductionPourSeuil (-40.0f);
    const double rHaut = reductionPourSeuil (0.0f);
    const bool croissant = rHaut >= rBas;
    if ((croissant && rBas >= cible) || (! croissant && cible >= rBas))
        return -40.0f;
    if ((croissant && cible >= rHaut) || (! croissant && rHaut >= cible))
        return 0.0f;

    double bas = -40.0, haut = 0.0;
    // Fourteen halvings narrow the 40 dB span to about 0.0024 dB before rounding to 0.1 dB.
    for (int pas = 0; pas < 14; ++pas)
    {
        const double m = (bas + haut) / 2.0;
        const double v = reductionPourSeuil ((float) m);
        // The bound that moves is the one that keeps the target between the reductions at the two
        // bounds.
        if ((cible > v) == croissant)
            bas = m;
        else
            haut = m;
    }
    return (float) (std::round (((bas + haut) / 2.0) / 0.1) * 0.1);
}

vexalune::ReglagesEQ nouveauxReglages (const vexalune::ReglagesEQ& actuels, const Decision& d)
{
    auto n = actuels;
    n.volume = 0.0f;
    // 20 Hz is the low cut's off position; above 20.5 Hz the cut is applied with the 24 setting.
    if (d.coupeBas > 20.5f)
    {
        n.coupeBas = d.coupeBas;
        n.penteBas = 24;
    }
    else
    {
        n.coupeBas = 20.0f;
    }
    // An unused bell is silenced and made static but keeps its frequency and Q.
    for (size_t b = 0; b < 2; ++b)
    {
        const auto& p = d.cloches[b];
        auto& c = n.cloches[b];
        if (applique (p.gain))
        {
            c.freq = (float) p.frequence;
            c.gain = p.gain;
            c.q = p.q;
            c.dynamique = p.dynamique;
            if (p.dynamique)
                c.seuil = p.seuil;
        }
        else
        {
            c.gain = 0.0f;
            c.dynamique = false;
        }
    }
    if (applique (d.gain10k))
    {
        n.aiguGain = d.gain10k;
        n.aiguFreq = 10000.0f;
    }
    else
    {
        n.aiguGain = 0.0f;
    }
    return n;
}

Resultat rediger (const Decision& d)
{
    Resultat r;
    // Settings are appended in call order, which is the order the writes are returned in.
    auto ecrire = [&r] (const char* id, float valeur) { r.reglages.emplace_back (juce::String (id), valeur); };
    juce::StringArray morceaux;

    if (d.coupeBas > 20.5f)
    {
        ecrire (ids::coupeBas, d.coupeBas);
        ecrire (ids::penteBas, 1.0f);
        morceaux.add ("coupe-bas " + texteFrequenceCourt (d.coupeBas));
    }
    else
    {
        ecrire (ids::coupeBas, 20.0f);
    }

    for (size_t b = 0; b < 2; ++b)
    {
        const auto& c = d.cloches[b];
        if (applique (c.gain))
        {
            ecrire (ids::clocheFreq[b], (float) c.frequence);
            ecrire (ids::clocheQ[b], c.q);
            ecrire (ids::clocheGain[b], c.gain);
            ecrire (ids::clocheDyn[b], c.dynamique ? 1.0f : 0.0f);
            if (c.dynamique)
                ecrire (ids::clocheSeuil[b], c.seuil);
            auto morceau = texteGainSigne (c.gain) + utf8 (" à ") + texteFrequenceCourt (c.frequence);
            if (c.dynamique)
                morceau += utf8 (" en Dynamic (dès ") + texteGainSigne (c.seuil) + ")";
            morceaux.add (morceau);
        }
        else
        {
            ecrire (ids::clocheGain[b], 0.0f);
            ecrire (ids::clocheDyn[b], 0.0f);
        }
    }

    if (applique (d.gain10k))
    {
        ecrire (ids::aiguFreq, 10000.0f);
        ecrire (ids::aiguGain, d.gain10k);
        morceaux.add (texteGainSigne (d.gain10k) + " d'air (10 kHz)");
    }
    else
    {
        ecrire (ids::aiguGain, 0.0f);
    }

    if (morceaux.isEmpty())
        morceaux.add (utf8 ("rien à corriger dans l'EQ"));

    if (d.compRegle)
    {
        ecrire (ids::compActif, 1.0f);
        ecrire (ids::compSeuil, d.seuilComp);
        ecrire (ids::compRatio, d.ratio);
        ecrire (ids::compAttaque, d.attaque);
        ecrire (ids::compRelache, d.relache);
        ecrire (ids::compGain, d.gainComp);
        ecrire (ids::compMix, 100.0f);
        morceaux.add ("comp " + texteNombre (d.ratio) + utf8 (":1 → ") + texteNombre (auDemiDb (d.creteComp))
                      + " dB sur les coups");
    }
    else
    {
        morceaux.add (utf8 ("comp laissé tel quel"));
    }

    // The "(d'après le son)" mark appears when neither the name alone nor the user's choice
    // confirmed the type.
    r.resume = utf8 (nomType (d.type)) + (d.nomConfirme ? juce::String() : utf8 (" (d'après le son)")) + " : "
               + morceaux.joinIntoString (", ");
    return r;
}

Resultat reglageAuto (const juce::AudioBuffer<float>& audio, double frequence, const juce::String& piste,
                      const vexalune::ReglagesEQ& actuels, int instrument)
{
    return reglageAutoAvec (audio, frequence, piste, actuels, instrument, simulerComp);
}

Resultat reglageAutoAvec (const juce::AudioBuffer<float>& audio, double frequence, const juce::String& piste,
                          const vexalune::ReglagesEQ& actuels, int instrument, const SimulationComp& simuler)
{
    // 1-2. Channels and length: at least one second at a finite, positive rate. A buffer without channels holds
    // no samples.
    const int n = std::clamp (audio.getNumChannels(), 1, 2);
    // A buffer with no channels counts as zero samples, so it is refused even though n is clamped
    // to 1.
    const double echantillons = audio.getNumChannels() > 0 ? (double) audio.getNumSamples() : 0.0;
    // The track must hold at least one second of samples, e.g. 44100 at 44.1 kHz. A NaN or
    // infinite rate is refused before the comparison.
    if (! (frequence > 0.0) || ! std::isfinite (frequence) || echantillons < std::trunc (frequence))
        return refus ("je n'ai pas assez entendu ta piste");

    // 3. The user's choice, then the mix output.
    if (instrument == 12)
        return refus ("l'instrument est réglé sur « Ne pas toucher »");
    // Output-track names are checked only when the instrument choice is automatic (zero or below).
    if (instrument <= 0 && estPisteSortie (piste))
        return refus ("il règle une piste (kick, basse, voix…) ; sur la sortie, c'est le mix automatique "
                      "d'Ostervia qui règle Vexalune");

    // 4. The capture through the current EQ without the bands this function owns, measured once.
    auto neutre = actuels;
    neutre.volume = 0.0f;
    neutre.coupeBas = 20.0f;
    for (size_t b = 0; b < 2; ++b)
    {
        neutre.cloches[b].gain = 0.0f;
        neutre.cloches[b].dynamique = false;
    }
    neutre.aiguGain = 0.0f;
    // Zeroing the owned bands means the measurement and the later rules see the track without this
    // function's earlier corrections.
    const auto rendu = rendreEQ (audio, n, frequence, neutre);

    vexalune::BilanMesure bilan;
    {
        // Scoped so the analyser and its buffers are released once the measurement is taken.
        vexalune::MesurePiste mesure;
        mesure.preparer (frequence, rendu.getNumChannels());
        mesure.ajouter (rendu.getReadPointer (0), rendu.getNumChannels() > 1 ? rendu.getReadPointer (1) : nullptr,
                        rendu.getNumSamples());
        bilan = mesure.resultats();
    }

    // 5. Level.
    if (! bilan.valide || ! bilan.bandesValides || ! std::isfinite (bilan.lufs) || bilan.lufs < -60.0)
        return refus ("ta piste est trop faible : je n'ai rien pu mesurer");

    // 6. Type: the name and the bands, a bus name read without its bus words, the user's choice last.
    std::string nom = rogne (piste).toStdString();
    T type = classePiste (nom, bilan);
    // A bus name is classified again without its bus words; if it still reads as a bus, the
    // spectrum alone decides.
    if (type == T::Bus)
    {
        nom = sansMotsDeBus (piste);
        type = classePiste (nom, bilan);
        if (type == T::Bus)
            type = typeDepuisSpectre (bilan);
    }
    // The name confirms the type only when the name alone yields that same type, and the type is
    // not Autre.
    bool nomConfirme = type != T::Autre && typeDepuisNom (nom) == type;
    // A choice of 1..11 overrides the detected type and counts as confirmed.
    if (instrument >= 1 && instrument <= 11)
    {
        type = correspondanceInstrument (instrument);
        nomConfirme = true;
    }

    // 7. Rules, moved toward the type's balance.
    AnalysePiste a;
    a.nom = nom;
    a.mesure = bilan;
    a.type = type;
    a.gainMin = -24.0;
    a.gainMax = 12.0;
    auto prop = eqAuto (a);
    corrigerVersCible (a, prop);

    // 8-9. Resonances decide how deep the cuts may go.
    const auto spectre = spectreMoyen (rendu, frequence);
    const auto res300 = resonance (spectre, 300.0);
    const auto res3500 = resonance (spectre, 3500.0);

    Decision d;
    d.type = type;
    d.nomConfirme = nomConfirme;
    d.coupeBas = prop.coupeBas;
    d.cloches[0].gain = gainBasMedium (prop.gain300, bilan, res300);
    d.cloches[1].gain = gainPresence (prop.gain3500, res3500);
    // The 10 kHz shelf is held within -3..+4 dB.
    d.gain10k = std::clamp (prop.gain10k, -3.0f, 4.0f);

    // 10. Dynamic cuts.
    if (estDynamisable (type))
        for (auto& cloche : d.cloches)
            rendreDynamique (cloche, rendu, frequence);

    // 12. Compressor: the threshold whose peak reduction meets the type's target on the capture through the
    // new EQ, and a make-up of the mean reduction.
    const auto pc = compAuto (a);
    if (pc.actif)
    {
        // The second render goes through the new EQ, so the threshold fits what the compressor
        // will actually receive.
        const auto rendu2 = rendreEQ (audio, n, frequence, nouveauxReglages (actuels, d));
        vexalune::ReglagesComp rc { true, -18.0f, pc.ratio, pc.attaque, pc.relache, 0.0f, 100.0f };
        juce::AudioBuffer<float> scratch;
        // The lambda sets rc.seuil on every probe and reuses scratch; rc is set once more
        // afterwards for the final simulation.
        const float seuil = chercherSeuil (pc.reductionCible,
                                           [&] (float t)
                                           {
                                               rc.seuil = t;
                                               return simuler (rendu2, scratch, frequence, rc).crete;
                                           });
        rc.seuil = seuil;
        const auto s = simuler (rendu2, scratch, frequence, rc);

        d.compRegle = true;
        d.seuilComp = seuil;
        d.ratio = pc.ratio;
        d.attaque = pc.attaque;
        d.relache = pc.relache;
        // The make-up gain is the mean reduction rounded to 0.5 dB and held within 0..24 dB.
        d.gainComp = (float) std::clamp (auDemiDb (s.moyenne), 0.0, 24.0);
        d.creteComp = s.crete;
    }

    // 11 and 13. The writes in their order and the summary.
    return rediger (d);
}

bool estPisteSortie (const juce::String& nom)
{
    const auto n = rogne (enMinusculesUnicode (nom));
    for (const char* mot : { "master", "st out", "stereo out", "output" })
        if (n.contains (mot))
            return true;
    // A bare "out", or "out" followed by a space or "1", also marks an output. Other names merely
    // starting with "out" do not.
    return n == "out" || n.startsWith ("out ") || n.startsWith ("out1");
}

TypeInstrument correspondanceInstrument (int instrument)
{
    constexpr T types[] = { T::Kick, T::CaisseClaire, T::Percussions, T::Batterie, T::Basse, T::Sub,
                            T::Voix, T::Choeurs,      T::Lead,        T::Accords,  T::Effets };
    // Values 1..11 map in menu order; any other value gives Autre.
    return instrument >= 1 && instrument <= 11 ? types[instrument - 1] : T::Autre;
}

const char* nomType (TypeInstrument type)
{
    constexpr const char* noms[] = { "Kick",   "Caisse claire", "Charley / percussions", "Basse",  "Sub / 808", "Voix",
                                     "Chœurs", "Lead",          "Accords / nappes",      "Effets", "Batterie" };
    const auto i = (int) type;
    // The names are indexed by the enum's numeric value, so their order follows the enum, not the
    // menu. Values outside 0..Batterie read "Instrument".
    return i >= 0 && i <= (int) T::Batterie ? noms[i] : "Instrument";
}

juce::String texteNombre (double x)
{
    // Example: 2.04 becomes 2.0 and reads "2"; 2.26 becomes 2.3 and reads "2,3".
    const double y = std::round (10.0 * x) / 10.0;
    if (std::abs (y - std::round (y)) < 0.05)
        return fixe (std::round (y), 0);
    return fixe (y, 1).replaceCharacter ('.', ',');
}

juce::String texteGainSigne (double x)
{
    // The sign is written separately and the magnitude formatted, so negatives use the Unicode
    // minus.
    return (x < 0.0 ? utf8 ("−") : juce::String ("+")) + texteNombre (std::abs (x)) + " dB";
}

juce::String texteFrequenceCourt (double x)
{
    // Example: 3500 reads "3,5 kHz" and 10000 reads "10 kHz"; below 1000 the value is rounded to
    // whole Hz.
    if (x >= 1000.0)
        return texteNombre (x / 1000.0) + " kHz";
    return fixe (std::round (x), 0) + " Hz";
}
} // namespace morvell::autoreglage
