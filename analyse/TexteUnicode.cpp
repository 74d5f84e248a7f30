#include "analyse/TexteUnicode.h"

#include <vector>

namespace morvell::autoreglage
{
namespace
{
enum class Genre
{
    decalage,      // every code point of the range moves by `decalage`
    pairesPaires,  // upper case at even code points, its lower case right after
    pairesImpaires // upper case at odd code points, its lower case right after
};

struct Plage
{
    juce::juce_wchar debut, fin;
    Genre genre;
    int decalage;
};

// Sorted, without overlaps.
constexpr Plage plages[] = {
    { 0x0041, 0x005A, Genre::decalage, 32 },
    { 0x00C0, 0x00D6, Genre::decalage, 32 },
    { 0x00D8, 0x00DE, Genre::decalage, 32 },
    { 0x0100, 0x012F, Genre::pairesPaires, 0 },
    { 0x0130, 0x0130, Genre::decalage, 0x69 - 0x130 },
    { 0x0132, 0x0137, Genre::pairesPaires, 0 },
    { 0x0139, 0x0148, Genre::pairesImpaires, 0 },
    { 0x014A, 0x0177, Genre::pairesPaires, 0 },
    { 0x0178, 0x0178, Genre::decalage, 0xFF - 0x178 },
    { 0x0179, 0x017E, Genre::pairesImpaires, 0 },
    { 0x01C4, 0x01C4, Genre::decalage, 2 },
    { 0x01C5, 0x01C5, Genre::decalage, 1 },
    { 0x01C7, 0x01C7, Genre::decalage, 2 },
    { 0x01C8, 0x01C8, Genre::decalage, 1 },
    { 0x01CA, 0x01CA, Genre::decalage, 2 },
    { 0x01CB, 0x01DC, Genre::pairesImpaires, 0 },
    { 0x01DE, 0x01EF, Genre::pairesPaires, 0 },
    { 0x01F1, 0x01F1, Genre::decalage, 2 },
    { 0x01F2, 0x01F5, Genre::pairesPaires, 0 },
    { 0x01F8, 0x021F, Genre::pairesPaires, 0 },
    { 0x0222, 0x0233, Genre::pairesPaires, 0 },
    { 0x0246, 0x024F, Genre::pairesPaires, 0 },
    { 0x0370, 0x0373, Genre::pairesPaires, 0 },
    { 0x0376, 0x0376, Genre::decalage, 1 },
    { 0x037F, 0x037F, Genre::decalage, 0x3F3 - 0x37F },
    { 0x0386, 0x0386, Genre::decalage, 38 },
    { 0x0388, 0x038A, Genre::decalage, 37 },
    { 0x038C, 0x038C, Genre::decalage, 64 },
    { 0x038E, 0x038F, Genre::decalage, 63 },
    { 0x0391, 0x03A1, Genre::decalage, 32 },
    { 0x03A3, 0x03AB, Genre::decalage, 32 },
    { 0x03CF, 0x03CF, Genre::decalage, 8 },
    { 0x03D8, 0x03EF, Genre::pairesPaires, 0 },
    { 0x03F4, 0x03F4, Genre::decalage, 0x3B8 - 0x3F4 },
    { 0x03F7, 0x03F7, Genre::decalage, 1 },
    { 0x03F9, 0x03F9, Genre::decalage, -7 },
    { 0x03FA, 0x03FA, Genre::decalage, 1 },
    { 0x03FD, 0x03FF, Genre::decalage, -130 },
    { 0x0400, 0x040F, Genre::decalage, 80 },
    { 0x0410, 0x042F, Genre::decalage, 32 },
    { 0x0460, 0x0481, Genre::pairesPaires, 0 },
    { 0x048A, 0x04BF, Genre::pairesPaires, 0 },
    { 0x04C0, 0x04C0, Genre::decalage, 15 },
    { 0x04C1, 0x04CE, Genre::pairesImpaires, 0 },
    { 0x04D0, 0x052F, Genre::pairesPaires, 0 },
    { 0x0531, 0x0556, Genre::decalage, 48 },
    { 0x10A0, 0x10C5, Genre::decalage, 7264 },
    { 0x10C7, 0x10C7, Genre::decalage, 7264 },
    { 0x10CD, 0x10CD, Genre::decalage, 7264 },
    { 0x1E00, 0x1E95, Genre::pairesPaires, 0 },
    { 0x1E9E, 0x1E9E, Genre::decalage, 0xDF - 0x1E9E },
    { 0x1EA0, 0x1EFF, Genre::pairesPaires, 0 },
    { 0x2126, 0x2126, Genre::decalage, 0x3C9 - 0x2126 },
    { 0x212A, 0x212A, Genre::decalage, 0x6B - 0x212A },
    { 0x212B, 0x212B, Genre::decalage, 0xE5 - 0x212B },
    { 0x2132, 0x2132, Genre::decalage, 28 },
    { 0x2160, 0x216F, Genre::decalage, 16 },
    { 0x2183, 0x2183, Genre::decalage, 1 },
    { 0x24B6, 0x24CF, Genre::decalage, 26 },
    { 0x2C00, 0x2C2F, Genre::decalage, 48 },
    { 0xFF21, 0xFF3A, Genre::decalage, 32 },
    { 0x10400, 0x10427, Genre::decalage, 40 },
};

juce::String depuisPoints (std::vector<juce::juce_wchar>& points)
{
    points.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (points.data()));
}
} // namespace

juce::juce_wchar minuscule (juce::juce_wchar c)
{
    for (const auto& p : plages)
    {
        if (c < p.debut)
            break;
        if (c > p.fin)
            continue;
        switch (p.genre)
        {
            case Genre::decalage: return (juce::juce_wchar) ((int) c + p.decalage);
            case Genre::pairesPaires: return (c % 2 == 0) ? c + 1 : c;
            case Genre::pairesImpaires: return (c % 2 == 1) ? c + 1 : c;
        }
    }
    return c;
}

bool estEspace (juce::juce_wchar c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

juce::String enMinusculesUnicode (const juce::String& texte)
{
    std::vector<juce::juce_wchar> points;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
        points.push_back (minuscule (p.getAndAdvance()));
    return depuisPoints (points);
}

juce::String rogne (const juce::String& texte)
{
    std::vector<juce::juce_wchar> points;
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
        points.push_back (p.getAndAdvance());
    size_t debut = 0, fin = points.size();
    while (debut < fin && estEspace (points[debut]))
        ++debut;
    while (fin > debut && estEspace (points[fin - 1]))
        --fin;
    std::vector<juce::juce_wchar> garde (points.begin() + (std::ptrdiff_t) debut,
                                         points.begin() + (std::ptrdiff_t) fin);
    return depuisPoints (garde);
}
} // namespace morvell::autoreglage
