#include "reseau/Json.h"

namespace morvell::reseau
{
namespace
{
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL.
bool texteAdmissible (const juce::uint8* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const auto c = p[i];
        if (c < 0x80)
        {
            if (c == 0)
                return false;
            ++i;
            continue;
        }
        size_t longueur;
        juce::uint32 point, minimum;
        if ((c & 0xe0) == 0xc0)
        {
            longueur = 2;
            point = c & 0x1fu;
            minimum = 0x80;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            longueur = 3;
            point = c & 0x0fu;
            minimum = 0x800;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            longueur = 4;
            point = c & 0x07u;
            minimum = 0x10000;
        }
        else
            return false;
        if (n - i < longueur)
            return false;
        for (size_t k = 1; k < longueur; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (p[i + k] & 0x3fu);
        }
        if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += longueur;
    }
    return true;
}

// Deepest bracket nesting outside strings, read the way JUCE's parser reads strings (either quote,
// a backslash escapes the next character).
bool profondeurAdmissible (const juce::uint8* p, size_t n)
{
    int profondeur = 0;
    juce::uint8 guillemet = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = p[i];
        if (guillemet != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == guillemet)
                guillemet = 0;
        }
        else if (c == '"' || c == '\'')
        {
            guillemet = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++profondeur > profondeurMaxJson)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --profondeur;
        }
    }
    return true;
}
} // namespace

juce::var objetJson (std::initializer_list<PaireJson> paires)
{
    auto* objet = new juce::DynamicObject();
    for (const auto& [nom, valeur] : paires)
        objet->setProperty (juce::Identifier (nom), valeur);
    return juce::var (objet);
}

juce::var blocVersJson (const juce::MemoryBlock& charge)
{
    const auto* octets = static_cast<const juce::uint8*> (charge.getData());
    const auto n = charge.getSize();
    if (n == 0 || ! texteAdmissible (octets, n) || ! profondeurAdmissible (octets, n))
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 ((const char*) octets, (int) n));
}
} // namespace morvell::reseau
