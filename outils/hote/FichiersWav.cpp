/*
 * Moves whole WAV files into and out of float buffers. lireWav reads every sample and the file's
 * sample rate. ecrireWav replaces any existing file with a 32-bit WAV. Both return false and put a
 * readable message in `erreur` on failure.
 */
#include "FichiersWav.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace hote
{
bool lireWav (const juce::File& fichier, juce::AudioBuffer<float>& audio, double& frequence, juce::String& erreur)
{
    auto flux = fichier.createInputStream();
    if (flux == nullptr)
    {
        erreur = "fichier introuvable : " + fichier.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    // The `true` argument makes the reader own and delete the stream, hence the release.
    std::unique_ptr<juce::AudioFormatReader> lecteur (wav.createReaderFor (flux.release(), true));
    if (lecteur == nullptr)
    {
        erreur = "fichier WAV illisible : " + fichier.getFullPathName();
        return false;
    }
    const auto longueur = lecteur->lengthInSamples;
    // The buffer's length is an int, so a file longer than that can hold is refused rather than
    // cut short.
    if (longueur <= 0 || longueur > std::numeric_limits<int>::max() || lecteur->numChannels < 1)
    {
        erreur = "fichier WAV vide ou trop long : " + fichier.getFullPathName();
        return false;
    }
    audio.setSize ((int) lecteur->numChannels, (int) longueur);
    lecteur->read (&audio, 0, (int) longueur, 0, true, true);
    frequence = lecteur->sampleRate;
    return true;
}

bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& audio, double frequence,
                juce::String& erreur)
{
    // The old file is deleted first because JUCE's file output stream appends to a file that
    // already exists.
    fichier.getParentDirectory().createDirectory();
    fichier.deleteFile();
    auto flux = fichier.createOutputStream();
    if (flux == nullptr)
    {
        erreur = "impossible d'ecrire " + fichier.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        wav.createWriterFor (flux.get(), frequence, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (ecrivain == nullptr)
    {
        erreur = "format WAV refuse pour " + fichier.getFullPathName();
        return false;
    }
    // Once the writer exists, it owns the stream. The stream is released only then, so a failed
    // createWriterFor leaves it to the unique_ptr to free.
    flux.release();
    if (! ecrivain->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        erreur = "ecriture incomplete de " + fichier.getFullPathName();
        return false;
    }
    return true;
}
} // namespace hote
