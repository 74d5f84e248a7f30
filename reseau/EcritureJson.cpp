// JSON writer of the network. JUCE's own escapes every non-ASCII character, writes BEL as "\a" and
// gives doubles up to 20 decimals; the peers expect raw UTF-8 and at most 15 decimals.
#include "reseau/Json.h"

#include <charconv>
#include <cmath>

namespace morvell::reseau
{
namespace
{
// Drops trailing zeros of the fraction (one is kept after the point), and the exponent's plus sign and
// leading zeros; an exponent of zero disappears.
std::string raccourcir (const std::string& texte)
{
    // Without an 'e', substr up to npos keeps the whole text as the mantissa.
    const auto e = texte.find ('e');
    auto mantisse = texte.substr (0, e);
    if (mantisse.find ('.') != std::string::npos)
    {
        // Trimming happens only when there is a point. For example, "1.500000000000000" becomes
        // "1.5" and "2.000" becomes "2.0".
        while (mantisse.back() == '0')
            mantisse.pop_back();
        if (mantisse.back() == '.')
            mantisse += '0';
    }
    if (e == std::string::npos)
        return mantisse;

    std::string exposant;
    size_t i = e + 1;
    // Only a minus sign is kept; a plus sign is skipped.
    if (i < texte.size() && (texte[i] == '-' || texte[i] == '+'))
    {
        if (texte[i] == '-')
            exposant += '-';
        ++i;
    }
    while (i < texte.size() && texte[i] == '0')
        ++i;
    // An exponent of nothing but zeros leaves no digits, so "0.000000000000000e+00" comes out as
    // "0.0". "1.000000000000000e-07" comes out as "1.0e-7".
    if (i == texte.size())
        return mantisse;
    return mantisse + "e" + exposant + texte.substr (i);
}

std::string formater (double x, std::chars_format format, int decimales)
{
    char tampon[64];
    const auto r = std::to_chars (tampon, tampon + sizeof (tampon), x, format, decimales);
    return std::string (tampon, r.ptr);
}

// Fewer decimals as the whole part grows, so that about 16 significant digits are kept.
int decimalesPour (double absolu)
{
    if (absolu < 10.0)
        return 15;
    if (absolu < 100.0)
        return 14;
    if (absolu < 1000.0)
        return 13;
    if (absolu < 10000.0)
        return 12;
    if (absolu < 100000.0)
        return 11;
    return 10;
}

std::string texteNombre (double x)
{
    if (! std::isfinite (x))
        return "null";
    const double absolu = std::abs (x);
    // Magnitudes of a million and above, or of 1e-5 and below (zero included), take scientific
    // form with 15 decimals.
    if (absolu >= 1.0e6 || absolu <= 1.0e-5)
        return raccourcir (formater (x, std::chars_format::scientific, 15));
    // Whole values in the fixed range get one decimal: 42 gives "42.0".
    if (x == std::trunc (x))
        return formater (x, std::chars_format::fixed, 1);
    // For example, 3.25 is formatted as "3.250000000000000" and shortened to "3.25".
    return raccourcir (formater (x, std::chars_format::fixed, decimalesPour (absolu)));
}

void ecrireTexte (juce::MemoryOutputStream& sortie, const juce::String& texte)
{
    static const char* const chiffres = "0123456789abcdef";
    sortie << '"';
    // The walk goes byte by byte over the UTF-8. Bytes of 0x80 and above reach the default branch
    // and are copied as they are, so multi-byte characters pass through raw.
    for (auto* p = texte.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        switch (c)
        {
            case '"': sortie << "\\\""; break;
            case '\\': sortie << "\\\\"; break;
            case '\b': sortie << "\\b"; break;
            case '\f': sortie << "\\f"; break;
            case '\n': sortie << "\\n"; break;
            case '\r': sortie << "\\r"; break;
            case '\t': sortie << "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                {
                    const char echappe[] = { '\\', 'u', '0', '0', chiffres[c >> 4], chiffres[c & 15] };
                    sortie.write (echappe, sizeof (echappe));
                }
                else
                {
                    sortie.writeByte ((char) c);
                }
        }
    }
    sortie << '"';
}

void ecrire (juce::MemoryOutputStream& sortie, const juce::var& v)
{
    if (v.isString())
    {
        ecrireTexte (sortie, v.toString());
    }
    else if (v.isBool())
    {
        sortie << (static_cast<bool> (v) ? "true" : "false");
    }
    else if (v.isInt() || v.isInt64())
    {
        // Both integer kinds print as plain integers with no decimal point.
        sortie << juce::String (static_cast<juce::int64> (v));
    }
    else if (v.isDouble())
    {
        const auto t = texteNombre (static_cast<double> (v));
        sortie.write (t.data(), t.size());
    }
    else if (const auto* tableau = v.getArray())
    {
        sortie << '[';
        for (int i = 0; i < tableau->size(); ++i)
        {
            // Items are separated by ", " and keys by ": ", each followed by a space.
            if (i > 0)
                sortie << ", ";
            ecrire (sortie, tableau->getReference (i));
        }
        sortie << ']';
    }
    else if (auto* objet = v.getDynamicObject())
    {
        sortie << '{';
        // Keys are written in the order the object stores its properties.
        const auto& proprietes = objet->getProperties();
        for (int i = 0; i < proprietes.size(); ++i)
        {
            if (i > 0)
                sortie << ", ";
            ecrireTexte (sortie, proprietes.getName (i).toString());
            sortie << ": ";
            ecrire (sortie, proprietes.getValueAt (i));
        }
        sortie << '}';
    }
    else
    {
        // void, undefined, methods and binary data have no JSON form.
        sortie << "null";
    }
}
} // namespace

juce::String texteJson (const juce::var& valeur)
{
    juce::MemoryOutputStream sortie;
    ecrire (sortie, valeur);
    // The written bytes are UTF-8, so they are read back as such.
    return juce::String::fromUTF8 ((const char*) sortie.getData(), (int) sortie.getDataSize());
}

juce::MemoryBlock jsonVersBloc (const juce::var& message)
{
    juce::MemoryOutputStream sortie;
    ecrire (sortie, message);
    // The same bytes as texteJson, without a terminating NUL, ready to go out as a frame payload.
    return sortie.getMemoryBlock();
}
} // namespace morvell::reseau
