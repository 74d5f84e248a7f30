#pragma once
// Editor tests without a desktop: mouse events, snapshots, pixels, the palette in force.

#include "editor/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace essai
{
inline juce::MouseEvent souris (juce::Component& c, juce::Point<float> position, int clics = 1,
                                juce::ModifierKeys touches = juce::ModifierKeys::leftButtonModifier)
{
    const auto maintenant = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, touches, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, maintenant, position, maintenant, clics, false);
}

// Press and release, each at its own point.
inline void cliquer (juce::Component& c, juce::Point<float> appui, juce::Point<float> relache)
{
    c.mouseDown (souris (c, appui));
    c.mouseUp (souris (c, relache));
}

inline void cliquer (juce::Component& c, juce::Point<float> point)
{
    cliquer (c, point, point);
}

inline juce::Image cliche (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline std::string hex (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Each channel within a tolerance (blending rounds differently from one renderer to another).
inline bool proche (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
           && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

// Some pixel of the box differs from the given background: text or another mark was drawn there.
inline bool encre (const juce::Image& image, juce::Rectangle<int> boite, juce::Colour fond, int tolerance = 24)
{
    boite = boite.getIntersection (image.getBounds());
    for (int y = boite.getY(); y < boite.getBottom(); ++y)
        for (int x = boite.getX(); x < boite.getRight(); ++x)
            if (! proche (image.getPixelAt (x, y), fond, tolerance))
                return true;
    return false;
}

// An opaque colour composited over an opaque background.
inline juce::Colour sur (juce::Colour fond, juce::Colour dessus)
{
    return fond.overlaidWith (dessus);
}

// The palette in force for one test, put back afterwards.
class PaletteEssai
{
public:
    explicit PaletteEssai (const vexalune::Palette& p) : avant (vexalune::palette) { vexalune::palette = &p; }
    ~PaletteEssai() { vexalune::palette = avant; }

private:
    const vexalune::Palette* avant;
};

// The system's dark mode as the tests choose it.
class ThemeEssai
{
public:
    explicit ThemeEssai (bool sombre) : avant (vexalune::lectureSombre)
    {
        etat() = sombre;
        vexalune::lectureSombre = [] { return etat(); };
    }
    ~ThemeEssai() { vexalune::lectureSombre = avant; }

    void regler (bool sombre) { etat() = sombre; }

private:
    static bool& etat()
    {
        static bool valeur = false;
        return valeur;
    }
    bool (*avant)();
};

struct Themes
{
    const char* nom;
    const vexalune::Palette* palette;
};

inline const Themes themes[] = { { "sombre", &vexalune::paletteSombre }, { "clair", &vexalune::paletteClaire } };
// Records the gestures and value changes that a processor reports to its host, by parameter ID.
struct EcouteHote : juce::AudioProcessorListener
{
    explicit EcouteHote (juce::AudioProcessor& p) : processeur (p) { processeur.addListener (this); }
    ~EcouteHote() override { processeur.removeListener (this); }

    static juce::String id (juce::AudioProcessor* p, int index)
    {
        auto* avecId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index]);
        return avecId != nullptr ? avecId->getParameterID() : juce::String();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        changements.push_back (id (p, index));
        suite.push_back ("=" + id (p, index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        gestes.push_back ("+" + id (p, index));
        suite.push_back ("+" + id (p, index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        gestes.push_back ("-" + id (p, index));
        suite.push_back ("-" + id (p, index));
    }

    // Gestures begun and not ended, by parameter ID (0 everywhere when every gesture closed).
    std::map<juce::String, int> gestesOuverts() const
    {
        std::map<juce::String, int> ouverts;
        for (const auto& g : gestes)
            ouverts[g.substring (1)] += g.startsWith ("+") ? 1 : -1;
        return ouverts;
    }

    juce::AudioProcessor& processeur;
    std::vector<juce::String> changements, gestes;
    // Everything in order: "+id" begin, "=id" value, "-id" end.
    std::vector<juce::String> suite;
};

// Records the areas a component asks to repaint, its children's included, in its own coordinates: JUCE
// hands every repaint to the cached image of the component, when it has one. The component owns it.
class EspionRepeints : public juce::CachedComponentImage
{
public:
    // Also makes the component visible: a hidden one passes no repaint on.
    static EspionRepeints& installer (juce::Component& c)
    {
        auto* espion = new EspionRepeints (c);
        c.setCachedComponentImage (espion);
        c.setVisible (true);
        return *espion;
    }

    void paint (juce::Graphics& g) override { composant.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        zones.add (composant.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& zone) override
    {
        zones.add (zone.getIntersection (composant.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> zones;

private:
    explicit EspionRepeints (juce::Component& c) : composant (c) {}
    juce::Component& composant;
};
} // namespace essai
