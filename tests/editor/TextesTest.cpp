/*
 * Checks the editor's text helpers: numbers with a decimal comma and one digit, signed gains, grid
 * labels, band descriptions, the compressor caption and the status line built from a message, the
 * link state and a measurement. Each test feeds fixed inputs through one helper and compares the
 * whole resulting string.
 */
#include "editor/Textes.h"
#include "editor/Bandes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The expected texts hold accented letters, so they are decoded as UTF-8 to compare equal with
// what the helpers build.
juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}
} // namespace

TEST (Textes, nombresAvecVirgule)
{
    // One digit after the comma, rounded: 12.36 gives "12,4" and -0.26 gives "-0,3", while 0.0 has
    // no sign.
    const std::pair<double, const char*> decimaux[] = {
        { 2.54, "2,5" }, { -3.0, "-3,0" }, { 0.0, "0,0" }, { 12.36, "12,4" }, { -0.26, "-0,3" }
    };
    for (auto [x, texte] : decimaux)
        EXPECT_EQ (vexalune::texteDecimal (x), juce::String (texte)) << x;

    // The sign follows the rounded value: -0.04 rounds to zero and reads "0,0 dB", not "-0,0 dB",
    // while any gain that stays positive after rounding gets a '+'.
    const std::pair<float, const char*> gains[] = { { 0.04f, "0,0 dB" }, { -0.04f, "0,0 dB" }, { -0.3f, "-0,3 dB" },
                                                    { 6.0f, "+6,0 dB" }, { 2.54f, "+2,5 dB" }, { -3.0f, "-3,0 dB" },
                                                    { 0.0f, "0,0 dB" } };
    for (auto [g, texte] : gains)
        EXPECT_EQ (vexalune::texteGainDynamique (g), juce::String (texte)) << g;
}

TEST (Textes, libellesDeLaGrille)
{
    // Thousands switch to a "k" suffix with no decimals; gain labels put '+' only on positive
    // values.
    const std::pair<int, const char*> frequences[] = { { 30, "30" },   { 50, "50" },   { 100, "100" },
                                                       { 200, "200" }, { 500, "500" }, { 1000, "1k" },
                                                       { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" } };
    for (auto [f, texte] : frequences)
        EXPECT_EQ (vexalune::libelleFrequence (f), juce::String (texte));
    const std::pair<int, const char*> gains[] = {
        { -12, "-12" }, { -6, "-6" }, { 0, "0" }, { 6, "+6" }, { 12, "+12" }
    };
    for (auto [g, texte] : gains)
        EXPECT_EQ (vexalune::libelleGain (g), juce::String (texte));
}

TEST (Textes, descriptionsEtLegendes)
{
    const auto& t = vexalune::tableBandes;
    EXPECT_EQ (vexalune::descriptionBande (t[0], false),
               utf8 ("Low Cut : coupe le grave inutile sous cette fréquence (souffle, grondement, grave qui encombre "
                     "le mix)."));
    // Without dynamics, entry 3's description is exactly the help text stored in entry 2 of the
    // table.
    EXPECT_EQ (vexalune::descriptionBande (t[3], false), utf8 (t[2].aide));
    EXPECT_TRUE (vexalune::descriptionBande (t[3], true).startsWith ("Bell en Dynamic : elle n'agit que"));
    EXPECT_TRUE (vexalune::descriptionBande (t[3], true).endsWith ("ce qu'elle fait en ce moment)."));

    EXPECT_EQ (vexalune::legendeComp (true, true),
               utf8 ("Tient le niveau de la piste. Ostervia le règle pendant le mix automatique."));
    EXPECT_EQ (vexalune::legendeComp (true, false), utf8 ("Tient le niveau de la piste, avant le volume et le pan."));
    // When the compressor is off, the link state makes no difference to the caption.
    for (bool relie : { false, true })
        EXPECT_EQ (vexalune::legendeComp (false, relie),
                   utf8 ("Éteint : il ne touche pas au son. Clique sur OFF pour l'allumer."));
}

TEST (Textes, ligneDeStatut)
{
    vexalune::BilanMesure valide;
    valide.valide = true;
    valide.lufs = -14.26;
    vexalune::BilanMesure invalide = valide;
    invalide.valide = false;
    vexalune::BilanMesure infini;
    // A measurement marked valid but left at its default level must still show no "sortie" part.
    infini.valide = true;

    struct Cas
    {
        const char* message;
        bool relie;
        const vexalune::BilanMesure* bilan;
        const char* texte;
        bool estMessage;
    };
    // A non-empty message replaces the level and is flagged as a message; the link adds "  ·
    // relié…" after whatever comes first, and with nothing to say the line is empty.
    const Cas cas[] = {
        { "Auto arrêté.", true, &valide, "Auto arrêté.  ·  relié à Ostervia", true },
        { "Auto arrêté.", false, &valide, "Auto arrêté.", true },
        { "", false, &valide, "sortie : -14,3 LUFS", false },
        { "", true, &valide, "sortie : -14,3 LUFS  ·  relié à Ostervia", false },
        { "", true, &invalide, "relié à Ostervia", false },
        { "", true, &infini, "relié à Ostervia", false },
        { "", false, &invalide, "", false },
    };
    for (const auto& c : cas)
    {
        const auto ligne = vexalune::ligneStatut (utf8 (c.message), c.relie, *c.bilan);
        EXPECT_EQ (ligne.texte, utf8 (c.texte));
        EXPECT_EQ (ligne.message, c.estMessage) << c.texte;
    }
}
