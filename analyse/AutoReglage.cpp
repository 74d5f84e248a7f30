#include "analyse/AutoReglage.h"

#include <climits>
#include <cmath>

namespace morvell::autoreglage
{
namespace
{
constexpr int periodeMs = 100;
constexpr double limiteSecondes = 25.0;

juce::String texte (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}

// Samples in two seconds at the capture's rate. A rate that gives no count (not a number, too large)
// asks for more than any capture can hold.
int deuxSecondes (double frequence)
{
    const double n = 2.0 * frequence;
    if (! (n < (double) INT_MAX))
        return INT_MAX;
    return n > 0.0 ? (int) n : 0;
}

// The parameter's current value in its own units, on its grid.
float valeurReelle (const juce::RangedAudioParameter& p)
{
    const auto& plage = p.getNormalisableRange();
    return plage.snapToLegalValue (plage.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue())));
}
} // namespace

Auto::~Auto()
{
    stopTimer();
    if (fil.joinable())
        fil.join();
}

void Auto::lancer()
{
    bool prepare = false;
    {
        std::lock_guard<std::mutex> l (verrou);
        prepare = capture.getNumSamples() > 0;
    }
    if (! prepare || ! analyse)
    {
        echouer (texte ("le plugin n'est pas encore prêt : relance la lecture"));
        return;
    }
    captures.store (0);
    definirMessage ({});
    debut = horloge();
    etat.store ((int32_t) EtatAuto::ecoute);
    enCapture.store (true);
    startTimer (periodeMs);
}

void Auto::arreter()
{
    enCapture.store (false);
    etat.store ((int32_t) EtatAuto::repos);
    stopTimer();
    definirMessage (texte ("Auto arrêté."));
}

void Auto::restaurer()
{
    appliquer (avant);
    avant.clear();
    etat.store ((int32_t) EtatAuto::repos);
    definirMessage (texte ("Réglages d'avant l'Auto remis."));
}

void Auto::timerCallback()
{
    switch ((EtatAuto) etat.load())
    {
        case EtatAuto::ecoute: finirEcoute(); break;
        case EtatAuto::calcul: finirCalcul(); break;
        case EtatAuto::repos:
        case EtatAuto::applique:
        case EtatAuto::echec:
        default: stopTimer(); break;
    }
}

void Auto::finirEcoute()
{
    const double ecoule = (horloge() - debut) / 1000.0;
    {
        std::lock_guard<std::mutex> l (verrou);
        if (captures.load() < capture.getNumSamples() && ecoule < limiteSecondes)
            return;
    }

    // A worker left from an attempt stopped while it computed must be done with tampon before it is refilled.
    if (fil.joinable())
        fil.join();
    resultatPret.store (false);

    // Held while copying so that a preparation on another thread cannot resize the capture under the copy.
    bool entendu = false;
    double frequenceCopiee = 0.0;
    {
        std::lock_guard<std::mutex> l (verrou);
        enCapture.store (false);
        // Read after switching the capture off: every counted sample is complete, a block still in
        // flight writes only beyond it.
        const int n = captures.load (std::memory_order_acquire);
        entendu = n >= deuxSecondes (frequence);
        if (entendu)
        {
            etat.store ((int32_t) EtatAuto::calcul);
            tampon.setSize (capture.getNumChannels(), n);
            // Read through the channel pointers: the clear flag is the audio thread's to write, and a buffer
            // marked clear holds zeros anyway.
            for (int c = 0; c < capture.getNumChannels(); ++c)
                tampon.copyFrom (c, 0, capture.getReadPointer (c), n);
            frequenceCopiee = frequence;
        }
    }

    if (! entendu)
    {
        echouer (texte ("je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto"));
        return;
    }

    try
    {
        fil = demarrerFil ([this, frequenceCopiee] { calculer (frequenceCopiee); });
    }
    catch (...)
    {
    }
    // Without a worker the result would never come: the attempt ends here.
    if (! fil.joinable())
        echouer (texte ("le calcul a échoué"));
}

void Auto::finirCalcul()
{
    if (! resultatPret.load (std::memory_order_acquire))
        return;
    if (fil.joinable())
        fil.join();
    resultatPret.store (false);

    if (resultat.erreur.isNotEmpty())
    {
        echouer (resultat.erreur);
        return;
    }

    avant.clear();
    if (arbre != nullptr)
        for (const auto& [id, valeur] : resultat.reglages)
            if (auto* p = arbre->getParameter (id))
                avant.emplace_back (id, valeurReelle (*p));

    appliquer (resultat.reglages);
    definirMessage (resultat.resume);
    etat.store ((int32_t) EtatAuto::applique);
    stopTimer();
}

void Auto::appliquer (const std::vector<std::pair<juce::String, float>>& paires)
{
    if (arbre == nullptr)
        return;
    for (const auto& [id, valeur] : paires)
    {
        auto* p = arbre->getParameter (id);
        // A value that is not a number has no place in the range: the parameter keeps its own.
        if (p == nullptr || std::isnan (valeur))
            continue;
        const auto& plage = p->getNormalisableRange();
        const float bornee = valeur < plage.start ? plage.start : juce::jmin (valeur, plage.end);
        p->beginChangeGesture();
        p->setValueNotifyingHost (plage.convertTo0to1 (plage.snapToLegalValue (bornee)));
        p->endChangeGesture();
    }
}

void Auto::echouer (const juce::String& raison)
{
    enCapture.store (false);
    definirMessage ("Auto : " + raison + ".");
    etat.store ((int32_t) EtatAuto::echec);
    stopTimer();
}

void Auto::definirMessage (const juce::String& texteMessage)
{
    const double maintenant = horloge();
    std::lock_guard<std::mutex> l (verrou);
    message = texteMessage;
    instantMessage = maintenant;
}

void Auto::calculer (double frequenceCopiee)
{
    // Made before the call, so that reporting a failure needs no allocation.
    Resultat echecCalcul;
    echecCalcul.erreur = texte ("le calcul a échoué");

    Resultat local;
    try
    {
        local = analyse (tampon, frequenceCopiee);
    }
    catch (...)
    {
        local = std::move (echecCalcul);
    }
    resultat = std::move (local);
    resultatPret.store (true, std::memory_order_release);
}
} // namespace morvell::autoreglage
