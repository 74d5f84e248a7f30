#include "OutilsReseau.h"

#include "reseau/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>

using morvell::reseau::blocVersJson;
using morvell::reseau::jsonVersBloc;
using morvell::reseau::objetJson;
using morvell::reseau::texteJson;

namespace
{
std::string octets (const juce::MemoryBlock& b)
{
    return std::string (static_cast<const char*> (b.getData()), b.getSize());
}

juce::var depuis (const std::string& texte)
{
    return blocVersJson (juce::MemoryBlock (texte.data(), texte.size()));
}

// One object with n members, each key different.
std::string membres (int n)
{
    std::string texte = R"({"type": "x")";
    for (int i = 1; i < n; ++i)
        texte += ", \"k" + std::to_string (i) + "\": 0";
    return texte + "}";
}

std::string imbrication (int profondeur)
{
    return "{\"type\": \"x\", \"a\": " + std::string ((size_t) profondeur - 1, '[')
           + std::string ((size_t) profondeur - 1, ']') + "}";
}
} // namespace

TEST (Json, nombres)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cas[] = {
        { 2.0, "2.0" },
        { -2.0, "-2.0" },
        { 20000.0, "20000.0" },
        { 1.0e-6, "1.0e-6" },
        { 2.5e7, "2.5e7" },
        { 0.0, "0.0" },
        { 1000000.0, "1.0e6" },
        { 0.00001, "1.0e-5" },
        { 0.00002, "0.00002" },
        { 999999.5, "999999.5" },
        { (double) 0.3f, "0.300000011920929" },
        { 0.1, "0.1" },
        { -3.5, "-3.5" },
        { 1.0 / 3.0, "0.333333333333333" },
        { 123.456, "123.456" },
        { 12345.678901234567, "12345.67890123457" },
        { 1234567.8901234567, "1.234567890123457e6" },
        { -3.7e-27, "-3.7e-27" },
        { 1e40, "1.0e40" },
        { inf, "null" },
        { -inf, "null" },
        { std::nan (""), "null" },
    };
    for (auto [x, attendu] : cas)
        EXPECT_EQ (texteJson (x), juce::String (attendu)) << x;
}

// Any finite double reads back within the precision that its decimals allow.
TEST (Json, nombresRelusFideles)
{
    std::mt19937_64 alea (7);
    std::uniform_real_distribution<double> exposant (-12.0, 12.0);
    std::uniform_real_distribution<double> mantisse (-1.0, 1.0);
    for (int i = 0; i < 2000; ++i)
    {
        const double x = mantisse (alea) * std::pow (10.0, exposant (alea));
        const auto texte = texteJson (x);
        const double relu = std::strtod (texte.toRawUTF8(), nullptr);
        const double absolu = std::abs (x);
        const double tolerance =
            (absolu >= 1.0e6 || absolu <= 1.0e-5) ? absolu * 1.0e-15 : std::max (absolu * 1.0e-15, 0.5e-15);
        EXPECT_NEAR (relu, x, tolerance) << texte;
        EXPECT_FALSE (texte.containsChar ('+')) << texte;
        EXPECT_FALSE (texte.contains ("e0") || texte.contains ("e-0")) << texte;
        if (! texte.containsChar ('e'))
        {
            EXPECT_TRUE (! texte.endsWith ("0") || texte.endsWith (".0")) << texte;
        }
    }
}

TEST (Json, autresValeurs)
{
    EXPECT_EQ (texteJson (juce::var (2147483647)), "2147483647");
    EXPECT_EQ (texteJson (juce::var ((juce::int64) -5000000000LL)), "-5000000000");
    EXPECT_EQ (texteJson (juce::var (true)), "true");
    EXPECT_EQ (texteJson (juce::var()), "null");
    EXPECT_EQ (texteJson (juce::var::undefined()), "null");
}

