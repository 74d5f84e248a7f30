#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the command line asks for: settings that hold for the whole command, and actions run in order.
namespace hote
{
enum class Transport
{
    lecture,
    arret,
    aucun
};

// One step of the command.
struct Action
{
    enum class Genre
    {
        identite,
        bus,
        parametres,
        latence,
        regler,
        reglerNormalise,
        piste,
        sauver,
        charger,
        sauverComposant,
        chargerComposant,
        generer,
        rendre,
        jouer,
        fenetre,
        comparer
    };
    Genre genre;
    juce::String premier, second;
    double secondes = 0.0;

    // Whether the step talks to the plug-in (the others only handle files).
    bool veutPlugin() const { return genre != Genre::generer && genre != Genre::comparer; }
};

// Something that happens part-way through every real-time run, at a time from its start (for a window,
// from each opening). Those from souris on need the window.
struct Echeance
{
    enum class Genre
    {
        piste,
        arret,
        lecture,
        regler,
        souris,
        clic,
        capture,
        taille,
        glisser,
        doubleClic
    };
    Genre genre;
    double instant = 0.0;
    juce::String nom, valeur;
    // A point in the window (souris, clic, double-clic, start of a drag) or a size (taille); the end of a drag.
    int x = 0, y = 0, x2 = 0, y2 = 0;

    bool veutFenetre() const { return genre >= Genre::souris; }
};

enum class Theme
{
    systeme,
    sombre,
    clair
};

// A parameter moved at every block as a host plays automation: a sine between two values (texts as the
// parameter reads them), at a number of cycles per second.
struct Balayage
{
    juce::String nom, bas, haut;
    double frequence = 1.0;
};

struct Configuration
{
    juce::String bundle;
    double frequence = 48000.0;
    bool frequenceDonnee = false;
    int blocMin = 512, blocMax = 512;
    juce::int64 graine = 1;
    int canaux = 2;
    Transport transport = Transport::lecture;
    juce::String signal { "sinus:1000:-12" };
    double duree = 2.0;
    juce::String portReseau;
    int ouvertures = 1;
    bool xvfb = false;
    Theme theme = Theme::systeme;
    std::vector<Echeance> echeances;
    std::vector<Balayage> balayages;
    double fenetreMs = 0.0; // 0: no window readout
    double fenetreDebut = 0.0;
    std::vector<Action> actions;

    bool ouvreFenetre() const
    {
        for (const auto& a : actions)
            if (a.genre == Action::Genre::fenetre)
                return true;
        return false;
    }
};
} // namespace hote
