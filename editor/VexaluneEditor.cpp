/*
 * Builds the plugin window: it creates every child control, binds knobs and the instrument menu to
 * processor parameters, and lays them out in fixed zones. Pills route clicks to the editor's
 * handlers for band, slope, dynamic, phase and compressor, and the screen reports band picks
 * through onChoixBande. A Suivi member calls appliquerTheme when the system's dark mode changes. A
 * 33 ms timer runs for the editor's lifetime.
 */
#include "editor/VexaluneEditor.h"

#include "dsp/IdsParametres.h"
#include "editor/Bandes.h"
#include "editor/Bouton.h"
#include "editor/BoutonAuto.h"
#include "editor/Ecran.h"
#include "editor/Palette.h"
#include "editor/Pilule.h"
#include "editor/VuReduction.h"
#include "plugin/Parametres.h"
#include "plugin/VexaluneProcessor.h"

namespace
{
juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

// Places a child of w x h in the middle of a cell (integer division, towards zero).
juce::Rectangle<int> centre (juce::Rectangle<int> cellule, int w, int h)
{
    // Integer division rounds towards zero, and a child wider than its cell gets a negative
    // offset: a 104-wide pill over a 92-wide knob starts 6 pixels to its left.
    return { cellule.getX() + (cellule.getWidth() - w) / 2, cellule.getY() + (cellule.getHeight() - h) / 2, w, h };
}

void colorierLook (juce::LookAndFeel_V4& look, const vexalune::Palette& p, bool clair)
{
    using vexalune::CouleurPalette;
    // The dark look uses these fixed oranges for the arrow and focus outline, and the light one
    // takes the palette's accent; both highlight menu rows in dark orange with white text.
    const juce::Colour orangeVif (0xfffb923c), orangeFonce (0xffc2410c);
    look.setColour (juce::ComboBox::backgroundColourId, p[CouleurPalette::panneau]);
    look.setColour (juce::ComboBox::outlineColourId, p[CouleurPalette::bordure]);
    look.setColour (juce::ComboBox::textColourId, p[CouleurPalette::textePrincipal]);
    look.setColour (juce::ComboBox::arrowColourId, clair ? p[CouleurPalette::accent] : orangeVif);
    look.setColour (juce::ComboBox::focusedOutlineColourId, clair ? p[CouleurPalette::accent] : orangeVif);
    look.setColour (juce::PopupMenu::backgroundColourId, p[CouleurPalette::panneau]);
    look.setColour (juce::PopupMenu::textColourId, p[CouleurPalette::textePrincipal]);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, orangeFonce);
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    // Only the light look sets the button, header and scrollbar colours; the dark one keeps the
    // LookAndFeel_V4 defaults for them.
    if (clair)
    {
        look.setColour (juce::ComboBox::buttonColourId, p[CouleurPalette::panneau]);
        look.setColour (juce::PopupMenu::headerTextColourId, p[CouleurPalette::texteDiscret]);
        look.setColour (juce::ScrollBar::thumbColourId, p[CouleurPalette::bordure]);
    }
}
} // namespace

VexaluneEditor::VexaluneEditor (VexaluneProcessor& p)
    : juce::AudioProcessorEditor (p), processeur (p), suivi ([this] (bool sombre) { appliquerTheme (sombre); })
{
    // The children exist before setSize, since setSize calls resized, which places them; then band
    // 2 is chosen and the dependent controls updated before the theme is applied from the state
    // Suivi read.
    creerEnfants();
    setResizable (false, false);
    setSize (1040, 776);
    choisirBande (2);
    majVisibilite();
    majComp();
    majLien();
    appliquerTheme (suivi.dernierSombre);
    // 33 ms gives about 30 timer callbacks a second.
    startTimer (33);
}

VexaluneEditor::~VexaluneEditor()
{
    // The timer stops first so no callback runs during teardown. The attachment is released while
    // the combo box still exists. Look-and-feel pointers are cleared because JUCE asserts when a
    // LookAndFeel is destroyed while a component still uses it.
    stopTimer();
    attacheInstrument.reset();
    choixInstrument.setLookAndFeel (nullptr);
    infobulles.setLookAndFeel (nullptr);
}

