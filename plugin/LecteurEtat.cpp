#include "plugin/LecteurEtat.h"

#include "reseau/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vexalune
{
namespace
{
constexpr uint32_t magieEtat = 0x21324356; // "VC2!" read little-endian

uint32_t lireLE32 (const uint8_t* o)
{
    return (uint32_t) o[0] | ((uint32_t) o[1] << 8) | ((uint32_t) o[2] << 16) | ((uint32_t) o[3] << 24);
}

bool estChiffre (char c)
{
    return c >= '0' && c <= '9';
}

bool estLettre (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One pass over valid UTF-8 text, no recursion: the elements open on an explicit stack of bounded depth.
class Lecteur
{
public:
    Lecteur (const char* debut, size_t taille) : p (debut), fin (debut + taille) {}

    juce::ValueTree lire()
    {
        sauter ("\xEF\xBB\xBF");
        if (sauter ("<?xml") && ! sauterDeclaration())
            return {};
        sauterBlancs();

        juce::ValueTree racine;
        std::vector<juce::ValueTree> ouverts;
        std::vector<std::string> balises;
        do
        {
            sauterBlancs();
            if (sauter ("</"))
            {
                std::string nom;
                if (ouverts.empty() || ! lireNom (nom) || nom != balises.back())
                    return {};
                sauterBlancs();
                if (! sauter (">"))
                    return {};
                ouverts.pop_back();
                balises.pop_back();
                continue;
            }

            std::string balise;
            bool ferme = false;
            juce::ValueTree element;
            if ((int) ouverts.size() >= profondeurMaxEtat || ! sauter ("<") || ! lireNom (balise)
                || ! lireAttributs (balise, element, ferme))
                return {};
            if (ouverts.empty())
                racine = element;
            else
                ouverts.back().appendChild (element, nullptr);

            if (! ferme)
            {
                ouverts.push_back (element);
                balises.push_back (std::move (balise));
            }
        } while (! ouverts.empty());

        sauterBlancs();
        return p == fin ? racine : juce::ValueTree();
    }

private:
    bool sauter (const char* motif)
    {
        const size_t n = std::strlen (motif);
        if ((size_t) (fin - p) < n || std::memcmp (p, motif, n) != 0)
            return false;
        p += n;
        return true;
    }

    bool sauterBlancs()
    {
        const char* debut = p;
        while (p < fin && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p != debut;
    }

    // After "<?xml": whitespace or the end of the declaration, then anything up to "?>".
    bool sauterDeclaration()
    {
        if (p < fin && *p != '?' && ! sauterBlancs())
            return false;
        for (; fin - p >= 2; ++p)
            if (p[0] == '?' && p[1] == '>')
            {
                p += 2;
                return true;
            }
        return false;
    }

    // ASCII names: a letter, '_' or ':', then letters, digits, '_', ':', '-' or '.'.
    bool lireNom (std::string& nom)
    {
        const char* debut = p;
        if (p == fin || ! (estLettre (*p) || *p == '_' || *p == ':'))
            return false;
        while (p < fin && (estLettre (*p) || estChiffre (*p) || *p == '_' || *p == ':' || *p == '-' || *p == '.'))
            ++p;
        nom.assign (debut, p);
        return true;
    }

    // The rest of a start tag, up to "/>" (ferme) or ">".
    bool lireAttributs (const std::string& balise, juce::ValueTree& element, bool& ferme)
    {
        element = juce::ValueTree (juce::Identifier (balise));
        for (;;)
        {
            const bool blanc = sauterBlancs();
            if (sauter ("/>"))
            {
                ferme = true;
                return true;
            }
            if (sauter (">"))
                return true;

            std::string nom;
            juce::String valeur;
            if (! blanc || ! lireNom (nom))
                return false;
            sauterBlancs();
            if (! sauter ("="))
                return false;
            sauterBlancs();
            const juce::Identifier propriete (nom);
            if (! lireValeur (valeur) || element.hasProperty (propriete))
                return false;
            element.setProperty (propriete, valeur, nullptr);
        }
    }

    bool lireValeur (juce::String& valeur)
    {
        if (p == fin || (*p != '"' && *p != '\''))
            return false;
        const char guillemet = *p++;
        std::string texte;
        for (;;)
        {
            if (p == fin || *p == '<')
                return false;
            const char c = *p++;
            if (c == guillemet)
                break;
            if (c != '&')
                texte += c;
            else if (! lireReference (texte))
                return false;
        }
        valeur = juce::String::fromUTF8 (texte.data(), (int) texte.size());
        return true;
    }

    // After '&': a named or numeric character reference, up to its ';'.
    bool lireReference (std::string& texte)
    {
        static const std::pair<const char*, char> nommees[] = {
            { "lt;", '<' }, { "gt;", '>' }, { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' },
        };
        for (auto [nom, c] : nommees)
            if (sauter (nom))
            {
                texte += c;
                return true;
            }
        if (! sauter ("#"))
            return false;
        const bool hexa = sauter ("x");
        uint32_t point = 0;
        int chiffres = 0;
        for (; p < fin && *p != ';'; ++p, ++chiffres)
        {
            const char c = *p;
            uint32_t v;
            if (estChiffre (c))
                v = (uint32_t) (c - '0');
            else if (hexa && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                v = (uint32_t) ((c | 0x20) - 'a' + 10);
            else
                return false;
            point = point * (hexa ? 16u : 10u) + v;
            if (point > 0x10FFFF)
                return false;
        }
        if (! sauter (";") || chiffres == 0 || point == 0 || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        morvell::reseau::ajouterUtf8 (texte, point);
        return true;
    }

    const char* p;
    const char* const fin;
};
} // namespace

juce::ValueTree lireBlocEtat (const void* donnees, size_t taille)
{
    const auto* o = static_cast<const uint8_t*> (donnees);
    if (o == nullptr || taille <= 8 || lireLE32 (o) != magieEtat)
        return {};
    const auto annonce = (int32_t) lireLE32 (o + 4);
    if (annonce <= 0)
        return {};

    const uint8_t* texte = o + 8;
    size_t longueur = std::min (taille - 8, (size_t) annonce);
    if (const void* zero = std::memchr (texte, 0, longueur))
        longueur = (size_t) (static_cast<const uint8_t*> (zero) - texte);
    if (longueur > tailleMaxTexteEtat || ! morvell::reseau::utf8Strict (texte, longueur))
        return {};
    return Lecteur (reinterpret_cast<const char*> (texte), longueur).lire();
}

juce::String exposantsBornes (const juce::String& texte)
{
    const std::string s = texte.toStdString();
    std::string r;
    r.reserve (s.size());
    size_t i = 0;
    while (i < s.size())
    {
        const char c = s[i++];
        r += c;
        if (c != 'e' && c != 'E')
            continue;

        // JUCE reads any exponent past 309 of a zero mantissa as infinity: such a number becomes 0e0.
        bool chiffres = false, zero = true;
        for (size_t j = r.size() - 1; j-- > 0 && (estChiffre (r[j]) || r[j] == '.');)
            if (r[j] != '.')
                chiffres = true, zero = zero && r[j] == '0';
        const bool mantisseNulle = chiffres && zero;

        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            r += s[i++];
        size_t debut = i;
        while (i < s.size() && estChiffre (s[i]))
            ++i;
        size_t significatifs = debut;
        while (significatifs < i && s[significatifs] == '0')
            ++significatifs;
        if (i - significatifs > 9)
            r += mantisseNulle ? "0" : "999999999";
        else
            r.append (s, debut, i - debut);
    }
    return r == s ? texte : juce::String::fromUTF8 (r.data(), (int) r.size());
}
} // namespace vexalune
