#include "reseau/Json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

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

bool estChiffre (juce::uint8 c)
{
    return c >= '0' && c <= '9';
}

// The blanks that JUCE's parser skips.
bool estBlanc (juce::uint8 c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// A number's text and the value it stands for, exactly, whatever its length: from_chars rounds
// correctly, and a magnitude beyond double's range gives an infinity or zero.
double valeurExacte (const char* debut, const char* fin, const char* debutExposant)
{
    double v = 0.0;
    const auto [suite, erreur] = std::from_chars (debut, fin, v, std::chars_format::general);
    if (erreur == std::errc() && suite == fin)
        return v;

    // Out of range: the decimal position of the first significant digit, plus the exponent, tells which way.
    long position = 0;
    const char* c = debut;
    while (c < fin && *c == '0')
        ++c;
    if (c < fin && estChiffre ((juce::uint8) *c))
    {
        while (c < fin && estChiffre ((juce::uint8) *c))
        {
            ++position;
            ++c;
        }
        --position;
    }
    else if (c < fin && *c == '.')
    {
        for (++c; c < fin && *c == '0'; ++c)
            --position;
        --position;
    }
    long exposant = 0;
    if (debutExposant != nullptr)
    {
        const char* e = debutExposant + 1;
        const bool negatif = *e == '-';
        if (*e == '-' || *e == '+')
            ++e;
        for (; e < fin && exposant < 100000000; ++e)
            exposant = exposant * 10 + (*e - '0');
        exposant = negatif ? -exposant : exposant;
    }
    return position + exposant > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Whether the integer part given by its digits exceeds the largest 64-bit integer, which JUCE's parser
// accumulates first whatever follows (a negative number too, before it is negated).
bool depasseInt64 (const juce::uint8* chiffres, size_t n)
{
    while (n > 1 && *chiffres == '0')
    {
        ++chiffres;
        --n;
    }
    constexpr char plusGrand[] = "9223372036854775807";
    constexpr size_t longueur = sizeof (plusGrand) - 1;
    return n > longueur || (n == longueur && std::memcmp (chiffres, plusGrand, longueur) > 0);
}

// The shortest text that JUCE's parser reads back as v without overflowing: a digit before the point
// sends it to its floating-point reading at once, and an exponent of three digits at most.
std::string texteSur (double v)
{
    if (std::isinf (v))
        return "1e999";
    if (v == 0.0)
        return "0.0";
    char tampon[32];
    const auto r = std::to_chars (tampon, tampon + sizeof (tampon), v, std::chars_format::scientific);
    return std::string (tampon, r.ptr);
}

// One pass over the text outside its strings, read the way JUCE's parser reads strings (either quote,
// a backslash escapes the next character). Refuses nesting deeper than profondeurMaxJson, more than
// membresMaxJson object members in all, and a minus sign that no digit follows. JUCE's parser adds up an
// integer part in 64 bits and an exponent in 32 (undefined behaviour when they overflow), keeps 18
// digits of a mantissa and gives up on exponents beyond double's range before applying them. So a number
// whose integer part is beyond 64 bits, or that has a point or an exponent and more than 17 digits or an
// exponent of three digits or more, is written again in reecrit (empty when nothing needed it) in a
// short form that JUCE reads as the same value.
bool examiner (const juce::uint8* p, size_t n, std::string& reecrit)
{
    int profondeur = 0, membres = 0;
    juce::uint8 guillemet = 0;
    size_t copie = 0; // p[0, copie) is already in reecrit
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
        else if (c == ':')
        {
            if (++membres > membresMaxJson)
                return false;
        }
        else if (c == '-' || estChiffre (c))
        {
            size_t j = i;
            if (c == '-')
                for (++j; j < n && estBlanc (p[j]); ++j)
                {
                }
            if (j == n || ! estChiffre (p[j]))
                return false;
            const size_t chiffres = j;
            while (j < n && estChiffre (p[j]))
                ++j;
            const size_t entiers = j - chiffres;
            size_t decimales = 0;
            if (j < n && p[j] == '.')
                for (++j; j < n && estChiffre (p[j]); ++j)
                    ++decimales;
            size_t exposant = n, signifiants = 0;
            if (j < n && (p[j] == 'e' || p[j] == 'E'))
            {
                size_t k = j + 1;
                if (k < n && (p[k] == '+' || p[k] == '-'))
                    ++k;
                const size_t debutChiffres = k;
                for (; k < n && estChiffre (p[k]); ++k)
                    if (signifiants > 0 || p[k] != '0')
                        ++signifiants;
                if (k > debutChiffres)
                {
                    exposant = j;
                    j = k;
                }
            }
            const bool flottant = j > chiffres + entiers;
            if (depasseInt64 (p + chiffres, entiers) || (flottant && (entiers + decimales > 17 || signifiants > 2)))
            {
                const auto* texte = reinterpret_cast<const char*> (p);
                const double v = valeurExacte (texte + chiffres, texte + j, exposant < n ? texte + exposant : nullptr);
                reecrit.append (texte + copie, texte + i);
                if (c == '-')
                    reecrit += '-';
                reecrit += texteSur (v);
                copie = j;
            }
            i = j - 1;
        }
    }
    if (copie > 0)
        reecrit.append (reinterpret_cast<const char*> (p) + copie, n - copie);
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
    std::string reecrit;
    if (n == 0 || ! texteAdmissible (octets, n) || ! examiner (octets, n, reecrit))
        return {};
    if (! reecrit.empty())
        return juce::JSON::parse (juce::String::fromUTF8 (reecrit.data(), (int) reecrit.size()));
    return juce::JSON::parse (juce::String::fromUTF8 ((const char*) octets, (int) n));
}
} // namespace morvell::reseau
