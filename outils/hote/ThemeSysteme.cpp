#include "ThemeSysteme.h"

#include <cstdlib>

namespace hote
{
ThemeSysteme::~ThemeSysteme()
{
    if (dossier != juce::File())
        dossier.deleteRecursively();
}

bool ThemeSysteme::imposer (Theme theme, juce::String& erreur)
{
    if (theme == Theme::systeme)
        return true;
    dossier = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("vexalune_hote_theme", {}, false);
    const auto fichier = dossier.getChildFile ("glib-2.0/settings/keyfile");
    const juce::String nom = theme == Theme::sombre ? "Adwaita-dark" : "Adwaita";
    if (! fichier.getParentDirectory().createDirectory()
        || ! fichier.replaceWithText ("[org/gnome/desktop/interface]\ngtk-theme='" + nom + "'\n"))
    {
        erreur = "impossible d'ecrire " + fichier.getFullPathName();
        return false;
    }
    ::setenv ("GSETTINGS_BACKEND", "keyfile", 1);
    ::setenv ("XDG_CONFIG_HOME", dossier.getFullPathName().toRawUTF8(), 1);
    return true;
}
} // namespace hote