std::vector<VexaluneEditor::Bouton*> VexaluneEditor::boutonsComp() const
{
    // This order is the left-to-right order in which resized lays out the compressor knobs.
    return { boutonCompSeuil.get(),   boutonCompRatio.get(), boutonCompAttaque.get(),
             boutonCompRelache.get(), boutonCompGain.get(),  boutonCompMix.get() };
}

void VexaluneEditor::creerEnfants()
{
    ecran = std::make_unique<Ecran> (processeur);
    ecran->onChoixBande = [this] (int bande) { choisirBande (bande); };
    addAndMakeVisible (*ecran);

    boutonFreq = std::make_unique<Bouton> (processeur, "FREQ");
    boutonGain = std::make_unique<Bouton> (processeur, "GAIN");
    boutonQ = std::make_unique<Bouton> (processeur, "Q");
    boutonVolume = std::make_unique<Bouton> (processeur, "VOLUME");
    // Only volume and pan are attached here; FREQ, GAIN, Q and THRESHOLD are created without an
    // attachment.
    boutonVolume->attacher (vexalune::ids::volume);
    boutonVolume->setTooltip (utf8 ("Volume : le niveau de sortie de la piste, après l'EQ et le comp (c'est aussi ce "
                                    "que règle Ostervia quand il équilibre ton mix)."));
    boutonPan = std::make_unique<Bouton> (processeur, "PAN");
    boutonPan->attacher (vexalune::ids::pan);
    boutonPan->setTooltip (utf8 ("Pan : la place de la piste entre la gauche et la droite (C = au centre). Ostervia "
                                 "le règle aussi pendant le mix automatique."));
    for (auto* b : { boutonFreq.get(), boutonGain.get(), boutonQ.get(), boutonVolume.get(), boutonPan.get() })
        addAndMakeVisible (*b);

    for (int k = 0; k < vexalune::nombreBandes; ++k)
    {
        const auto& bande = vexalune::tableBandes[(size_t) k];
        auto pilule = std::make_unique<Pilule> (utf8 (bande.nomBande));
        pilule->onClic = [this, k] { choisirBande (k); };
        pilule->setTooltip (utf8 (bande.aide));
        addAndMakeVisible (*pilule);
        pilulesBandes.push_back (std::move (pilule));
    }

    pilulePente = std::make_unique<Pilule> ("12 dB/oct");
    pilulePente->onClic = [this] { basculerPente(); };
    pilulePente->setTooltip (utf8 ("La pente du filtre : 12 dB/oct (doux) ou 24 dB/oct (raide)."));
    // The slope, dynamic and threshold controls are added hidden with addChildComponent, unlike
    // the others.
    addChildComponent (*pilulePente);

    piluleDynamique = std::make_unique<Pilule> ("OFF");
    piluleDynamique->onClic = [this] { basculerDynamique(); };
    piluleDynamique->setTooltip (
        utf8 ("Dynamic : la cloche n'agit que quand sa zone de fréquences dépasse le Threshold. Gain négatif : elle "
              "calme la zone seulement quand elle ressort ; Gain positif : elle la réveille seulement quand elle joue. "
              "Le Gain devient le maximum, atteint 10 dB au-dessus du Threshold."));
    addChildComponent (*piluleDynamique);

    boutonSeuil = std::make_unique<Bouton> (processeur, "THRESHOLD");
    boutonSeuil->setTooltip (utf8 ("Threshold : le niveau de la zone de la cloche (en dBFS) à partir duquel elle agit, "
                                   "quand Dynamic est allumé. Tout le Gain est appliqué 10 dB au-dessus."));
    addChildComponent (*boutonSeuil);

    boutonAuto = std::make_unique<BoutonAuto> (processeur);
    boutonAuto->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    boutonAuto->setTooltip (utf8 ("Auto : lance la lecture et clique. Il écoute ta piste 6 secondes, puis règle les "
                                  "boutons d'après le son. Clique encore pour revenir aux réglages d'avant."));
    addAndMakeVisible (*boutonAuto);

    creerChoixInstrument();

    piluleZeroLatence = std::make_unique<Pilule> ("Zero Latency");
    piluleZeroLatence->onClic = [this] { choisirPhase (0); };
    piluleZeroLatence->setTooltip (utf8 ("Zero Latency : comme un égaliseur analogique, aucune latence. Le bon choix "
                                         "sur la plupart des pistes."));
    addAndMakeVisible (*piluleZeroLatence);

    pilulePhaseLineaire = std::make_unique<Pilule> ("Linear Phase");
    pilulePhaseLineaire->onClic = [this] { choisirPhase (1); };
    pilulePhaseLineaire->setTooltip (
        utf8 ("Linear Phase : la même courbe, sans aucune rotation de phase (toutes les fréquences restent alignées). "
              "Idéal sur le master, les bus et les pistes doublées. Latence d'environ 170 ms, compensée par ton "
              "logiciel ; sur une coupe très raide dans le grave, un léger pré-écho avant les attaques."));
    addAndMakeVisible (*pilulePhaseLineaire);

    piluleComp = std::make_unique<Pilule> ("OFF");
    piluleComp->onClic = [this] { basculerComp(); };
    piluleComp->setTooltip (
        utf8 ("Comp On / Off : allume ou éteint le compresseur (éteint, il ne touche pas au son)."));
    addAndMakeVisible (*piluleComp);

    // Each row holds a reference to a member pointer, so the loop below fills the editor's own
    // members; the strings are literals that outlive the loop.
    struct BoutonComp
    {
        std::unique_ptr<Bouton>& membre;
        const char* legende;
        const char* id;
        const char* aide;
    };
    const BoutonComp table[] = {
        { boutonCompSeuil, "THRESHOLD", vexalune::ids::compSeuil,
          "Threshold : le niveau à partir duquel le compresseur agit. Plus il est bas, plus le son est compressé." },
        { boutonCompRatio, "RATIO", vexalune::ids::compRatio,
          "Ratio : la force de la compression au-dessus du Threshold (2:1 doux, 4:1 net, 10:1 et plus : presque un "
          "limiteur)." },
        { boutonCompAttaque, "ATTACK", vexalune::ids::compAttaque,
          "Attack : la vitesse à laquelle il réagit. Court : il attrape les attaques. Long : il les laisse passer "
          "(plus de punch)." },
        { boutonCompRelache, "RELEASE", vexalune::ids::compRelache,
          "Release : le temps qu'il met à relâcher quand le son redescend." },
        { boutonCompGain, "MAKE-UP", vexalune::ids::compGain, "Make-Up : remonte le niveau après la compression." },
        { boutonCompMix, "MIX", vexalune::ids::compMix,
          "Mix : le mélange du son compressé et du son d'origine (compression parallèle). 100 % = tout compressé." },
    };
    for (const auto& b : table)
    {
        b.membre = std::make_unique<Bouton> (processeur, b.legende);
        b.membre->attacher (b.id);
        b.membre->setTooltip (utf8 (b.aide));
        addAndMakeVisible (*b.membre);
    }

    vuReduction = std::make_unique<VuReduction>();
    vuReduction->setTooltip (
        utf8 ("GR : de combien le compresseur baisse le son en ce moment (réduction de gain, en dB)."));
    addAndMakeVisible (*vuReduction);
}

