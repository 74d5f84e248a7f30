// vexalune_hote: a headless VST3 host for checking the built bundle end to end.
#include "EcranX.h"
#include "Environnement.h"
#include "LigneCommande.h"
#include "ServeurXvfb.h"
#include "Session.h"
#include "Sortie.h"
#include "ThemeSysteme.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.isEmpty() || arguments.contains ("--aide") || arguments.contains ("-h")
        || arguments.contains ("--help"))
    {
        std::cout << hote::texteAide().toStdString();
        return arguments.isEmpty() ? 1 : 0;
    }

    hote::Configuration configuration;
    juce::String erreur;
    if (! hote::analyserLigne (arguments, configuration, erreur))
    {
        hote::ecrireErreur (erreur + " (voir --aide)");
        return 1;
    }

    // The display and the theme exist before anything of JUCE, the tool's or the plug-in's, looks at them;
    // the display outlives both.
    // A run without a window needs no display; with DISPLAY unset JUCE would open ":0.0", perhaps another
    // process's virtual display, whose end would end this run.
    if (! configuration.ouvreFenetre() && ! configuration.xvfb)
        hote::definirVariable ("DISPLAY", "none");
    hote::ServeurXvfb xvfb;
    hote::ThemeSysteme theme;
    if ((configuration.xvfb && ! xvfb.demarrer (erreur)) || ! theme.imposer (configuration.theme, erreur))
    {
        hote::ecrireErreur (erreur);
        return 2;
    }
    if (configuration.ouvreFenetre())
        hote::x11::preparer();

    // This thread becomes JUCE's message thread, as a host's main thread is.
    juce::ScopedJuceInitialiser_GUI juce;
    hote::Session session (configuration);
    return session.executer();
}
