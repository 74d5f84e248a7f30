/*
 * Follows the system's dark mode: registered as listener for the object's whole life, it reads the
 * first state at construction and calls onChangement only when the state really flips.
 */
#include "editor/SuiviTheme.h"

#include "editor/Palette.h"

namespace morvell::theme
{
Suivi::Suivi (std::function<void (bool)> rappel) : onChangement (std::move (rappel))
{
    dernierSombre = vexalune::estSombre();
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
}

void Suivi::darkModeSettingChanged()
{
    const bool sombre = vexalune::estSombre();
    if (sombre == dernierSombre)
        return;
    dernierSombre = sombre;
    if (onChangement)
        onChangement (sombre);
}
} // namespace morvell::theme
