// Windows has no X display: a run that asks for a window or a virtual display is refused; every other
// action works as on Linux.
#include "EcranX.h"
#include "ServeurXvfb.h"

namespace hote
{
namespace x11
{
void preparer() {}

int nombreErreurs()
{
    return 0;
}

juce::StringArray prendreErreurs()
{
    return {};
}
} // namespace x11

ConnexionX::ConnexionX() = default;
ConnexionX::~ConnexionX() = default;

bool ConnexionX::geometrie (unsigned long, Geometrie&) const
{
    return false;
}

std::vector<unsigned long> ConnexionX::enfants (unsigned long) const
{
    return {};
}

juce::Image ConnexionX::capturer (unsigned long) const
{
    return {};
}

bool ConnexionX::deplacerSouris (unsigned long, juce::Point<int>)
{
    return false;
}

bool ConnexionX::bouton (bool)
{
    return false;
}

int processusAffichage()
{
    return -1;
}

ServeurXvfb::~ServeurXvfb() = default;

bool ServeurXvfb::demarrer (juce::String& erreur)
{
    erreur = "--xvfb : pas d'affichage X sur ce systeme";
    return false;
}
} // namespace hote
