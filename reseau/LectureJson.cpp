// JSON reader of the network. JUCE's parser recurses without limit, overflows on long numbers (and reads
// them differently on MinGW) and turns every member name into a juce::Identifier, which JUCE keeps in one
// pool for the whole process. This one reads the same texts as JUCE's (either quote for strings, blanks
// after a minus sign, leading zeros, whatever follows the top value ignored), nests at most
// profondeurMaxJson deep, reads a number of any length as the value it stands for, and keeps only the
// members that the network's messages name: any other is read and dropped, its name never pooled.
#include "reseau/Json.h"
#include "reseau/Messages.h"
#include "reseau/Utf8.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvell::reseau
{
namespace
{
bool estChiffre (char c)
{
    return c >= '0' && c <= '9';
}

// The blanks that JUCE's parser skips.
bool estBlanc (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The identifier of a name that the network's messages use, or nullptr. The identifiers are made once,
// so that reading a frame never goes to JUCE's pool, nor takes its lock.
const juce::Identifier* identifiantConnu (std::string_view nom)
{
    static const auto table = []
    {
        std::vector<std::pair<std::string_view, juce::Identifier>> t;
        for (const char* cle : clesReseau)
            t.emplace_back (cle, juce::Identifier (cle));
        return t;
    }();
    for (const auto& [texte, identifiant] : table)
        if (texte == nom)
            return &identifiant;
    return nullptr;
}

// The value of a number's text without its sign, correctly rounded; beyond double's range, an infinity
// or zero, as IEEE rounding gives. exposant: where its exponent's letter is, or nullptr.
double valeurExacte (const char* debut, const char* fin, const char* exposant)
{
    double v = 0.0;
    const auto [suite, erreur] = std::from_chars (debut, fin, v, std::chars_format::general);
    if (erreur == std::errc() && suite == fin)
        return v;

    // Out of range: the power of ten of the first significant digit, plus the exponent, tells which way.
    long puissance = 0;
    bool significatif = false, apresPoint = false;
    for (const char* c = debut; c < (exposant != nullptr ? exposant : fin); ++c)
    {
        if (*c == '.')
            apresPoint = true;
        else if (! significatif && *c == '0')
            puissance -= apresPoint ? 1 : 0;
        else if (! significatif)
        {
            significatif = true;
            puissance -= apresPoint ? 1 : 0;
        }
        else if (! apresPoint)
            ++puissance;
    }
    if (! significatif)
        return 0.0;
    long valeurExposant = 0;
    if (exposant != nullptr)
    {
        const char* e = exposant + 1;
        const bool negatif = *e == '-';
        if (*e == '-' || *e == '+')
            ++e;
        for (; e < fin && valeurExposant < 100000000; ++e)
            valeurExposant = valeurExposant * 10 + (*e - '0');
        valeurExposant = negatif ? -valeurExposant : valeurExposant;
    }
    return puissance + valeurExposant > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Recursive descent over the payload, at most profondeurMaxJson levels deep. Every function returns
// false on the first error, and the whole payload is then refused.
class Lecteur
{
public:
    Lecteur (const char* debut, size_t n) : p (debut), fin (debut + n) {}

    juce::var lire()
    {
        blancs();
        juce::var v;
        if (p < fin && (*p == '{' || *p == '[') && valeur (v, 0))
            return v;
        return {};
    }

private:
    void blancs()
    {
        while (p < fin && estBlanc (*p))
            ++p;
    }

    bool suivant (char c)
    {
        blancs();
        if (p < fin && *p == c)
        {
            ++p;
            return true;
        }
        return false;
    }

    bool mot (std::string_view m)
    {
        if ((size_t) (fin - p) < m.size() || std::memcmp (p, m.data(), m.size()) != 0)
            return false;
        p += m.size();
        return true;
    }

    bool valeur (juce::var& v, int profondeur)
    {
        blancs();
        if (p == fin)
            return false;
        switch (*p++)
        {
            case '{': return profondeur < profondeurMaxJson && objet (v, profondeur + 1);
            case '[': return profondeur < profondeurMaxJson && tableau (v, profondeur + 1);
            case '"':
            case '\'':
            {
                std::string s;
                if (! chaine (p[-1], s))
                    return false;
                v = juce::String::fromUTF8 (s.data(), (int) s.size());
                return true;
            }
            case '-': blancs(); return nombre (true, v);
            case 't': v = true; return mot ("rue");
            case 'f': v = false; return mot ("alse");
            case 'n': v = juce::var(); return mot ("ull");
            default: --p; return nombre (false, v);
        }
    }

    bool objet (juce::var& v, int profondeur)
    {
        auto* o = new juce::DynamicObject();
        v = juce::var (o);
        if (suivant ('}'))
            return true;
        std::string nom;
        do
        {
            nom.clear();
            if (! suivant ('"') || ! chaine ('"', nom) || nom.empty() || ! suivant (':') || ++membres > membresMaxJson)
                return false;
            juce::var membre;
            if (! valeur (membre, profondeur))
                return false;
            if (const auto* identifiant = identifiantConnu (nom))
                o->setProperty (*identifiant, std::move (membre));
        } while (suivant (','));
        return suivant ('}');
    }

    bool tableau (juce::var& v, int profondeur)
    {
        juce::Array<juce::var> elements;
        if (! suivant (']'))
        {
            do
            {
                juce::var element;
                if (! valeur (element, profondeur))
                    return false;
                elements.add (std::move (element));
            } while (suivant (','));
            if (! suivant (']'))
                return false;
        }
        v = std::move (elements);
        return true;
    }

    // The text up to the closing quote, escapes resolved as JUCE resolves them ("\a" too, and any other
    // escaped character stands for itself); a pair of \u escapes for a character outside the BMP makes
    // that character. A \u escape for NUL or for half a pair is refused: neither is text.
    bool chaine (char guillemet, std::string& s)
    {
        for (;;)
        {
            if (p == fin)
                return false;
            const char c = *p++;
            if (c == guillemet)
                return true;
            if (c != '\\')
            {
                s += c;
                continue;
            }
            if (p == fin)
                return false;
            const char e = *p++;
            switch (e)
            {
                case 'a': s += '\a'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'u':
                {
                    juce::uint32 point = 0;
                    if (! quatreChiffres (point))
                        return false;
                    if (point >= 0xd800 && point <= 0xdbff)
                    {
                        juce::uint32 bas = 0;
                        if (! mot ("\\u") || ! quatreChiffres (bas) || bas < 0xdc00 || bas > 0xdfff)
                            return false;
                        point = 0x10000 + ((point - 0xd800) << 10) + (bas - 0xdc00);
                    }
                    else if (point == 0 || (point >= 0xdc00 && point <= 0xdfff))
                        return false;
                    ajouterUtf8 (s, point);
                    break;
                }
                default: s += e; break;
            }
        }
    }

    bool quatreChiffres (juce::uint32& point)
    {
        for (int i = 0; i < 4; ++i)
        {
            const int chiffre = p < fin ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p) : -1;
            if (chiffre < 0)
                return false;
            point = (point << 4) | (juce::uint32) chiffre;
            ++p;
        }
        return true;
    }

    // Digits, then a point and digits, then an exponent with its digits. An integer that fits in 64 bits
    // stays an integer (32 bits when it fits there, as in JUCE); any other number is a double.
    bool nombre (bool negatif, juce::var& v)
    {
        const char* debut = p;
        while (p < fin && estChiffre (*p))
            ++p;
        if (p == debut)
            return false;
        const char* finEntier = p;
        const char* exposant = nullptr;
        if (p < fin && *p == '.')
            for (++p; p < fin && estChiffre (*p); ++p)
            {
            }
        if (p < fin && (*p == 'e' || *p == 'E'))
        {
            const char* e = p + 1;
            if (e < fin && (*e == '+' || *e == '-'))
                ++e;
            // An exponent letter without digits is left for the caller, which refuses it.
            if (e < fin && estChiffre (*e))
            {
                exposant = p;
                for (p = e; p < fin && estChiffre (*p); ++p)
                {
                }
            }
        }

        if (p == finEntier)
        {
            const char* chiffres = debut;
            while (finEntier - chiffres > 1 && *chiffres == '0')
                ++chiffres;
            constexpr std::string_view plusGrand = "9223372036854775807";
            const auto n = (size_t) (finEntier - chiffres);
            if (n < plusGrand.size() || (n == plusGrand.size() && std::memcmp (chiffres, plusGrand.data(), n) <= 0))
            {
                juce::int64 entier = 0;
                for (const char* c = chiffres; c < finEntier; ++c)
                    entier = entier * 10 + (*c - '0');
                const bool court = (entier >> 31) == 0;
                entier = negatif ? -entier : entier;
                v = court ? juce::var ((int) entier) : juce::var (entier);
                return true;
            }
        }
        const double x = valeurExacte (debut, p, exposant);
        v = negatif ? -x : x;
        return true;
    }

    const char* p;
    const char* const fin;
    int membres = 0;
};
} // namespace

juce::var blocVersJson (const juce::MemoryBlock& charge)
{
    const auto* octets = static_cast<const juce::uint8*> (charge.getData());
    const auto n = charge.getSize();
    if (n == 0 || ! utf8Strict (octets, n))
        return {};
    return Lecteur (reinterpret_cast<const char*> (octets), n).lire();
}
} // namespace morvell::reseau
