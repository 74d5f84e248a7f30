#pragma once

#include "Configuration.h"

// The desktop theme that this process reports to the plug-in, fixed before any window exists: a private
// GSettings key file holds "gtk-theme", which JUCE reads through gsettings when no XSETTINGS daemon
// runs (on a virtual display none does; on a desktop that runs one, the desktop's theme wins).
namespace hote
{
class ThemeSysteme
{
public:
    ThemeSysteme() = default;
    // Removes the key file's folder.
    ~ThemeSysteme();

    // Nothing to do for Theme::systeme.
    bool imposer (Theme theme, juce::String& erreur);

private:
    juce::File dossier;

    JUCE_DECLARE_NON_COPYABLE (ThemeSysteme)
};
} // namespace hote
