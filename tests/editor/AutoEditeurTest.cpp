#include "dsp/IdsParametres.h"
#include "editor/BoutonAuto.h"
#include "editor/Ecran.h"
#include "editor/Textes.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <thread>

namespace
{
using morvell::autoreglage::EtatAuto;

juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

// A kick every half second: a falling sine sweep under a fast decay.
class BoucleKick
{
public:
    explicit BoucleKick (double fs) : frequence (fs) {}

    void remplir (juce::AudioBuffer<float>& bloc)
    {
        const int periode = (int) (0.5 * frequence);
        for (int i = 0; i < bloc.getNumSamples(); ++i, ++position)
        {
            const double t = (double) (position % periode) / frequence;
            const double f = 50.0 + 100.0 * std::exp (-t / 0.03);
            phase += 2.0 * juce::MathConstants<double>::pi * f / frequence;
            if (position % periode == 0)
                phase = 0.0;
            const float x = (float) (0.8 * std::exp (-t / 0.12) * std::sin (phase));
            for (int c = 0; c < bloc.getNumChannels(); ++c)
                bloc.setSample (c, i, x);
        }
    }

private:
    double frequence;
    long long position = 0;
    double phase = 0.0;
};

juce::String message (VexaluneProcessor& p)
{
    const std::lock_guard<std::mutex> verrou (p.autoReglage.verrou);
    return p.autoReglage.message;
}
} // namespace

TEST (AutoEditeur, unClicAvantLaPreparationEstRefuse)
{
    essai::ThemeEssai theme (true);
    VexaluneProcessor processeur;
    std::unique_ptr<VexaluneEditor> editeur (dynamic_cast<VexaluneEditor*> (processeur.createEditor()));
    auto& bouton = *editeur->boutonAuto;
    essai::cliquer (bouton, bouton.getLocalBounds().getCentre().toFloat());

    EXPECT_EQ (processeur.autoReglage.etat.load(), (int) EtatAuto::echec);
    EXPECT_EQ (bouton.texte, "AUTO");
    const auto refus = utf8 ("Auto : le plugin n'est pas encore prêt : relance la lecture.");
    EXPECT_EQ (message (processeur), refus);
    editeur->timerCallback();
    EXPECT_EQ (editeur->dernierMessage, refus);
    EXPECT_EQ (bouton.texte, "AUTO");
    const auto ligne = vexalune::ligneStatut (refus, false, {});
    EXPECT_TRUE (ligne.message);
    EXPECT_EQ (ligne.texte, refus);
}

