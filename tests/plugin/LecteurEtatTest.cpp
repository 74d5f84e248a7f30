#include "plugin/LecteurEtat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using vexalune::exposantsBornes;
using vexalune::lireBlocEtat;

namespace
{
// Magic, length field (the text's size unless given), text, zero byte.
std::vector<uint8_t> bloc (const std::string& texte, int64_t longueur = -1)
{
    const auto n = (uint32_t) (longueur < 0 ? (int64_t) texte.size() : longueur);
    std::vector<uint8_t> o { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        o.push_back ((uint8_t) (n >> (8 * i)));
    o.insert (o.end(), texte.begin(), texte.end());
    o.push_back (0);
    return o;
}

juce::ValueTree lire (const std::string& texte, int64_t longueur = -1)
{
    const auto o = bloc (texte, longueur);
    return lireBlocEtat (o.data(), o.size());
}

// The tree as JUCE writes it on one line, without the header.
std::string ecrit (const juce::ValueTree& arbre)
{
    if (! arbre.isValid())
        return "(refuse)";
    return arbre.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

// Elements nested n deep; as JUCE writes them, the innermost one closes itself.
std::string imbrique (int n, bool commeEcrit = false)
{
    std::string t;
    for (int i = 0; i < n; ++i)
        t += "<a>";
    if (commeEcrit)
        t.replace (t.size() - 3, 3, "<a/>");
    for (int i = commeEcrit ? 1 : 0; i < n; ++i)
        t += "</a>";
    return t;
}
} // namespace

// What the plug-in writes and what may stand around it in the same shape: each accepted text gives the tree
// that JUCE writes back as shown.
TEST (LecteurEtat, textesAcceptes)
{
    struct Cas
    {
        const char* nom;
        std::string texte, arbre;
    };
    const Cas cas[] = {
        { "forme ecrite par le plug-in",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VEXALUNE><PARAM id=\"volume\" value=\"-6.5\"/>"
          "<PARAM id=\"pan\" value=\"25.0\"/></VEXALUNE>",
          "<VEXALUNE><PARAM id=\"volume\" value=\"-6.5\"/><PARAM id=\"pan\" value=\"25.0\"/></VEXALUNE>" },
        { "sans declaration, blancs partout ou le XML en permet",
          "\xEF\xBB\xBF\r\n<R >\n\t<P  id = 'a'\r\n/>  <Q></Q >\n</R\t>\n ", "<R><P id=\"a\"/><Q/></R>" },
        { "enfants inconnus imbriques, attributs de la racine", "<R v=\"1\"><A><B x=\"2\"/></A><C/></R>",
          "<R v=\"1\"><A><B x=\"2\"/></A><C/></R>" },
        { "noms avec chiffres, points, tirets, deux-points", "<_r:x><p.1 a-b=\"\" c:d=\"e\"/></_r:x>",
          "<_r:x><p.1 a-b=\"\" c:d=\"e\"/></_r:x>" },
        { "attribut base64 garde comme texte", "<R><P base64:x=\"-1.\"/></R>", "<R><P base64:x=\"-1.\"/></R>" },
        { "seize niveaux", imbrique (vexalune::profondeurMaxEtat), imbrique (vexalune::profondeurMaxEtat, true) },
    };
    for (const auto& k : cas)
        EXPECT_EQ (ecrit (lire (k.texte)), k.arbre) << k.nom;
}

// Character references and raw UTF-8 come out as the characters they stand for; the base64 attribute is
// never decoded.
TEST (LecteurEtat, valeursDesAttributs)
{
    const auto arbre = lire ("<R a=\"&lt;&gt;&amp;&quot;&apos;\" b=\"&#233;&#xE9;&#x1F600;&#10;\" c='\"x\"' "
                             "d=\"\xC3\xA9\t\xF0\x9F\x98\x80\" base64:e=\"-1.\"/>");
    ASSERT_TRUE (arbre.isValid());
    EXPECT_EQ (arbre["a"].toString(), "<>&\"'");
    EXPECT_EQ (arbre["b"].toString(), juce::String::fromUTF8 ("\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\n"));
    EXPECT_EQ (arbre["c"].toString(), "\"x\"");
    EXPECT_EQ (arbre["d"].toString(), juce::String::fromUTF8 ("\xC3\xA9\t\xF0\x9F\x98\x80"));
    EXPECT_TRUE (arbre["base64:e"].isString());
    EXPECT_EQ (arbre["base64:e"].toString(), "-1.");

    // What JUCE writes of those values reads back the same.
    const auto texte = arbre.toXmlString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    EXPECT_TRUE (lire (texte).isEquivalentTo (arbre)) << texte;
}

// Anything beyond the shape, or that JUCE's reader would choke on, refuses the whole text.
TEST (LecteurEtat, textesRefuses)
{
    struct Cas
    {
        const char* nom;
        std::string texte;
    };
    const Cas cas[] = {
        { "instruction de traitement dans un element", "<VEXALUNE><?x?>a</VEXALUNE>" },
        { "octet 0xEF seul a la fin", "<X>\xEF" },
        { "attribut en double", "<VEXALUNE><PARAM id=\"volume\" value=\"-6\" value=\"3\"/></VEXALUNE>" },
        { "dix-sept niveaux", imbrique (vexalune::profondeurMaxEtat + 1) },
        { "cinquante mille niveaux", imbrique (50000) },
        { "texte", "<R>a</R>" },
        { "commentaire", "<R><!-- c --></R>" },
        { "CDATA", "<R><![CDATA[x]]></R>" },
        { "DOCTYPE", "<!DOCTYPE R><R/>" },
        { "autre instruction en tete", "<?php x?><R/>" },
        { "declaration sans fin", "<?xml version=\"1.0\" <R/>" },
        { "declaration au nom plus long", "<?xml-stylesheet x?><R/>" },
        { "valeur sans guillemets", "<R a=1/>" },
        { "attributs colles", "<R a=\"1\"b=\"2\"/>" },
        { "attribut sans valeur", "<R a/>" },
        { "chevron dans une valeur", "<R a=\"<\"/>" },
        { "valeur sans fin", "<R a=\"1/>" },
        { "entite inconnue", "<R a=\"&nbsp;\"/>" },
        { "reference sans point-virgule", "<R a=\"&amp\"/>" },
        { "reference nulle", "<R a=\"&#0;\"/>" },
        { "reference vide", "<R a=\"&#;\"/>" },
        { "reference hexadecimale vide", "<R a=\"&#x;\"/>" },
        { "reference mal formee", "<R a=\"&#12a;\"/>" },
        { "reference a une moitie de paire", "<R a=\"&#xD800;\"/>" },
        { "reference au-dela d'Unicode", "<R a=\"&#x110000;\"/>" },
        { "reference demesuree", "<R a=\"&#99999999999999999999;\"/>" },
        { "fermeture d'un autre nom", "<R><P></Q></R>" },
        { "fermeture de trop", "<R/></R>" },
        { "racine non fermee", "<R><P/>" },
        { "deux racines", "<R/><S/>" },
        { "texte apres la racine", "<R/>x" },
        { "nom commencant par un chiffre", "<1R/>" },
        { "nom non ASCII", "<R\xC3\xA9/>" },
        { "vide", "" },
        { "blancs seuls", " \n" },
        { "UTF-8 trop long", "<R a=\"\xC0\xAF\"/>" },
        { "UTF-8 d'une moitie de paire", "<R a=\"\xED\xA0\x80\"/>" },
        { "UTF-8 au-dela d'Unicode", "<R a=\"\xF4\x90\x80\x80\"/>" },
        { "octet de suite seul", "<R a=\"\x80\"/>" },
        { "sequence coupee", "<R a=\"\xE2\x82\"/>" },
    };
    for (const auto& k : cas)
        EXPECT_FALSE (lire (k.texte).isValid()) << k.nom;
}

// The text is the first min(size - 8, length field) bytes, up to a zero byte, and at most the size limit.
TEST (LecteurEtat, etendueDuTexte)
{
    EXPECT_EQ (ecrit (lire ("<R/>xyz", 4)), "<R/>");
    EXPECT_EQ (ecrit (lire (std::string ("<R/>\0<<", 7), 7)), "<R/>");
    EXPECT_EQ (ecrit (lire ("<R/>", 1000)), "<R/>"); // the block's own zero byte ends it
    EXPECT_EQ (ecrit (lire ("<R/>", 0)), "(refuse)");
    EXPECT_EQ (ecrit (lire ("<R/>", 0x80000000)), "(refuse)");

    const std::string debut = "<R a=\"", fin = "\"/>";
    const std::string plein = debut + std::string (vexalune::tailleMaxTexteEtat - debut.size() - fin.size(), 'x') + fin;
    EXPECT_TRUE (lire (plein).isValid());
    EXPECT_FALSE (lire (debut + "x" + plein.substr (debut.size())).isValid());

    const auto o = bloc ("<R/>");
    EXPECT_TRUE (lireBlocEtat (o.data(), o.size()).isValid());
    EXPECT_FALSE (lireBlocEtat (o.data(), 8).isValid());
    EXPECT_FALSE (lireBlocEtat (nullptr, o.size()).isValid());
}

// Exponents that would overflow JUCE's number reader are shortened; what JUCE then reads is the value the
// text stands for in IEEE arithmetic, and shorter exponents are left alone.
TEST (LecteurEtat, exposantsBornes)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Cas
    {
        const char* texte;
        const char* attendu;
        double valeur;
    };
    const Cas cas[] = {
        { "1e9999999999", "1e999999999", inf },
        { "-3.5E+12345678901234567890", "-3.5E+999999999", -inf },
        { "1e-9999999999", "1e-999999999", 0.0 },
        { "0e99999999999", "0e0", 0.0 },
        { "-00.000E+99999999999", "-00.000E+0", 0.0 },
        { "1e5e99999999999", "1e5e999999999", 1e5 },
        { "123456789012345678901234567890e-9999999999", "123456789012345678901234567890e-999999999", 0.0 },
        { "-7e0000999999999", "-7e0000999999999", -inf },
        { "-2.5E+00000000000012", "-2.5E+00000000000012", -2.5e12 },
        { "12.5", "12.5", 12.5 },
        { "abc e12345678901 e5", "abc e999999999 e5", 0.0 },
        { "4e", "4e", 4.0 },
    };
    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.texte);
        const auto borne = exposantsBornes (k.texte);
        EXPECT_EQ (borne, k.attendu);
        EXPECT_EQ (borne.getDoubleValue(), k.valeur);
    }
}
