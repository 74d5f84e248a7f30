// The editor in a real window: while an audio thread plays at real-time pace, the window opens, lives
// for the given time with the timed events applied (the pointer, clicks, screen grabs, a resize), then
// closes with the audio still running; as many times as asked.
#include "EcranX.h"
#include "FenetrePlugin.h"
#include "FilAudio.h"
#include "Memoire.h"
#include "Messages.h"
#include "Ressources.h"
#include "Session.h"
#include "Sortie.h"

#include <algorithm>

namespace hote
{
namespace
{
// Where the window opens on the screen.
const juce::Point<int> positionFenetre { 40, 30 };

juce::String texteTaille (juce::Rectangle<int> r)
{
    return juce::String (r.getWidth()) + "x" + juce::String (r.getHeight());
}

// The plug-in's own window: the one it put into the host's XEmbed window.
bool vueDuPlugin (const ConnexionX& x, const FenetrePlugin& f, ConnexionX::Geometrie& g)
{
    const auto enfants = x.enfants (f.hoteX());
    return ! enfants.empty() && x.geometrie (enfants.front(), g);
}

juce::String texteVue (const ConnexionX& x, const FenetrePlugin& f)
{
    ConnexionX::Geometrie g;
    if (! vueDuPlugin (x, f, g))
        return "aucune";
    return texteTaille (g.zone) + (g.visible ? "" : " cachee");
}

// Runs the message loop until the plug-in's view is on the screen, or the deadline passes.
bool attendreVue (const ConnexionX& x, const FenetrePlugin& f, double delaiMs)
{
    const double limite = maintenantMs() + delaiMs;
    ConnexionX::Geometrie g;
    while (! (vueDuPlugin (x, f, g) && g.visible))
    {
        if (maintenantMs() > limite)
            return false;
        tournerMessages (5);
    }
    return true;
}

bool sauverPng (const juce::Image& image, const juce::File& fichier)
{
    fichier.deleteFile();
    fichier.getParentDirectory().createDirectory();
    juce::FileOutputStream flux (fichier);
    juce::PNGImageFormat png;
    return flux.openedOk() && png.writeImageToStream (image, flux);
}

juce::String textePoint (const Echeance& e)
{
    return juce::String (e.x) + "," + juce::String (e.y);
}

// The left button down or up, then the view gets time to take the event.
bool bouton (ConnexionX& x, bool enfonce, int pauseMs)
{
    const bool reussi = x.bouton (enfonce);
    tournerMessages (pauseMs);
    return reussi;
}

// The pointer and the left button as a user moves them; the view sees the pointer arrive before a press.
bool gesteSouris (const Echeance& e, unsigned long fenetre, ConnexionX& x)
{
    if (! x.deplacerSouris (fenetre, { e.x, e.y }))
        return false;
    switch (e.genre)
    {
        case Echeance::Genre::clic: tournerMessages (40); return bouton (x, true, 40) && bouton (x, false, 0);
        case Echeance::Genre::doubleClic:
            // Well within a double-click's time and distance.
            tournerMessages (40);
            return bouton (x, true, 30) && bouton (x, false, 60) && bouton (x, true, 30) && bouton (x, false, 0);
        case Echeance::Genre::glisser:
        {
            tournerMessages (40);
            bool reussi = bouton (x, true, 40);
            constexpr int pas = 10;
            for (int k = 1; k <= pas && reussi; ++k)
            {
                const juce::Point<int> p { e.x + (e.x2 - e.x) * k / pas, e.y + (e.y2 - e.y) * k / pas };
                reussi = x.deplacerSouris (fenetre, p);
                tournerMessages (20);
            }
            tournerMessages (20);
            return bouton (x, false, 0) && reussi;
        }
        case Echeance::Genre::souris:
        case Echeance::Genre::capture:
        case Echeance::Genre::taille:
        case Echeance::Genre::piste:
        case Echeance::Genre::arret:
        case Echeance::Genre::lecture:
        case Echeance::Genre::regler: break;
    }
    return true;
}
} // namespace

bool Session::ouvrirFenetre (double secondes)
{
    ConnexionX x;
    if (! x.ouverte())
    {
        ecrireErreur ("aucun affichage X (DISPLAY=\"" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})
                      + "\") : --xvfb en demarre un");
        return false;
    }
    if (! instance->hasEditor())
    {
        ecrireErreur ("le plug-in n'a pas d'editeur");
        return false;
    }
    if (! preparerDeNouveau (false))
        return false;

    auto echeances = config.echeances;
    std::stable_sort (echeances.begin(), echeances.end(),
                      [] (const Echeance& a, const Echeance& b) { return a.instant < b.instant; });

    Traitement traitement (*instance, tete, source.audio, config.blocMax, true);
    TaillesBlocs tailles (config.blocMin, config.blocMax, config.graine);
    const double debut = maintenantMs();
    ecoute->definirOrigine (debut);
    ecoute->noter ("fenetre: debut | " + juce::String (config.ouvertures) + " x " + juce::String (secondes) + " s");
    FilAudio fil (traitement, tailles, frequence, -1, debut);
    fil.startThread (juce::Thread::Priority::high);

    bool reussi = true;
    for (int k = 1; k <= config.ouvertures && reussi; ++k)
        reussi = ouverture (k, secondes, echeances, x, fil);

    fil.stopThread (2000);
    traitement.arreter();
    laisserPasserMessages();
    afficherEvenements();

    const double duree = (maintenantMs() - debut) / 1000.0;
    ecrire ("fenetre: " + juce::String ((double) traitement.echantillonsTraites() / frequence, 3) + " s de signal en "
            + juce::String (duree, 3) + " s | " + juce::String (fil.blocs.load()) + " blocs | "
            + juce::String (fil.retards.load()) + " en retard | erreurs X " + juce::String (x11::nombreErreurs()));
    ecrire ("niveau entree: " + traitement.entree.texte());
    ecrire ("niveau sortie: " + traitement.sortie.texte());
    ecoute->definirOrigine (debutOutil);
    return reussi;
}