// The processor plays a kick loop; the Auto button is clicked through its mouse handlers, the timers are
// driven, the result is applied with host gestures and the status line shows its summary; a second click
// puts the previous values back.
TEST (AutoEditeur, boutEnBoutSurUneBoucleDeKick)
{
    essai::ThemeEssai theme (true);
    constexpr double fs = 48000.0;
    constexpr int taille = 512;
    VexaluneProcessor processeur;
    processeur.prepareToPlay (fs, taille);
    std::unique_ptr<VexaluneEditor> editeur (dynamic_cast<VexaluneEditor*> (processeur.createEditor()));
    auto& bouton = *editeur->boutonAuto;
    editeur->choixInstrument.setSelectedId (2, juce::sendNotificationSync); // Kick
    ASSERT_EQ (essai::brut (processeur, vexalune::ids::instrument), 1.0f);

    std::map<juce::String, float> avant;
    for (auto* p : processeur.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            avant[r->getParameterID()] = essai::brut (processeur, r->getParameterID());

    BoucleKick kick (fs);
    juce::AudioBuffer<float> bloc (2, taille);
    juce::MidiBuffer midi;
    int blocs = 0;
    auto jouer = [&]
    {
        kick.remplir (bloc);
        processeur.processBlock (bloc, midi);
        ++blocs;
        if (blocs % 3 == 0)
            editeur->timerCallback();
        if (blocs % 10 == 0)
            processeur.autoReglage.timerCallback();
    };

    // Before the click, some audio: the spectrum moves.
    for (int i = 0; i < 20; ++i)
        jouer();
    EXPECT_FALSE (editeur->ecran->spectreAffiche.empty());

    essai::EcouteHote hote (processeur);
    essai::cliquer (bouton, bouton.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (processeur.autoReglage.etat.load(), (int) EtatAuto::ecoute);
    EXPECT_EQ (bouton.texte, utf8 ("LANCE LA LECTURE…"));

    // Play until the result is applied, the analysis running on its worker meanwhile.
    std::vector<juce::String> textes;
    const auto limite = juce::Time::getMillisecondCounter() + 120000;
    while (processeur.autoReglage.etat.load() != (int) EtatAuto::applique
           && processeur.autoReglage.etat.load() != (int) EtatAuto::echec
           && juce::Time::getMillisecondCounter() < limite)
    {
        jouer();
        if (textes.empty() || textes.back() != bouton.texte)
            textes.push_back (bouton.texte);
        if (processeur.autoReglage.etat.load() == (int) EtatAuto::calcul)
            std::this_thread::yield();
    }
    ASSERT_EQ (processeur.autoReglage.etat.load(), (int) EtatAuto::applique) << message (processeur);
    editeur->timerCallback();
    EXPECT_EQ (bouton.texte, "ANNULER L'AUTO");
    ASSERT_GE (textes.size(), 3u);
    EXPECT_TRUE (textes[1].startsWith (utf8 ("ÉCOUTE… ")));
    EXPECT_NE (std::find (textes.begin(), textes.end(), utf8 ("CALCUL…")), textes.end());

    // The summary is the status line's text, and every written parameter went through a host gesture.
    const auto resume = message (processeur);
    EXPECT_FALSE (resume.isEmpty());
    EXPECT_EQ (resume, processeur.autoReglage.resultat.resume);
    EXPECT_EQ (editeur->dernierMessage, resume);
    EXPECT_EQ (vexalune::ligneStatut (resume, processeur.membre.relie.load(), {})
                   .texte.upToFirstOccurrenceOf (utf8 ("  ·  "), false, false),
               resume);
    const auto& ecrits = processeur.autoReglage.resultat.reglages;
    ASSERT_FALSE (ecrits.empty());
    int gestes = 0;
    for (const auto& g : hote.gestes)
        gestes += g.startsWith ("+") ? 1 : 0;
    EXPECT_EQ (gestes, (int) ecrits.size());

    // A second click puts the earlier values back.
    essai::cliquer (bouton, bouton.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (processeur.autoReglage.etat.load(), (int) EtatAuto::repos);
    EXPECT_EQ (message (processeur), utf8 ("Réglages d'avant l'Auto remis."));
    EXPECT_EQ (bouton.texte, "AUTO");
    for (const auto& [id, valeur] : ecrits)
        EXPECT_NEAR (essai::brut (processeur, id), avant[id], 1.0e-3f) << id;
    editeur->timerCallback();
    EXPECT_EQ (editeur->dernierMessage, utf8 ("Réglages d'avant l'Auto remis."));

    editeur.reset();
    processeur.releaseResources();
}

TEST (AutoEditeur, laSonieRevientHuitSecondesApresUnMessage)
{
    // The status line shows the Auto's message for 8 s, or as long as the Auto listens or computes; then the
    // output loudness again, in this window and in any opened later. Time runs on the Auto's clock.
    essai::ThemeEssai theme (true);
    VexaluneProcessor processeur;
    double maintenant = 5000.0;
    processeur.autoReglage.horloge = [&] { return maintenant; };
    {
        const juce::SpinLock::ScopedLockType verrou (processeur.verrouBilan);
        processeur.bilan.valide = true;
        processeur.bilan.lufs = -14.26;
    }
    const auto sonie = utf8 ("sortie : -14,3 LUFS");
    auto editeur = std::unique_ptr<VexaluneEditor> (dynamic_cast<VexaluneEditor*> (processeur.createEditor()));
    auto statut = [&]
    {
        editeur->timerCallback();
        return editeur->ecran->statut;
    };
    EXPECT_EQ (statut().texte, sonie);

    processeur.autoReglage.etat.store ((int) EtatAuto::applique);
    processeur.autoReglage.definirMessage (utf8 ("Kick : grave resserré."));
    EXPECT_TRUE (statut().message);
    maintenant += 7990.0;
    EXPECT_EQ (statut().texte, utf8 ("Kick : grave resserré."));
    maintenant += 20.0;
    EXPECT_EQ (statut().texte, sonie);
    EXPECT_FALSE (statut().message);
    // The undo offer stays on the button.
    EXPECT_EQ (editeur->boutonAuto->texte, "ANNULER L'AUTO");

    editeur.reset (dynamic_cast<VexaluneEditor*> (processeur.createEditor()));
    EXPECT_EQ (statut().texte, sonie);

    // Listening or computing, however long it takes, the message stays.
    for (const auto etat : { EtatAuto::ecoute, EtatAuto::calcul })
    {
        processeur.autoReglage.etat.store ((int) etat);
        processeur.autoReglage.definirMessage (utf8 ("Auto arrêté."));
        maintenant += 60000.0;
        EXPECT_EQ (statut().texte, utf8 ("Auto arrêté.")) << (int) etat;
    }
    processeur.autoReglage.etat.store ((int) EtatAuto::repos);
    EXPECT_EQ (statut().texte, sonie);
    editeur.reset();
}
