// The editor in a real window: the host tool opens it through the built bundle on a private virtual
// display while audio plays, grabs the screen, moves the pointer and clicks, and opens it again and again.
#include "HoteEnFond.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using essai::attendre;
using essai::HoteEnFond;

namespace
{
struct Theme
{
    const char* nom;
    juce::uint32 fond, ecranHaut, ecranBas, accent, accentVif;
};

void PrintTo (const Theme& t, std::ostream* flux)
{
    *flux << t.nom;
}

// The palettes' entries that the screen paints with.
const Theme themes[] = {
    { "sombre", 0xff0c0a09, 0xff15110d, 0xff0a0807, 0xfffb923c, 0xfffdba74 },
    { "clair", 0xfff4f3f8, 0xffffffff, 0xfffaf9fc, 0xffea580c, 0xffc2410c },
};

// The screen's place in the 1040 x 776 editor.
const juce::Rectangle<int> zoneEcran { 16, 56, 1008, 352 };

// The screen's frequency axis: 20 Hz at its left edge, 20 kHz at its right.
int colonne (double frequence)
{
    return (int) (std::log (frequence / 20.0) / std::log (1000.0) * zoneEcran.getWidth());
}

// Screen columns clear of the handles at their default frequencies and of the frequency grid.
const int colonnesLibres[] = { 100, 170, 290, 420, 520, 700, 750, 850, 950 };
// The 0 dB line, where the flat curve lies: the two rows a 2.2-pixel stroke covers whole.
const int lignesCourbe[] = { 175, 176 };

juce::Colour pixelEcran (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (zoneEcran.getX() + x, zoneEcran.getY() + y);
}

// The screen's background alone: its vertical gradient at that row.
juce::Colour fondEcran (const Theme& t, int y)
{
    return juce::Colour (t.ecranHaut).interpolatedWith (juce::Colour (t.ecranBas), (y + 0.5f) / zoneEcran.getHeight());
}

int ecart (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// Something drawn over the background: the spectrum's fill, a shade of the accent.
bool rempli (const juce::Image& image, const Theme& t, int x, int y)
{
    return ecart (pixelEcran (image, x, y), fondEcran (t, y)) >= 8;
}

juce::String texteCouleur (juce::Colour c)
{
    return c.toDisplayString (true);
}

// A run of the tool to its end, on a display of its own, in a folder of the test's own.
class Execution
{
public:
    explicit Execution (const juce::StringArray& arguments)
        : dossier (juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("vexalune_fenetre", {}, false))
    {
        dossier.createDirectory();
        juce::StringArray ligne { "--port-reseau", "libre", "--xvfb" };
        for (const auto& a : arguments)
            ligne.add (a.replace ("@", dossier.getFullPathName() + "/"));
        HoteEnFond hote (ligne);
        termine = attendre ([&] { return ! hote.enCours(); }, 120000);
        texte = hote.texte();
        code = termine ? (int) hote.codeSortie() : -1;
    }

    ~Execution() { dossier.deleteRecursively(); }

    juce::Image image (const juce::String& nom) const
    {
        return juce::ImageFileFormat::loadFrom (dossier.getChildFile (nom));
    }

    // Every line that starts with this text.
    juce::StringArray lignes (const juce::String& debut) const
    {
        juce::StringArray r;
        for (const auto& l : juce::StringArray::fromLines (texte))
            if (l.fromFirstOccurrenceOf ("] ", false, false).startsWith (debut) || l.startsWith (debut))
                r.add (l);
        return r;
    }

    juce::File dossier;
    bool termine = false;
    int code = -1;
    juce::String texte;
};
} // namespace

class FenetreTheme : public ::testing::TestWithParam<Theme>
{
};

TEST_P (FenetreTheme, ecranMontreLaCourbeEtLeSpectreQuiBouge)
{
    // Noise fills the spectrum up to about -45 dB and flickers; a 1.5 kHz sine stands as a peak to the
    // top of the scale in its column only. The EQ is neutral: the curve is the flat 0 dB line.
    const auto& t = GetParam();
    // The grabs far enough apart that a busy machine, which may run both late, still runs them apart.
    Execution e ({ "--theme", t.nom, "--signal", "bruit:-20+sinus:1500:-12", "--fenetre", "4", "--capture-a",
                   "2:@a.png", "--capture-a", "3.6:@b.png" });
    ASSERT_TRUE (e.termine && e.code == 0) << e.texte;
    EXPECT_TRUE (e.texte.contains ("fenetre 1: ouverte en")) << e.texte;
    EXPECT_TRUE (e.texte.contains ("| vue 1040x776 |")) << e.texte;
    EXPECT_TRUE (e.texte.contains ("erreurs X 0\n")) << e.texte;

    const auto a = e.image ("a.png"), b = e.image ("b.png");
    ASSERT_EQ (a.getBounds().toString(), "0 0 1040 776");
    ASSERT_EQ (b.getBounds().toString(), "0 0 1040 776");

    // The theme asked for is the one painted, around the screen too.
    EXPECT_EQ (texteCouleur (a.getPixelAt (8, 300)), texteCouleur (juce::Colour (t.fond)));

    for (const int x : colonnesLibres)
    {
        for (const int y : lignesCourbe)
            EXPECT_EQ (texteCouleur (pixelEcran (a, x, y)), texteCouleur (juce::Colour (t.accentVif)))
                << "curve at screen column " << x << ", row " << y;
        EXPECT_TRUE (rempli (a, t, x, 292))
            << "no spectrum at screen column " << x << ": " << texteCouleur (pixelEcran (a, x, 292));
        EXPECT_FALSE (rempli (a, t, x, 60))
            << "spectrum too high at screen column " << x << ": " << texteCouleur (pixelEcran (a, x, 60));
    }
    const int pic = colonne (1500.0);
    bool picVu = false;
    for (int x = pic - 2; x <= pic + 2; ++x)
        picVu = picVu || rempli (a, t, x, 60);
    EXPECT_TRUE (picVu) << "no peak around screen column " << pic;

    // The spectrum moves between the two grabs: the noise's ragged top edge changes.
    int changes = 0;
    for (int y = 100; y < zoneEcran.getHeight() - 20; ++y)
        for (int x = 20; x < zoneEcran.getWidth() - 40; ++x)
            if (std::abs (y - 176) > 20 && pixelEcran (a, x, y) != pixelEcran (b, x, y))
                ++changes;
    EXPECT_GT (changes, 200);
}

INSTANTIATE_TEST_SUITE_P (Themes, FenetreTheme, ::testing::ValuesIn (themes),
                          [] (const ::testing::TestParamInfo<Theme>& i) { return std::string (i.param.nom); });

TEST (Fenetre, vingtOuverturesSansFuiteNiChangementDeTaille)
{
    // Each opening tries a smaller and a larger window; each closing happens while the audio runs.
    constexpr int ouvertures = 20;
    // Each opening lasts long enough that a busy machine, which may run its events late, still runs them all.
    Execution e ({ "--signal", "bruit:-20", "--ouvertures", juce::String (ouvertures), "--fenetre", "1", "--taille-a",
                   "0.2:800x600", "--taille-a", "0.35:1400x1000" });
    ASSERT_TRUE (e.termine && e.code == 0) << e.texte;
    EXPECT_TRUE (e.texte.contains ("erreurs X 0\n")) << e.texte;

    const auto tailles = e.lignes ("taille ");
    ASSERT_EQ (tailles.size(), 2 * ouvertures) << e.texte;
    for (const auto& l : tailles)
        EXPECT_TRUE (l.endsWith ("| vue 1040x776")) << l;

    std::vector<juce::int64> memoire;
    for (const auto& l : e.lignes ("fenetre "))
    {
        if (l.contains (": ouverte en"))
        {
            EXPECT_TRUE (l.contains ("| vue 1040x776 |")) << l;
        }
        if (! l.contains (": fermee en"))
            continue;
        EXPECT_GT (l.fromFirstOccurrenceOf ("| audio ", false, false).getIntValue(), 0) << l;
        memoire.push_back (l.fromFirstOccurrenceOf ("| memoire ", false, false).getLargeIntValue());
    }
    ASSERT_EQ (memoire.size(), (size_t) ouvertures) << e.texte;
    // A leak of an editor, its screen's buffers or its window's image would add tens of KiB or more a time.
    EXPECT_LT (memoire.back() - memoire[1], 1024) << "RSS after the 2nd closing " << memoire[1] << " KiB, after the "
                                                  << ouvertures << "th " << memoire.back() << " KiB";
}

TEST (Fenetre, clicDansLaFenetreAtteintLePlugin)
{
    // The pointer moves over the window, then a click on "Linear Phase" in the header: the host hears the
    // change with its gesture, and the new latency; the two mode pills trade their looks.
    // The second grab well after the click, for a busy machine that may run both late.
    Execution e ({ "--signal", "bruit:-30", "--fenetre", "3", "--souris-a", "0.5:500,300", "--capture-a",
                   "0.8:@avant.png", "--clic-a", "1:962,30", "--capture-a", "2.6:@apres.png" });
    ASSERT_TRUE (e.termine && e.code == 0) << e.texte;

    // A point inside each pill's left cap, clear of its text: "Zero Latency" at x 772, "Linear Phase" at 902.
    const auto avant = e.image ("avant.png"), apres = e.image ("apres.png");
    ASSERT_TRUE (avant.isValid() && apres.isValid()) << e.texte;
    const int y = 30, zero = 780, lineaire = 910;
    EXPECT_NE (texteCouleur (avant.getPixelAt (zero, y)), texteCouleur (avant.getPixelAt (lineaire, y)));
    EXPECT_EQ (texteCouleur (apres.getPixelAt (lineaire, y)), texteCouleur (avant.getPixelAt (zero, y)));
    EXPECT_EQ (texteCouleur (apres.getPixelAt (zero, y)), texteCouleur (avant.getPixelAt (lineaire, y)));

    const auto t = e.texte;
    const int geste = t.indexOf ("geste debut parametre 18 \"Phase\"");
    const int valeur = t.indexOf ("parametre 18 \"Phase\" = 1.0000 \"Linear Phase\"");
    EXPECT_GT (geste, t.indexOf ("] clic 962,30")) << t;
    EXPECT_GT (valeur, geste) << t;
    EXPECT_GT (t.indexOf ("geste fin parametre 18 \"Phase\""), valeur) << t;
    EXPECT_TRUE (t.contains ("] latence 8192\n")) << t;
}

TEST (Fenetre, glisserPuisDoubleCliquerUnePoignee)
{
    // Bell 1 (250 Hz, 0 dB, selected) sits at (384.6, 232) in the window. It is grabbed 8 pixels right of its
    // centre and dragged 30 pixels right and 45 up: the band moves by that much along the screen's scales
    // (+5 dB at 9 pixels per dB), not to the pointer. Then a double-click on it puts its gain back to 0 dB.
    // Each grab about two seconds after its event, for a busy machine that may run the editor's repaint late.
    Execution e ({ "--theme", "sombre", "--signal", "bruit:-30", "--fenetre", "6", "--capture-a", "0.5:@avant.png",
                   "--glisser-a", "0.8:393,232:423,187", "--capture-a", "2.6:@glisse.png", "--double-clic-a",
                   "3:415,187", "--capture-a", "5.2:@remis.png" });
    ASSERT_TRUE (e.termine && e.code == 0) << e.texte;

    // Every gesture the window began, it ended; each parameter's changes come inside one.
    for (const juce::String parametre : { "parametre 7 \"Bell 1 Freq\"", "parametre 8 \"Bell 1 Gain\"" })
    {
        int ouverts = 0, debuts = 0;
        for (const auto& l : juce::StringArray::fromLines (e.texte))
        {
            if (l.endsWith ("geste debut " + parametre))
            {
                EXPECT_EQ (ouverts, 0) << l;
                ++ouverts;
                ++debuts;
            }
            else if (l.endsWith ("geste fin " + parametre))
            {
                EXPECT_EQ (ouverts, 1) << l;
                --ouverts;
            }
            else if (l.contains ("] " + parametre + " = "))
            {
                EXPECT_EQ (ouverts, 1) << "a change outside a gesture: " << l;
            }
        }
        EXPECT_EQ (ouverts, 0) << parametre;
        EXPECT_GE (debuts, 3) << parametre; // the drag, the two presses of the double-click
    }

    // The drag's last gain, then the reset; the frequency stays where the drag left it.
    const auto apresGlisse = e.texte.fromFirstOccurrenceOf ("] glisser ", false, false)
                                 .upToFirstOccurrenceOf ("] double-clic ", false, false);
    const auto apresDouble = e.texte.fromFirstOccurrenceOf ("] double-clic ", false, false);
    EXPECT_TRUE (apresGlisse.fromLastOccurrenceOf ("\"Bell 1 Gain\" = ", false, false)
                     .upToFirstOccurrenceOf ("\n", false, false)
                     .endsWith ("\"+5.0\""))
        << apresGlisse;
    EXPECT_TRUE (apresGlisse.contains ("\"Bell 1 Freq\" = ")) << apresGlisse;
    EXPECT_TRUE (apresDouble.contains ("parametre 8 \"Bell 1 Gain\" = 0.5000 \"0.0\"")) << apresDouble;
    EXPECT_FALSE (apresDouble.contains ("\"Bell 1 Freq\" = ")) << apresDouble;

    // In the pictures: the handle, pale on the 0 dB line at first, orange at its new place (307 Hz, +5 dB:
    // centre (414.5, 187)), then pale again on the 0 dB line at that frequency.
    const juce::Colour orange (0xffea580c);
    const auto avant = e.image ("avant.png"), glisse = e.image ("glisse.png"), remis = e.image ("remis.png");
    ASSERT_TRUE (avant.isValid() && glisse.isValid() && remis.isValid()) << e.texte;
    const auto pale = avant.getPixelAt (377, 232);
    EXPECT_NE (texteCouleur (pale), texteCouleur (avant.getPixelAt (377, 260)));
    EXPECT_EQ (texteCouleur (glisse.getPixelAt (408, 187)), texteCouleur (orange));
    EXPECT_NE (texteCouleur (glisse.getPixelAt (377, 232)), texteCouleur (pale));
    EXPECT_EQ (texteCouleur (remis.getPixelAt (408, 232)), texteCouleur (pale));
    EXPECT_NE (texteCouleur (remis.getPixelAt (408, 187)), texteCouleur (orange));
}