TEST (Json, echappementsEtUtf8Brut)
{
    const std::pair<std::string, std::string> cas[] = {
        { "a\"b", "\"a\\\"b\"" },
        { "a\\b", "\"a\\\\b\"" },
        { "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"" },
        { "\x07", "\"\\u0007\"" },
        { "\x1f", "\"\\u001f\"" },
        { "\x7f", "\"\\u007f\"" },
        { "/", "\"/\"" },
        { "\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\"" }, // été
        { "\xe2\x82\xac", "\"\xe2\x82\xac\"" },           // €
        { "\xf0\x9d\x84\x9e", "\"\xf0\x9d\x84\x9e\"" },   // musical G clef, outside the BMP
    };
    for (const auto& [texte, attendu] : cas)
        EXPECT_EQ (octets (jsonVersBloc (juce::String::fromUTF8 (texte.data(), (int) texte.size()))), attendu);
}

TEST (Json, dispositionSurUneLigne)
{
    juce::Array<juce::var> tableau { 1, 2.5, "s", juce::var (juce::Array<juce::var>()) };
    const auto message = objetJson ({ { "type", "x" },
                                      { "liste", tableau },
                                      { "vide", objetJson ({}) },
                                      { "imbrique", objetJson ({ { "b", 1 }, { "a", juce::var() } }) } });
    EXPECT_EQ (octets (jsonVersBloc (message)),
               R"({"type": "x", "liste": [1, 2.5, "s", []], "vide": {}, "imbrique": {"b": 1, "a": null}})");
}

TEST (Json, lectureRefuseLesChargesDangereuses)
{
    const std::pair<const char*, std::string> refus[] = {
        { "vide", "" },
        { "pas du JSON", "{\"type\": " },
        { "continuation seule", "{\"type\": \"\x80\"}" },
        { "forme trop longue", "{\"type\": \"\xc0\xaf\"}" },
        { "demi-substitut", "{\"type\": \"\xed\xa0\x80\"}" },
        { "au-dela de U+10FFFF", "{\"type\": \"\xf4\x90\x80\x80\"}" },
        { "sequence coupee", "{\"type\": \"\xe2\x82\"}" },
        { "octet NUL", std::string ("{\"type\": \"a\0b\"}", 15) },
        { "NUL final", std::string ("{\"type\": \"a\"}\0", 14) },
        { "33 niveaux", imbrication (33) },
        { "40000 niveaux", "{\"a\": " + std::string (40000, '[') + "}" },
        { "40000 objets", std::string (40000, '{') },
        { "4097 membres", membres (4097) },
        { "4097 membres en petits objets", "[" + std::string (4097 / 2, ' ') +
                                               []
                                               {
                                                   std::string t;
                                                   for (int i = 0; i < 2049; ++i)
                                                       t += std::string (i > 0 ? ", " : "") + R"({"a": 1, "b": 2})";
                                                   return t;
                                               }()
                                               + "]" },
        { "moins sans chiffre", R"({"type": "x", "a": -x99999999999999999999})" },
        { "moins puis point", R"({"type": "x", "a": -.99999999999999999999})" },
        // A second exponent after a number is not part of it (nor of anything else).
        { "deux exposants", "[0e-100e-9999999999]" },
        { "exposant sans chiffre", R"({"type": "x", "brut": 1e})" },
        { "nom vide", R"({"type": "x", "": 1})" },
        { "nom entre apostrophes", R"({'type': "x"})" },
        { "\\u0000", R"({"type": "a\u0000b"})" },
        { "demi-paire seule", R"({"type": "\ud834"})" },
        { "demi-paire basse seule", R"({"type": "\udd1e"})" },
        { "demi-paire puis autre chose", R"({"type": "\ud834\u0041"})" },
        { "\\u coupe", R"({"type": "\u12"})" },
        { "chaine non fermee", R"({"type": "x)" },
    };
    for (const auto& [nom, texte] : refus)
        EXPECT_TRUE (depuis (texte).isVoid()) << nom;

    EXPECT_EQ (depuis (imbrication (32))["type"].toString(), "x");
    EXPECT_EQ (depuis (membres (4096))["type"].toString(), "x");
    EXPECT_EQ (depuis (R"({"type": "a:b", "c": 'd:e'})")["type"].toString(), "a:b"); // colons in strings are text
    // Brackets inside strings, with either quote and escaped quotes, are text, not nesting.
    const std::string crochets (100, '[');
    EXPECT_EQ (depuis ("{\"type\": \"" + crochets + "\\\"" + crochets + "\"}")["type"].toString(),
               juce::String (crochets + "\"" + crochets));
    EXPECT_EQ (depuis ("{\"t\": '" + crochets + "', \"type\": \"y\"}")["type"].toString(), "y");
}

// Strings read as JUCE reads them: either quote, its escapes (a pair of \u escapes making one character
// outside the BMP), any other escaped character standing for itself, raw control characters kept.
TEST (Json, chainesEtEchappements)
{
    const std::pair<std::string, std::string> cas[] = {
        { R"("a\"b")", "a\"b" },
        { R"('a\'b"c')", "a'b\"c" },
        { R"("\\\/\b\f\n\r\t\a")", "\\/\b\f\n\r\t\a" },
        { R"("\u00e9t\u00C9")", "\xc3\xa9t\xc3\x89" },
        { R"("\u20ac")", "\xe2\x82\xac" },
        { R"("\ud834\udd1e")", "\xf0\x9d\x84\x9e" }, // musical G clef
        { R"("\q\%")", "q%" },
        { "\"\xc3\xa9\t\x01\"", "\xc3\xa9\t\x01" },
    };
    for (const auto& [json, attendu] : cas)
        EXPECT_EQ (depuis (R"({"piste": )" + json + "}")["piste"].toString(),
                   juce::String::fromUTF8 (attendu.data(), (int) attendu.size()))
            << json;
}