void VexaluneEditor::creerChoixInstrument()
{
    choixInstrument.addItem ("Instrument : Auto", 1);
    const auto& instruments = vexalune::listeInstruments();
    // ComboBox item IDs must be nonzero: the fixed Auto item is ID 1 and list entry k gets ID k +
    // 1, so list entry 0 is not added and its ID goes to the Auto item.
    for (int k = 1; k < instruments.size(); ++k)
        choixInstrument.addItem (instruments[k], k + 1);

    colorierLook (lookSombre, vexalune::paletteSombre, false);
    colorierLook (lookClair, vexalune::paletteClaire, true);
    // Both looks are coloured once here; the menu starts with the dark one.
    choixInstrument.setLookAndFeel (&lookSombre);

    choixInstrument.setTooltip (
        utf8 ("Instrument : dis à Vexalune ce qu'il y a sur cette piste (Kick, Snare, Bass, Vocal…). Le bouton AUTO et "
              "le mix automatique d'Ostervia s'en servent en priorité, avant le nom de la piste et le son. « Ne pas "
              "toucher » : le mix auto laisse cette piste telle quelle."));
    // The attachment is made after the items exist, so the parameter's current value can select
    // one.
    attacheInstrument = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processeur.apvts, vexalune::ids::instrument, choixInstrument);
    addAndMakeVisible (choixInstrument);
}

