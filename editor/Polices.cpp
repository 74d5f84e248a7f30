/*
 * Makes fonts from the platform's default sans-serif or monospaced typeface at a given height and
 * style; only the sans-serif one takes extra kerning, and only when it is nonzero.
 */
#include "editor/Polices.h"

namespace vexalune
{
namespace
{
juce::Font police (const juce::String& nom, float hauteur, int style)
{
    return juce::Font (nom, hauteur, style);
}
} // namespace

juce::Font policeSans (float hauteur, int style, float crenage)
{
    auto f = police (juce::Font::getDefaultSansSerifFontName(), hauteur, style);
    if (crenage != 0.0f)
        f.setExtraKerningFactor (crenage);
    return f;
}

juce::Font policeDe (float hauteur, int style)
{
    return police (juce::Font::getDefaultMonospacedFontName(), hauteur, style);
}
} // namespace vexalune
