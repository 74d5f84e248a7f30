// A network frame's payload through the JSON reader, as the member's and the leader's reader threads
// read it. Beyond what the sanitizers catch, it checks that:
// - the result is void, an object or an array, nests no deeper than profondeurMaxJson, holds no NaN, and
//   every member's name is one that the network's messages use;
// - what is read is stable: written out and read again, it gives the same text every time after the first
//   (the writer keeps at most 15 decimals, so the first rewrite may round a number);
// - a number is what it stands for: the input, if it is one number, read as a setting's "brut" gives the
//   value that the C library reads from the same text (correctly rounded, infinite or zero beyond range).
#include "fuzz/Cibles.h"

#include "reseau/Json.h"
#include "reseau/Messages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>

namespace vexalune::fuzz
{
namespace
{
using namespace morvell::reseau;

[[noreturn]] void rompu (const char* invariant)
{
    std::fprintf (stderr, "cibleJson: %s\n", invariant);
    std::abort();
}

juce::var lire (const std::string& texte)
{
    return blocVersJson (juce::MemoryBlock (texte.data(), texte.size()));
}

bool cleConnue (const juce::String& nom)
{
    for (const char* cle : clesReseau)
        if (nom == cle)
            return true;
    return false;
}

void verifierArbre (const juce::var& v, int profondeur)
{
    if (v.isDouble() && std::isnan ((double) v))
        rompu ("a NaN was read");
    if (const auto* tableau = v.getArray())
    {
        if (profondeur >= profondeurMaxJson)
            rompu ("nested deeper than the limit");
        for (const auto& element : *tableau)
            verifierArbre (element, profondeur + 1);
    }
    else if (auto* objet = v.getDynamicObject())
    {
        if (profondeur >= profondeurMaxJson)
            rompu ("nested deeper than the limit");
        const auto& membres = objet->getProperties();
        for (int i = 0; i < membres.size(); ++i)
        {
            if (! cleConnue (membres.getName (i).toString()))
                rompu ("a member that no message names was kept");
            verifierArbre (membres.getValueAt (i), profondeur + 1);
        }
    }
}

bool estBlanc (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool estChiffre (char c)
{
    return c >= '0' && c <= '9';
}

// The input without its surrounding blanks and the blanks after a minus sign, when it is one JSON number
// as the reader takes them (leading zeros, a point without decimals); empty otherwise.
std::string nombreSeul (const uint8_t* donnees, size_t taille)
{
    std::string t (reinterpret_cast<const char*> (donnees), taille);
    size_t i = 0, fin = t.size();
    while (i < fin && estBlanc (t[i]))
        ++i;
    while (fin > i && estBlanc (t[fin - 1]))
        --fin;
    std::string nombre;
    if (i < fin && t[i] == '-')
    {
        nombre += '-';
        for (++i; i < fin && estBlanc (t[i]); ++i)
        {
        }
    }
    const size_t debut = i;
    while (i < fin && estChiffre (t[i]))
        ++i;
    if (i == debut)
        return {};
    if (i < fin && t[i] == '.')
        for (++i; i < fin && estChiffre (t[i]); ++i)
        {
        }
    if (i < fin && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < fin && (t[i] == '+' || t[i] == '-'))
            ++i;
        const size_t chiffres = i;
        while (i < fin && estChiffre (t[i]))
            ++i;
        if (i == chiffres)
            return {};
    }
    return i == fin ? nombre + t.substr (debut, fin - debut) : std::string();
}
} // namespace

int cibleJson (const uint8_t* donnees, size_t taille)
{
    const auto v = blocVersJson (juce::MemoryBlock (donnees, taille));
    if (! v.isVoid() && ! v.isArray() && ! v.isObject())
        rompu ("the top value is neither an object nor an array");
    verifierArbre (v, 0);

    if (! v.isVoid())
    {
        const auto premier = texteJson (lire (texteJson (v).toStdString()));
        const auto relu = lire (premier.toStdString());
        if (relu.isVoid() || texteJson (relu) != premier)
            rompu ("written out and read again, the text changed");
    }

    const auto nombre = nombreSeul (donnees, taille);
    if (! nombre.empty())
    {
        const auto brut =
            lire (R"({"brut": )" + std::string (reinterpret_cast<const char*> (donnees), taille) + "}")["brut"];
        if (! brut.isInt() && ! brut.isInt64() && ! brut.isDouble())
            rompu ("a number was not read as one");
        static const auto c = ::newlocale (LC_ALL_MASK, "C", nullptr);
        if ((double) brut != ::strtod_l (nombre.c_str(), nullptr, c))
            rompu ("a number was read as another value");
    }
    return 0;
}
} // namespace vexalune::fuzz
