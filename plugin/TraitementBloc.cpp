// The audio callback and the hand-offs it writes. Audio thread only: no allocation, no waiting.
#include "plugin/VexaluneProcessor.h"

#include <cmath>
#include <limits>

void VexaluneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals sansDenormaux;

    const int n = buffer.getNumSamples();
    const int canaux = canauxPrincipaux();
    const int canauxTraites = juce::jmin (canaux, buffer.getNumChannels());

    for (int c = canaux; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);

    capturer (buffer, n);

    bool aPosition = false, enLecture = false;
    if (auto* tete = getPlayHead())
    {
        if (const auto position = tete->getPosition())
        {
            aPosition = true;
            enLecture = position->getIsPlaying() || position->getIsRecording();
        }
    }

    const auto reglages = lireReglagesEQ();
    phaseLineaire.choisirHorsTempsReel (isNonRealtime());
    phaseLineaire.poster (reglages);

    const int mode = brutPhase->load() > 0.5f ? 1 : 0;

    if (canauxTraites < 1)
        return;

    if (mode == modeCourant || modeCourant < 0 || n > tamponFondu.getNumSamples())
    {
        traiterMoteur (mode, buffer, canauxTraites, n, reglages);
    }
    else
    {
        for (int c = 0; c < canauxTraites; ++c)
            tamponFondu.copyFrom (c, 0, buffer, c, 0, n);

        if (mode == 0)
            egaliseur.reinitialiser();
        else
            phaseLineaire.reinitialiser();

        traiterMoteur (modeCourant, buffer, canauxTraites, n, reglages);
        traiterMoteur (mode, tamponFondu, canauxTraites, n, reglages);

        // Old engine faded out (1 .. 1/n), new one faded in (0 .. (n-1)/n).
        const float pas = n > 0 ? 1.0f / (float) n : 0.0f;
        for (int c = 0; c < canauxTraites; ++c)
        {
            auto* sortie = buffer.getWritePointer (c);
            const auto* nouveau = tamponFondu.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                const float entrant = pas * (float) i;
                sortie[i] = sortie[i] * (1.0f - entrant) + nouveau[i] * entrant;
            }
        }
    }
    modeCourant = mode;

    const auto& moteur = mode == 0 ? egaliseur : phaseLineaire.egaliseurDynamique;
    for (int b = 0; b < 3; ++b)
    {
        const bool dynamique = valeursBrutes[(size_t) vexalune::brut::clocheDyn[b]]->load() > 0.0f;
        gainsDynamiques[(size_t) b].store (dynamique ? (float) moteur.gainDynamique (b) : 0.0f,
                                           std::memory_order_relaxed);
    }

    // The compressor itself takes a volume that is not a number as 0 dB. In linear phase the volume ramps
    // after the convolution with its own law: the compressor follows it as applied.
    compresseur.traiter (buffer.getArrayOfWritePointers(), canauxTraites, n, lireReglagesComp(),
                         juce::jlimit (-48.0f, 12.0f, reglages.volume),
                         mode == 1 ? &phaseLineaire.volumeApplique() : nullptr);

    appliquerPan (buffer, canauxTraites, n);

    if (n > 0)
    {
        if (! aPosition || enLecture)
            ecrireAnneau (buffer, canauxTraites, n);
        ecrireSpectre (buffer, canauxTraites, n);
    }
}

void VexaluneProcessor::traiterMoteur (int m, juce::AudioBuffer<float>& tampon, int canaux, int n,
                                       const vexalune::ReglagesEQ& reglages)
{
    if (m == 0)
    {
        float* pointeurs[2] = { tampon.getWritePointer (0), canaux > 1 ? tampon.getWritePointer (1) : nullptr };
        egaliseur.traiter (pointeurs, canaux, n, reglages);
    }
    else
    {
        phaseLineaire.traiter (tampon, canaux, n);
    }
}

