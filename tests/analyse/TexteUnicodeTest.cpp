/*
 * Checks that enMinusculesUnicode lowercases by code point across scripts, including special
 * letters and a full-width alphabet, the same under the C and C.UTF-8 locales. It also checks that
 * rogne trims ASCII and Unicode spaces from both ends.
 */
#include "analyse/TexteUnicode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{
using namespace morvell::autoreglage;

// Decodes a UTF-8 literal so that non-ASCII cases survive the conversion.
juce::String u (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

TEST (TexteUnicode, minusculesParPointDeCodeSansLocale)
{
    const std::pair<const char*, const char*> cas[] = {
        { "MASTER Bus 2", "master bus 2" },
        { "ÉTÉ À ÇA", "été à ça" },
        { "CHŒUR", "chœur" },
        { "ŸÖÜ×Þ", "ÿöü×þ" },             // the multiplication sign has no case
        { "İSTANBUL ıI", "istanbul ıi" }, // dotted capital I to i, dotless i kept
        { "\xE2\x84\xAAICK", "kick" },    // KELVIN SIGN
        { "ΦΩΝΗ Ά", "φωνη ά" },
        { "БАС ЁЖ", "бас ёж" },
        { "ＭＡＳＴＥＲ", "ｍａｓｔｅｒ" },
        { "ẞ Ǆ ǅ Ǉ", "ß ǆ ǆ ǉ" },
        { "日本語 ♪", "日本語 ♪" },
    };
    // The result must not follow the process locale.
    const std::string avant = std::setlocale (LC_ALL, nullptr);
    for (const char* locale : { "C", "C.UTF-8" })
    {
        // A locale the system lacks is skipped rather than failed. The saved locale is restored
        // after the loop.
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;
        for (const auto& [entree, attendu] : cas)
            EXPECT_EQ (enMinusculesUnicode (u (entree)).toStdString(), std::string (attendu))
                << entree << " " << locale;
    }
    std::setlocale (LC_ALL, avant.c_str());
}

TEST (TexteUnicode, rogneLesEspacesUnicode)
{
    // Only edge spaces go; inner ones stay, and an all-space or empty input gives an empty string.
    const std::pair<const char*, const char*> cas[] = {
        { "  Kick In \t", "Kick In" },
        { "\xC2\xA0Lead Vox\xE2\x80\xAF\xE3\x80\x80", "Lead Vox" }, // no-break, narrow and ideographic spaces
        { "   ", "" },
        { "", "" },
        { "a b", "a b" },
    };
    for (const auto& [entree, attendu] : cas)
        EXPECT_EQ (rogne (u (entree)).toStdString(), std::string (attendu)) << entree;
}
} // namespace
