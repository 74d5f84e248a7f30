#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <vector>

// What the host is told by the plug-in (parameter changes, gestures, latency), kept as it happens and
// printed by the message thread with its time: seconds since the origin (the tool's start, or the
// start of the current real-time run).
namespace hote
{
class Ecoute : public juce::AudioProcessorListener
{
public:
    explicit Ecoute (juce::AudioPluginInstance& instance);
    ~Ecoute() override;

    // Any thread: never prints and never calls into the plug-in.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float valeur) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    // Something the tool itself did to the plug-in, reported among the events.
    void noter (const juce::String& texte);
    void definirOrigine (double millisecondes);

    // Message thread: prints what came since the last call.
    void afficher();

private:
    enum class Genre
    {
        parametre,
        gesteDebut,
        gesteFin,
        latence,
        note
    };
    struct Evenement
    {
        double instant;
        Genre genre;
        int index;
        float valeur;
        juce::String texte;
    };

    void garder (Evenement e);

    juce::AudioPluginInstance& instance;
    std::mutex verrou;
    std::vector<Evenement> enAttente;
    double origine;
};
} // namespace hote