void VexaluneProcessor::capturer (const juce::AudioBuffer<float>& tampon, int n)
{
    if (! autoReglage.enCapture.load (std::memory_order_acquire))
        return;

    auto& capture = autoReglage.capture;
    const int deja = autoReglage.captures.load (std::memory_order_relaxed);
    const int place = capture.getNumSamples() - deja;
    const int canauxTampon = tampon.getNumChannels();
    if (n < 1 || place < 1 || canauxTampon < 1)
        return;

    float crete = 0.0f;
    for (int c = 0; c < canauxTampon; ++c)
        crete = juce::jmax (crete, tampon.getMagnitude (c, 0, n));
    if (crete < 0.001f)
        return;

    const int k = juce::jmin (place, n);
    for (int c = 0; c < capture.getNumChannels(); ++c)
        capture.copyFrom (c, deja, tampon, juce::jmin (c, canauxTampon - 1), 0, k);

    // Samples first, then the count: every counted sample is complete for the reader.
    autoReglage.captures.store (deja + k, std::memory_order_release);
    if (deja + k >= capture.getNumSamples())
        autoReglage.enCapture.store (false, std::memory_order_release);
}

void VexaluneProcessor::appliquerPan (juce::AudioBuffer<float>& tampon, int canaux, int n)
{
    const float brut = brutPan->load();
    const float p = std::isnan (brut) ? 0.0f : juce::jlimit (-100.0f, 100.0f, brut);
    // A target within rounding of the current one keeps the ramp in progress.
    const float cible = lissagePan.getTargetValue();
    const float ecart = std::abs (p - cible);
    if (! (ecart <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (p), std::abs (cible))
           || ecart < std::numeric_limits<float>::min()))
        lissagePan.setTargetValue (p);

    if (canaux == 2 && (lissagePan.isSmoothing() || std::abs (lissagePan.getTargetValue()) > 0.01f))
    {
        auto* gauche = tampon.getWritePointer (0);
        auto* droite = tampon.getWritePointer (1);
        auto angle = [] (float v) { return (1.0f + v / 100.0f) * juce::MathConstants<float>::pi * 0.25f; };
        if (lissagePan.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                const float t = angle (lissagePan.getNextValue());
                gauche[i] *= juce::jmin (1.0f, juce::MathConstants<float>::sqrt2 * std::cos (t));
                droite[i] *= juce::jmin (1.0f, juce::MathConstants<float>::sqrt2 * std::sin (t));
            }
        }
        else
        {
            // Settled: the same two gains for the whole block.
            const float t = angle (lissagePan.getTargetValue());
            const float gainG = juce::jmin (1.0f, juce::MathConstants<float>::sqrt2 * std::cos (t));
            const float gainD = juce::jmin (1.0f, juce::MathConstants<float>::sqrt2 * std::sin (t));
            for (int i = 0; i < n; ++i)
            {
                gauche[i] *= gainG;
                droite[i] *= gainD;
            }
        }
    }
    else
    {
        lissagePan.skip (n);
    }
}

void VexaluneProcessor::ecrireAnneau (const juce::AudioBuffer<float>& tampon, int canaux, int n)
{
    const auto* gauche = tampon.getReadPointer (0);
    const auto* droite = tampon.getReadPointer (canaux > 1 ? 1 : 0);
    const auto ecriture = anneauMesure.fifo.write (n);
    auto copier = [&] (int debut, int taille, int decalage)
    {
        if (taille > 0)
        {
            std::copy (gauche + decalage, gauche + decalage + taille, anneauMesure.gauche.begin() + debut);
            std::copy (droite + decalage, droite + decalage + taille, anneauMesure.droite.begin() + debut);
        }
    };
    copier (ecriture.startIndex1, ecriture.blockSize1, 0);
    copier (ecriture.startIndex2, ecriture.blockSize2, ecriture.blockSize1);
}

void VexaluneProcessor::ecrireSpectre (const juce::AudioBuffer<float>& tampon, int canaux, int n)
{
    const auto* gauche = tampon.getReadPointer (0);
    const auto* droite = tampon.getReadPointer (canaux > 1 ? 1 : 0);
    // Whole runs up to the end of the ring, then from its start: no wrap test per sample.
    const auto compte = compteSpectre.load (std::memory_order_relaxed);
    int idx = (int) (compte & 8191), i = 0;
    while (i < n)
    {
        const int course = juce::jmin (n - i, 8192 - idx);
        auto* case0 = fifoSpectre.data() + idx;
        for (int k = 0; k < course; ++k)
            case0[k].store (0.5f * (droite[i + k] + gauche[i + k]), std::memory_order_relaxed);
        i += course;
        idx = (idx + course) & 8191;
    }
    compteSpectre.store (compte + n, std::memory_order_release);
}
