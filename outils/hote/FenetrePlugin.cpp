/*
 * Shows the plug-in's editor in a resizable desktop window with a native title bar, whose close
 * button does nothing. The window shows the editor without owning it. The destructor detaches the
 * editor, deletes it, then deletes the window. Accessors give the window's native handle and, on
 * Linux, the host window ID of an XEmbed component among the editor's direct children, or 0 when
 * either is absent.
 */
#include "FenetrePlugin.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace hote
{
class FenetrePlugin::Fenetre : public juce::DocumentWindow
{
public:
    explicit Fenetre (const juce::String& nom)
        : juce::DocumentWindow (nom, juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
    }

    // The run decides when the window closes.
    void closeButtonPressed() override {}
};

FenetrePlugin::FenetrePlugin (juce::AudioPluginInstance& instance, juce::Point<int> position)
    : editeur (instance.createEditorIfNeeded())
{
    // With no editor, no window is made: fenetre stays null and each accessor returns its empty
    // value.
    if (editeur == nullptr)
        return;
    fenetre = std::make_unique<Fenetre> (instance.getName());
    fenetre->setContentNonOwned (editeur.get(), true);
    fenetre->setTopLeftPosition (position);
    fenetre->setVisible (true);
}

FenetrePlugin::~FenetrePlugin()
{
    // Detaching first keeps the window from referring to the editor once the editor is deleted.
    if (fenetre != nullptr)
        fenetre->clearContentComponent();
    editeur.reset();
    fenetre.reset();
}

unsigned long FenetrePlugin::fenetreX() const
{
    auto* pair = fenetre != nullptr ? fenetre->getPeer() : nullptr;
    return pair != nullptr ? (unsigned long) (juce::pointer_sized_uint) pair->getNativeHandle() : 0;
}

unsigned long FenetrePlugin::hoteX() const
{
#if JUCE_LINUX
    if (editeur != nullptr)
        for (auto* enfant : editeur->getChildren())
            if (auto* xembed = dynamic_cast<juce::XEmbedComponent*> (enfant))
                return xembed->getHostWindowID();
#endif
    return 0;
}

juce::Rectangle<int> FenetrePlugin::zoneEditeur() const
{
    return editeur != nullptr ? editeur->getBounds() : juce::Rectangle<int>();
}

void FenetrePlugin::redimensionner (int largeur, int hauteur)
{
    if (fenetre != nullptr)
        fenetre->setSize (largeur, hauteur);
}
} // namespace hote
