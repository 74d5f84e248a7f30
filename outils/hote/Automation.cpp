// What a run plays besides the signal: parameters swept at every block as a host plays automation, and
// the windowed output levels printed at the end.
#include "Session.h"
#include "Sortie.h"
#include "Traitement.h"

#include <cmath>

namespace hote
{
// For each sweep, the parameter is looked up by name; the first unknown name prints its error and
// returns false, and the automations already pushed stay in place.
bool Session::preparerAutomation (Traitement& traitement)
{
    for (const auto& b : config.balayages)
    {
        juce::String erreur;
        auto* p = trouverParametre (b.nom, erreur);
        if (p == nullptr)
        {
            ecrireErreur (erreur);
            return false;
        }
        Traitement::Automation a;
        a.parametre = p;
        // getValueForText turns the sweep's texts into the normalised values the parameter reads,
        // so bas and haut are on the 0 to 1 scale.
        a.bas = p->getValueForText (b.bas);
        a.haut = p->getValueForText (b.haut);
        // This is the phase step per sample: at 48000 Hz a 1 Hz sweep advances 2π/48000, about
        // 1.309e-4 radians, each sample.
        a.radiansParEchantillon = 2.0 * juce::MathConstants<double>::pi * b.frequence / frequence;
        traitement.automations.push_back (a);
        ecrire ("balayage: parametre " + juce::String (p->getParameterIndex()) + " "
                + entreGuillemets (p->getName (128)) + " de " + entreGuillemets (p->getText (a.bas, 128)) + " a "
                + entreGuillemets (p->getText (a.haut, 128)) + " | " + juce::String (b.frequence) + " Hz");
    }
    // The window readout is prepared only for a positive length, which is at least one sample: 50
    // ms at 48000 Hz gives 2400. The start is fenetreDebut seconds in samples.
    if (config.fenetreMs > 0.0)
        traitement.fenetres.preparer (juce::jmax (1, (int) std::lround (config.fenetreMs * 0.001 * frequence)),
                                      (juce::int64) std::llround (config.fenetreDebut * frequence));
    return true;
}

void Session::afficherFenetres (const Traitement& traitement)
{
    if (traitement.fenetres.actives())
        ecrire ("fenetres sortie: " + traitement.fenetres.texte());
}
} // namespace hote