// Only the members that the network's messages name are kept, at every depth; any other is read (its
// syntax still counts) and dropped, so that no name from outside becomes a juce::Identifier. A duplicate
// keeps the last value, at the place of the first.
TEST (Json, seulsLesMembresDuReseauSontGardes)
{
    const auto v =
        depuis (R"({"type": "parametres", "inconnu": {"type": 1}, "parametres": [{"id": "a", "x": [1, {"y": 2}], )"
                R"("nom": "A"}, {"zz": null}], "brut": 1, "Type": "casse", "brut": 2})");
    EXPECT_EQ (texteJson (v), R"({"type": "parametres", "parametres": [{"id": "a", "nom": "A"}, {}], "brut": 2})");
    EXPECT_TRUE (depuis (R"({"type": "x", "inconnu": [1, }"})").isVoid());

    // As many members as a payload may carry, none of them known but one.
    std::string cles = R"({"type": "x")";
    for (int i = 1; i < morvell::reseau::membresMaxJson; ++i)
        cles += ",\"k" + std::to_string (i) + "\": [" + std::to_string (i) + "]";
    EXPECT_EQ (texteJson (depuis (cles + "}")), R"({"type": "x"})");
}

// Frames of names never seen before, one after another, as a hostile leader could send them for as long
// as it likes: whatever a frame costs goes with it. Were the names kept for the process (as JUCE keeps
// every identifier), these 128 frames would hold on to more than 20 MiB.
TEST (Json, nomsJamaisVusNeRestentPasEnMemoire)
{
    const auto prefixe = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto trame = [&] (int numero)
    {
        std::string texte = R"({"type": "mesures")";
        char nom[64];
        for (int i = 1; i < morvell::reseau::membresMaxJson; ++i)
        {
            std::snprintf (nom, sizeof (nom), ",\"%s-%06x-%04x\": 0", prefixe.toRawUTF8(), numero, i);
            texte += nom;
        }
        return texte + "}";
    };

    ASSERT_EQ (depuis (trame (0))["type"].toString(), "mesures");
    const double avant = essai::memoireTenueMo();
    double plusHaut = avant;
    for (int numero = 1; numero <= 128; ++numero)
    {
        ASSERT_EQ (depuis (trame (numero))["type"].toString(), "mesures");
        plusHaut = std::max (plusHaut, essai::memoireTenueMo());
    }
    std::cout << "[ names    ] 128 frames of 4095 new names: memory held +" << plusHaut - avant << " MiB\n";
    EXPECT_LT (plusHaut - avant, 4.0);
}

// JUCE's parser adds up an integer's digits in 64 bits and an exponent's in 32 before anything else, which
// overflows (undefined behaviour) on long ones, and drops digits and exponents that it finds too large.
// Numbers of any length are read as the values they stand for.
TEST (Json, nombresDeToutesLongueurs)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::string zeros (400, '0');
    const std::pair<std::string, double> cas[] = {
        { "9223372036854775807", 9223372036854775807.0 },
        { "9223372036854775808", 9223372036854775808.0 },
        { "-9223372036854775808", -9223372036854775808.0 },
        { "18446744073709551616", 18446744073709551616.0 },
        { "-123456789012345678901234567890", -1.2345678901234568e29 },
        { "00000000000000000000000000042", 42.0 },
        { "12345678901234567890.5e-10", 1234567890.1234567890 },
        { "1" + zeros, inf },
        { "-1" + zeros, -inf },
        { "1" + zeros + "e-398", 100.0 },
        { "0." + zeros + "5e400", 0.5 },
        { "0.0001e310", 1.0e306 },
        { "1e99999999999", inf },
        { "-1e+00000000000000000000000000007", -1.0e7 },
        { "2.5e-99999999999", 0.0 },
        { "- 7", -7.0 },
    };
    for (const auto& [texte, attendu] : cas)
    {
        const auto v = depuis (R"({"brut": [)" + texte + R"(, ")" + texte + R"("]})")["brut"];
        ASSERT_EQ (v.size(), 2) << texte;
        EXPECT_TRUE (v[0].isDouble() || v[0].isInt64() || v[0].isInt()) << texte;
        EXPECT_EQ ((double) v[0], attendu) << texte;
        EXPECT_EQ (v[1].toString(), juce::String (texte)) << texte; // the same text inside a string is untouched
    }
    // One that fits stays an integer.
    EXPECT_TRUE (depuis (R"({"brut": 9223372036854775807})")["brut"].isInt64());
    EXPECT_TRUE (depuis (R"({"brut": 2147483647})")["brut"].isInt());
    // As JUCE reads them: a number after a minus sign and blanks, leading zeros, a point without decimals.
    EXPECT_EQ ((double) depuis ("{\"brut\": -\n\t 007.e1}")["brut"], -70.0);
}

TEST (Json, allerRetour)
{
    const auto nom = juce::String::fromUTF8 ("Ch\xc5\x93urs \"lead\" \xc3\xa0 gauche\n");
    const auto message = objetJson ({ { "type", "piste" }, { "piste", nom }, { "valeur", 0.25 } });
    const auto relu = blocVersJson (jsonVersBloc (message));
    EXPECT_EQ (relu["type"].toString(), "piste");
    EXPECT_EQ (relu["piste"].toString(), nom);
    EXPECT_EQ ((double) relu["valeur"], 0.25);
}
