#include "editor/Bandes.h"
#include "editor/Courbe.h"
#include "editor/Ecran.h"
#include "editor/VexaluneEditor.h"
#include "plugin/VexaluneProcessor.h"

#include "OutilsEditeur.h"
#include "outils/AssertionsJuce.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// However a drag on a handle ends, every change gesture it began ends exactly once, before the processor
// goes: a host left with a parameter "touched" stops reading its automation, and JUCE's debug build
// asserts when the processor is destroyed with a gesture open.
namespace
{
struct Seance
{
    std::unique_ptr<VexaluneProcessor> processeur = std::make_unique<VexaluneProcessor>();
    std::unique_ptr<essai::EcouteHote> hote = std::make_unique<essai::EcouteHote> (*processeur);
    std::unique_ptr<VexaluneEditor> editeur { dynamic_cast<VexaluneEditor*> (processeur->createEditor()) };
    std::unique_ptr<VexaluneEditor::Ecran> seul;

    // The editor's screen, or a screen of its own when the case asks for one.
    VexaluneEditor::Ecran& ecran() { return seul != nullptr ? *seul : *editeur->ecran; }

    juce::Point<float> poignee (int k)
    {
        return vexalune::positionPoignee (processeur->apvts, vexalune::tableBandes[(size_t) k], 1008.0f, 352.0f);
    }
    void appuyerEtTirer (int k)
    {
        auto& e = ecran();
        e.mouseDown (essai::souris (e, poignee (k)));
        e.mouseDrag (essai::souris (e, poignee (k) + juce::Point<float> (30.0f, -30.0f)));
    }
};
} // namespace

TEST (GestesEcran, chaqueGesteOuvertSeFermeUneFois)
{
    essai::ThemeEssai theme (true);
    struct Cas
    {
        const char* nom;
        bool ecranSeul;
        std::function<void (Seance&)> jouer;
    };
    const Cas cas[] = {
        { "released", false,
          [] (Seance& s)
          {
              s.appuyerEtTirer (2);
              s.ecran().mouseUp (essai::souris (s.ecran(), { 10.0f, 10.0f }));
          } },
        { "window closed mid-drag", false, [] (Seance& s) { s.appuyerEtTirer (2); } },
        { "screen destroyed mid-drag", true,
          [] (Seance& s)
          {
              s.appuyerEtTirer (5);
              s.seul.reset();
          } },
        // The button is up everywhere but the release never reached the screen: the next tick ends it.
        { "mouse lost", false,
          [] (Seance& s)
          {
              s.appuyerEtTirer (3);
              s.editeur->timerCallback();
              EXPECT_EQ (s.ecran().bandeTiree, -1);
              EXPECT_EQ (s.hote->gestes.back(), "-cloche2Gain");
          } },
        { "second press without a release", false,
          [] (Seance& s)
          {
              s.appuyerEtTirer (2);
              s.appuyerEtTirer (4);
              s.ecran().mouseUp (essai::souris (s.ecran(), { 10.0f, 10.0f }));
          } },
    };

    for (const auto& c : cas)
    {
        const essai::AssertionsJuce assertions;
        Seance s;
        if (c.ecranSeul)
        {
            s.seul = std::make_unique<VexaluneEditor::Ecran> (*s.processeur);
            s.seul->setSize (1008, 352);
        }
        c.jouer (s);
        s.seul.reset();
        s.editeur.reset();

        int debuts = 0;
        for (const auto& g : s.hote->gestes)
            debuts += g.startsWith ("+") ? 1 : 0;
        EXPECT_GE (debuts, 2) << c.nom;
        for (const auto& [id, ouverts] : s.hote->gestesOuverts())
            EXPECT_EQ (ouverts, 0) << c.nom << ": " << id;
        s.hote.reset();
        s.processeur.reset();
        for (const auto& echec : assertions.echecs())
            ADD_FAILURE() << c.nom << ": JUCE asserted at " << echec;
    }
}