bool Session::ouverture (int numero, double secondes, const std::vector<Echeance>& echeances, ConnexionX& x,
                         const FilAudio& fil)
{
    const auto nom = "fenetre " + juce::String (numero);
    const double debut = maintenantMs();
    ecoute->definirOrigine (debut);
    auto f = std::make_unique<FenetrePlugin> (*instance, positionFenetre);
    if (! f->aUnEditeur() || ! attendreVue (x, *f, 10000.0))
    {
        afficherEvenements();
        ecrireErreur (nom + " : la vue du plug-in n'est pas apparue");
        return false;
    }
    // The window's time and its events count from the moment the view is on the screen.
    const double visible = maintenantMs();
    ecoute->noter (nom + ": ouverte en " + juce::String ((int) (visible - debut)) + " ms | vue " + texteVue (x, *f)
                   + " | editeur " + texteTaille (f->zoneEditeur()));

    bool reussi = true;
    size_t prochaine = 0;
    const auto processeurAvant = lireTempsProcesseur();
    for (bool fin = false; ! fin;)
    {
        tournerMessages (5);
        // An event due within the window is applied even when an earlier one ran past its end.
        const double ecoule = (maintenantMs() - visible) / 1000.0;
        fin = ecoule >= secondes;
        const double limite = fin ? secondes : ecoule;
        for (; prochaine < echeances.size() && echeances[prochaine].instant <= limite; ++prochaine)
            reussi = evenementFenetre (echeances[prochaine], *f, x) && reussi;
        afficherEvenements();
    }
    // What the open window cost, the audio and the display server included, over its time on the screen.
    ecoute->noter (nom + ": processeur "
                   + texteTempsProcesseur (processeurAvant, lireTempsProcesseur(), maintenantMs() - visible));
    for (; prochaine < echeances.size(); ++prochaine)
        ecoute->noter ("note: evenement a " + juce::String (echeances[prochaine].instant)
                       + " s apres la fermeture, ignore");

    // Closed while the audio runs, as a user closes it during playback.
    const int blocsAvant = fil.blocs.load();
    const double fermeture = maintenantMs();
    f.reset();
    laisserPasserMessages();
    const int dureeFermeture = (int) (maintenantMs() - fermeture);
    tournerMessages (100);
    ecoute->noter (nom + ": fermee en " + juce::String (dureeFermeture) + " ms | audio "
                   + juce::String (fil.blocs.load() - blocsAvant) + " blocs pendant la fermeture | memoire "
                   + juce::String (memoireResidenteKo()) + " Ko");
    afficherEvenements();
    return reussi;
}

bool Session::evenementFenetre (const Echeance& e, FenetrePlugin& f, ConnexionX& x)
{
    switch (e.genre)
    {
        case Echeance::Genre::souris:
        case Echeance::Genre::clic:
        case Echeance::Genre::doubleClic:
        case Echeance::Genre::glisser:
        {
            const auto nomGeste = e.genre == Echeance::Genre::clic         ? "clic "
                                  : e.genre == Echeance::Genre::doubleClic ? "double-clic "
                                  : e.genre == Echeance::Genre::glisser    ? "glisser "
                                                                           : "souris ";
            ecoute->noter (nomGeste + textePoint (e)
                           + (e.genre == Echeance::Genre::glisser
                                  ? " -> " + juce::String (e.x2) + "," + juce::String (e.y2)
                                  : juce::String()));
            const bool reussi = gesteSouris (e, f.fenetreX(), x);
            if (! reussi)
                ecrireErreur ("pointeur impossible a deplacer (extension XTEST absente ?)");
            return reussi;
        }
        case Echeance::Genre::capture:
        {
            const auto image = x.capturer (f.fenetreX());
            const auto fichier = juce::File::getCurrentWorkingDirectory().getChildFile (e.nom);
            if (! image.isValid() || ! sauverPng (image, fichier))
            {
                ecrireErreur ("capture impossible : " + fichier.getFullPathName());
                return false;
            }
            ecoute->noter ("capture " + entreGuillemets (e.nom) + " " + texteTaille (image.getBounds()));
            return true;
        }
        case Echeance::Genre::taille:
            f.redimensionner (e.x, e.y);
            laisserPasserMessages();
            tournerMessages (100);
            ecoute->noter ("taille " + juce::String (e.x) + "x" + juce::String (e.y) + " demandee | editeur "
                           + texteTaille (f.zoneEditeur()) + " | vue " + texteVue (x, f));
            return true;
        case Echeance::Genre::piste:
        case Echeance::Genre::arret:
        case Echeance::Genre::lecture:
        case Echeance::Genre::regler: break;
    }
    return appliquerEcheance (e);
}

void Session::afficherEvenements()
{
    for (const auto& e : x11::prendreErreurs())
        ecoute->noter ("x11: " + e);
    ecoute->afficher();
}
} // namespace hote