void VexaluneEditor::resized()
{
    const int w = getWidth();
    zoneEntete = { 16, 10, w - 32, 40 };
    zoneEcran = { 16, 56, w - 32, 352 };
    zoneBandes = { 16, 418, w - 192, 146 };
    zoneComp = { 16, 574, w - 192, 146 };
    zoneSortie = { w - 166, 418, 150, 302 };
    // The zones are stored even before the children exist, because the placement below
    // dereferences the children and indexes every band pill.
    if (ecran == nullptr || pilulesBandes.size() != (size_t) vexalune::nombreBandes)
        return;

    ecran->setBounds (zoneEcran);

    auto entete = zoneEntete;
    // Each header cell is cut from the right, with its child centred in it at 30 pixels high: at
    // width 1040 the header ends at x 1024, so Linear Phase gets 900..1024 and sits at x 902, y
    // 15.
    auto cellule = [&] (int n, int w2, juce::Component& c)
    {
        const auto r = entete.removeFromRight (n);
        c.setBounds (centre (r, w2, 30));
    };
    cellule (124, 120, *pilulePhaseLineaire);
    entete.removeFromRight (6);
    cellule (124, 120, *piluleZeroLatence);
    entete.removeFromRight (14);
    cellule (156, 152, *boutonAuto);
    entete.removeFromRight (10);
    cellule (190, 186, choixInstrument);

    boutonVolume->setBounds (centre (zoneSortie, 120, 122).translated (0, -92));
    boutonPan->setBounds (centre (zoneSortie, 120, 122).translated (0, 36));

    auto bandes = zoneBandes.reduced (16, 12);
    auto bloc = bandes.removeFromLeft (352);
    // The band pills fill two rows of four 88-pixel cells, each reduced to 82 wide, with 8 pixels
    // between the rows.
    for (int rangee = 0; rangee < 2; ++rangee)
    {
        if (rangee == 1)
            bloc.removeFromTop (8);
        auto ligne = bloc.removeFromTop (30);
        for (int k = rangee * 4; k < juce::jmin (rangee * 4 + 4, vexalune::nombreBandes); ++k)
            pilulesBandes[(size_t) k]->setBounds (ligne.removeFromLeft (88).reduced (3, 0));
    }
    bandes.removeFromLeft (8);
    // At width 1040 the band knobs start at x 392 and take 92 pixels each; the DYNAMIC box spans
    // 668..740 and THRESHOLD 740..832.
    boutonFreq->setBounds (bandes.removeFromLeft (92));
    boutonGain->setBounds (bandes.removeFromLeft (92));
    boutonQ->setBounds (bandes.removeFromLeft (92));
    // The slope pill is centred on the Q knob's bounds and so takes its place, which needs Q
    // placed first.
    pilulePente->setBounds (centre (boutonQ->getBounds(), 104, 30));
    zoneDynamique = bandes.removeFromLeft (72);
    piluleDynamique->setBounds (centre (zoneDynamique.reduced (0, 18), 62, 28));
    boutonSeuil->setBounds (bandes.removeFromLeft (92));

    auto comp = zoneComp.reduced (16, 12);
    const auto colonne = comp.removeFromLeft (150);
    // The compressor pill is the rightmost 64 pixels of the 150-pixel column, 28 high.
    piluleComp->setBounds (colonne.withTrimmedLeft (colonne.getWidth() - 64).withHeight (28));
    comp.removeFromLeft (14);
    vuReduction->setBounds (comp.removeFromRight (66));
    comp.removeFromRight (8);
    // Six equal widths from what remains: at width 1040 that is 578 / 6 = 96, and the 2 leftover
    // pixels stay empty on the right.
    const int largeur = comp.getWidth() / 6;
    for (auto* b : boutonsComp())
        b->setBounds (comp.removeFromLeft (largeur));
}
