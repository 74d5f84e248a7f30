#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvell::theme
{
// Reports a change of the system's dark mode, once per change. Message thread only.
class Suivi : public juce::DarkModeSettingListener
{
public:
    explicit Suivi (std::function<void (bool)> rappel);
    ~Suivi() override;

    void darkModeSettingChanged() override;

    std::function<void (bool)> onChangement;
    bool dernierSombre = false;

    JUCE_DECLARE_NON_COPYABLE (Suivi)
};
} // namespace morvell::theme
