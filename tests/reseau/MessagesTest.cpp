/*
 * Checks that each message builder writes one exact line of JSON, that reading that text back with
 * blocVersJson keeps every member, and that ConnexionReseau::construireTrame puts a header holding
 * the payload's byte count before the payload. The helpers octets and texte turn a block or a
 * built message into a std::string, so comparisons are byte for byte.
 */
#include "OutilsReseau.h"

#include "reseau/ConnexionReseau.h"
#include "reseau/Json.h"
#include "reseau/Messages.h"

#include <gtest/gtest.h>

#include <limits>

using namespace morvell::reseau;

namespace
{
std::string octets (const juce::MemoryBlock& b)
{
    return std::string (static_cast<const char*> (b.getData()), b.getSize());
}

std::string texte (const juce::var& message)
{
    return octets (jsonVersBloc (message));
}
} // namespace

TEST (Messages, catalogue)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 0.3f widened to double prints with 15 significant digits, and the int maximum stays an
    // integer, so both number paths are covered inside a nested list.
    auto item = objetJson ({ { "id", "coupeHaut" },
                             { "nom", "High Cut" },
                             { "valeur", (double) 0.3f },
                             { "brut", 20000.0 },
                             { "texte", "Off" },
                             { "pas", 2147483647 } });
    juce::Array<juce::var> liste { item };

    // A -inf loudness and a NaN band must each come out as null; every other field is finite.
    Mesures m;
    m.lufs = -inf;
    m.crete = -0.5;
    m.bandes = { -12.0, -6.0, std::nan (""), -3.25, -20.0, -40.0 };
    m.secondes = 12.0;
    m.reduction = 1.5;
    m.reductionCrete = 4.0;
    // 0.1f widened to double prints as 0.100000001490116, like the 0.3f value above.
    m.clochesAppliquees = { 0.0, -2.5, (double) 0.1f };

    const std::pair<juce::var, const char*> cas[] = {
        { messageBonjour ("0123456789abcdef0123456789abcdef", "Vexalune", "plugin", "1.0.0", "Kick", "Reaper", liste),
          R"({"type": "bonjour", "id": "0123456789abcdef0123456789abcdef", "plugin": "Vexalune", "role": "plugin", )"
          R"("version": "1.0.0", "piste": "Kick", "logiciel": "Reaper", "parametres": [{"id": "coupeHaut", )"
          R"("nom": "High Cut", "valeur": 0.300000011920929, "brut": 20000.0, "texte": "Off", "pas": 2147483647}]})" },
        { messageParametres (juce::Array<juce::var>()), R"({"type": "parametres", "parametres": []})" },
        { messagePiste ("Basse"), R"({"type": "piste", "piste": "Basse"})" },
        { messageMesures (m),
          R"({"type": "mesures", "lufs": null, "crete": -0.5, "bandes": [-12.0, -6.0, null, -3.25, -20.0, -40.0], )"
          R"("secondes": 12.0, "reduction": 1.5, "reductionCrete": 4.0, "clochesAppliquees": [0.0, -2.5, 0.100000001490116]})" },
        { messageBienvenue(), R"({"type": "bienvenue"})" },
        { messageRegler ("volume", 0.75), R"({"type": "regler", "parametre": "volume", "valeur": 0.75})" },
        { messageReglerBrut ("volume", -3.5), R"({"type": "regler", "parametre": "volume", "brut": -3.5})" },
    };
    for (const auto& [message, attendu] : cas)
    {
        EXPECT_EQ (texte (message), attendu);
        // Read back, every member arrives: the reader keeps all that the messages carry.
        EXPECT_EQ (texte (blocVersJson (jsonVersBloc (message))), attendu);
    }
}

TEST (Messages, trameDeBienvenue)
{
    const auto t =
        octets (ConnexionReseau::construireTrame (ConnexionReseau::numeroReseau, jsonVersBloc (messageBienvenue())));
    // Eight header bytes come before the payload; bytes 4 to 7 hold 0x15 = 21 with the low byte
    // first, and 21 is the byte length of {"type": "bienvenue"}.
    EXPECT_EQ (t, std::string ("\x56\x52\x4f\x4d\x15\x00\x00\x00", 8) + R"({"type": "bienvenue"})");
}

// The header counts bytes: accents take two bytes each and travel unescaped.
TEST (Messages, pisteAccentueeEnUtf8Brut)
{
    const auto nom = juce::String::fromUTF8 ("\xc3\x89lodie \"lead\" \xe2\x80\x94 ch\xc5\x93ur");
    const auto t =
        octets (ConnexionReseau::construireTrame (ConnexionReseau::numeroReseau, jsonVersBloc (messagePiste (nom))));
    // Only the inner double quotes are escaped; É, the dash and œ stay as raw UTF-8 bytes in the
    // payload.
    const std::string charge =
        "{\"type\": \"piste\", \"piste\": \"\xc3\x89lodie \\\"lead\\\" \xe2\x80\x94 ch\xc5\x93ur\"}";
    EXPECT_EQ (t, essai::trame (charge));
    // The length field read little-endian at offset 4 must equal the payload's byte count.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (t.data() + 4), charge.size());
    // Multi-byte characters make the byte count exceed the character count, so a header that
    // counted characters would fail the check above.
    EXPECT_LT (nom.length(), (int) nom.getNumBytesAsUTF8());
}
