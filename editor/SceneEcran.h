#pragma once

#include "dsp/Reglages.h"
#include "editor/Bandes.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// What the screen draws of the EQ, worked out from the parameters when they change rather than in every
// paint, and the areas of the screen that a change touches. Message thread only.
namespace vexalune
{
// One band's handle as drawn.
struct Poignee
{
    juce::Point<float> centre;
    bool choisie = false;
    bool neutre = false;
    bool dynamique = false;
    float yVif = 0.0f; // row of the live dot of a dynamic bell

    bool operator== (const Poignee& autre) const;
    bool operator!= (const Poignee& autre) const { return ! (*this == autre); }
};

using Poignees = std::array<Poignee, nombreBandes>;

Poignees lirePoignees (const juce::AudioProcessorValueTreeState& arbre, const std::array<float, 3>& gainsVifs,
                       int bandeChoisie, float largeur, float hauteur);

// Everything the curves are made of.
struct EntreesCourbes
{
    ReglagesEQ reglages;          // the output volume left at 0 dB: the curve shows the EQ alone
    std::array<float, 3> vifs {}; // live gain change of each dynamic bell, 0 for the others
    double frequence = 48000.0;
    int largeur = 0, hauteur = 0;
};

// Same bits everywhere: a value that is not a number matches itself.
bool memesEntrees (const EntreesCourbes& a, const EntreesCourbes& b);

// The curves as drawn: the live one (filled down to the 0 dB line and stroked) and, while a bell is
// dynamic, the static one in dashes.
struct CourbesEcran
{
    EntreesCourbes entrees;
    std::vector<float> yVivant, yStatique; // one row every 2 pixels; yStatique empty without a dynamic bell
    juce::Path remplissage, trait, tirets;
};

CourbesEcran construireCourbes (const EntreesCourbes& entrees);

// The rows of each curve as last repainted.
struct CourbesPeintes
{
    std::vector<float> vivant, statique;
};

// What the screen repaints when its curves change from `avant` to `apres`: the stretches of the width where
// a curve moved by a twentieth of a pixel or more since it was last repainted, from the highest to the lowest
// row involved (the 0 dB line included, for the fill), in strips of up to 64 points; the dashed curve's
// whole extent when it comes or goes; the whole screen when its size changed. `peintes` is brought up to
// date.
void zonesCourbes (const CourbesEcran& avant, const CourbesEcran& apres, CourbesPeintes& peintes,
                   std::vector<juce::Rectangle<int>>& zones);

// The status line's box: both of its looks fit in it.
juce::Rectangle<int> zoneStatut (int largeur);

// Everything a handle may cover: its glow, ring, live dot and the dashed line to it.
juce::Rectangle<int> zonePoignee (const Poignee& p);
} // namespace vexalune
