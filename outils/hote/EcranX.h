#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The tool's own dealings with the X display, on a connection apart from JUCE's and the plug-in's:
// what the server shows, and the pointer as a user moves it.
namespace hote
{
namespace x11
{
// The process's first Xlib call, once DISPLAY is set: thread support (two copies of JUCE, the tool's and
// the plug-in's, each hold a connection); an error handler that records errors instead of ending the
// process (Xlib's default), as a desktop host's toolkit does; and the window-manager atoms of the ICCCM,
// which every desktop's window manager creates and which JUCE uses without checking that they exist
// (BadAtom on a bare server).
void preparer();

int nombreErreurs();
// Texts of the errors recorded since the last call.
juce::StringArray prendreErreurs();
} // namespace x11

class ConnexionX
{
public:
    // Opens the display named by DISPLAY.
    ConnexionX();
    ~ConnexionX();

    bool ouverte() const { return affichage != nullptr; }

    struct Geometrie
    {
        juce::Rectangle<int> zone; // position on the screen, size
        bool visible = false;      // mapped, and its ancestors too
    };
    bool geometrie (unsigned long fenetre, Geometrie& g) const;
    std::vector<unsigned long> enfants (unsigned long fenetre) const;

    // The screen's pixels over the window, as shown: the windows of other clients inside it included.
    juce::Image capturer (unsigned long fenetre) const;

    // The pointer, through the XTEST extension, at a point of the window (its own coordinates).
    bool deplacerSouris (unsigned long fenetre, juce::Point<int> point);
    // The left button, wherever the pointer is.
    bool bouton (bool enfonce);

private:
    void* affichage = nullptr;
};
} // namespace hote
