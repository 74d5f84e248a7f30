/*
 * Builds the editor's display strings from values; the French literals go through fromUTF8 so
 * their accented characters decode correctly.
 */
#include "editor/Textes.h"

#include "analyse/AutoReglage.h"

#include <cmath>

namespace vexalune
{
namespace
{
juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

const char* const separateur = "  ·  ";
} // namespace

juce::String texteDecimal (double x)
{
    return juce::String (x, 1).replace (".", ",");
}

juce::String texteGainDynamique (float gainDb)
{
    // Values within 0.05 dB of zero become exactly zero, so -0.04 shows 0,0 rather than -0,0; only
    // positive values get a plus sign.
    const float g = std::abs (gainDb) < 0.05f ? 0.0f : gainDb;
    return (g > 0.0f ? "+" : "") + texteDecimal (g) + " dB";
}

juce::String descriptionBande (const DescripteurBande& bande, bool dynamique)
{
    // A dynamic bell gets a fixed description instead of the band's help text; a band without help
    // gives an empty string.
    if (dynamique)
        return utf8 ("Bell en Dynamic : elle n'agit que quand sa zone dépasse le Threshold. Le Gain devient le "
                     "maximum, atteint 10 dB au-dessus (sur l'écran : le petit point montre ce qu'elle fait en ce "
                     "moment).");
    return bande.aide != nullptr ? utf8 (bande.aide) : juce::String();
}

juce::String legendeComp (bool actif, bool relie)
{
    // An inactive compressor's caption wins over the link state.
    if (! actif)
        return utf8 ("Éteint : il ne touche pas au son. Clique sur OFF pour l'allumer.");
    if (relie)
        return utf8 ("Tient le niveau de la piste. Ostervia le règle pendant le mix automatique.");
    return utf8 ("Tient le niveau de la piste, avant le volume et le pan.");
}

juce::String libelleFrequence (int hertz)
{
    // Integer division drops the remainder: 1500 Hz reads 1k.
    return hertz >= 1000 ? juce::String (hertz / 1000) + "k" : juce::String (hertz);
}

juce::String libelleGain (int db)
{
    return (db > 0 ? "+" : "") + juce::String (db);
}

juce::String aidePoignee (const DescripteurBande& bande)
{
    const auto aide = bande.aide != nullptr ? utf8 (bande.aide) : juce::String();
    return aide + utf8 (" (glisser, molette, double-clic = remise à zéro)");
}

LigneStatut ligneStatut (const juce::String& message, bool relie, const BilanMesure& bilan)
{
    const auto lien = relie ? utf8 ("relié à Ostervia") : juce::String();
    const auto sep = utf8 (separateur);
    // A message takes the line, with the link appended after the separator when linked; echec
    // stays false here.
    if (message.isNotEmpty())
        return { lien.isNotEmpty() ? message + sep + lien : message, true };

    juce::String mesure;
    // The loudness appears only for a valid, finite measurement; with neither loudness nor link
    // the text is empty.
    if (bilan.valide && std::isfinite (bilan.lufs))
        mesure = "sortie : " + texteDecimal (bilan.lufs) + " LUFS";
    auto texte = mesure;
    if (mesure.isNotEmpty() && lien.isNotEmpty())
        texte << sep;
    texte << lien;
    return { texte, false };
}

bool messageEnVue (int etatAuto, double ageMs)
{
    using morvell::autoreglage::EtatAuto;
    // While the setting listens or computes, the message stays regardless of its age.
    return etatAuto == (int) EtatAuto::ecoute || etatAuto == (int) EtatAuto::calcul || ageMs < dureeMessageAutoMs;
}
} // namespace vexalune
