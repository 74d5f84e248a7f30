#include "ThemeSysteme.h"

#include "Environnement.h"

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
    definirVariable ("GSETTINGS_BACKEND", "keyfile");
    definirVariable ("XDG_CONFIG_HOME", dossier.getFullPathName());
    return true;
}
} // namespace hote
