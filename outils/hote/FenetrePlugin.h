#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in's editor in a top-level window of its own, as a host shows it: JUCE's VST3 hosting asks
// the plug-in for its view (IPlugView) and embeds it, a window of the plug-in's own, in an XEmbed
// window inside the host's window.
namespace hote
{
class FenetrePlugin
{
public:
    // Message thread. Shows the window at this point of the screen; without an editor nothing is shown.
    FenetrePlugin (juce::AudioPluginInstance& instance, juce::Point<int> position);
    // The view goes first, while the window that holds it still exists; then the window.
    ~FenetrePlugin();

    bool aUnEditeur() const { return editeur != nullptr; }
    // The host's top-level X window, and the XEmbed window the plug-in's view lives in (0 when none).
    unsigned long fenetreX() const;
    unsigned long hoteX() const;
    juce::Rectangle<int> zoneEditeur() const;

    // What a user dragging the window's corner asks for.
    void redimensionner (int largeur, int hauteur);

private:
    class Fenetre;

    std::unique_ptr<juce::AudioProcessorEditor> editeur;
    std::unique_ptr<Fenetre> fenetre;
};
} // namespace hote
