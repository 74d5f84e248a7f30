#include "reseau/Membre.h"

#include "reseau/Json.h"
#include "reseau/Messages.h"
#include "reseau/Ports.h"

#include <cmath>
#include <limits>

namespace morvell::reseau
{
namespace
{
// A JSON number to single precision; beyond float's range it becomes an infinity (never undefined).
float versFloat (const juce::var& v)
{
    const auto d = static_cast<double> (v);
    constexpr double plusGrand = std::numeric_limits<float>::max();
    if (d > plusGrand)
        return std::numeric_limits<float>::infinity();
    if (d < -plusGrand)
        return -std::numeric_limits<float>::infinity();
    return (float) d;
}
} // namespace

Membre::Membre (const juce::String& p, const juce::String& r, const juce::String& v)
    : juce::Thread ("Reseau Morvell"), plugin (p), role (r), version (v), id (juce::Uuid().toString())
{
}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
    stopThread (3000);
    std::unique_ptr<Connexion> ancienne;
    {
        std::lock_guard<std::mutex> l (verrou);
        ancienne = std::move (connexion);
    }
}

void Membre::run()
{
    while (! threadShouldExit())
    {
        if (relie)
        {
            if (onParametres)
            {
                const auto liste = onParametres();
                const auto texte = texteJson (liste);
                if (texte != derniersParametres)
                {
                    derniersParametres = texte;
                    envoyer (messageParametres (liste));
                }
            }
            wait (250);
            continue;
        }

        chercherChef();
        if (relie)
        {
            const auto bonjour = construireBonjour();
            derniersParametres = texteJson (bonjour["parametres"]);
            std::lock_guard<std::mutex> l (verrou);
            if (connexion != nullptr)
                connexion->sendMessage (jsonVersBloc (bonjour));
        }
        else
        {
            std::unique_ptr<Connexion> ancienne;
            std::lock_guard<std::mutex> l (verrou);
            ancienne = std::move (connexion);
        }
        wait (relie ? 250 : 2000);
    }
}

// One pass over the six ports, keeping the first that accepts. The replaced connection is deleted
// outside verrou: its reader thread is joined, and no sender should wait on that.
void Membre::chercherChef()
{
    const int base = portDeBase();
    for (int port = base; port < base + nombrePortsEssayes && ! threadShouldExit(); ++port)
    {
        auto nouvelle = std::make_unique<Connexion> (*this);
        if (! nouvelle->connectToSocket ("127.0.0.1", port, 250))
            continue;

        std::unique_ptr<Connexion> ancienne;
        std::lock_guard<std::mutex> l (verrou);
        ancienne = std::move (connexion);
        connexion = std::move (nouvelle);
        relie = true;
        derniersParametres = {};
        return;
    }
}

juce::var Membre::construireBonjour()
{
    juce::String nom;
    {
        std::lock_guard<std::mutex> l (verrou);
        nom = piste;
    }
    const auto parametres = onParametres ? onParametres() : juce::var (juce::Array<juce::var>());
    return messageBonjour (id, plugin, role, version, nom, logiciel, parametres);
}

void Membre::envoyer (const juce::var& message)
{
    std::lock_guard<std::mutex> l (verrou);
    if (connexion != nullptr && relie)
        connexion->sendMessage (jsonVersBloc (message));
}

void Membre::definirPiste (const juce::String& nom)
{
    {
        std::lock_guard<std::mutex> l (verrou);
        if (nom == piste)
            return;
        piste = nom;
    }
    envoyer (messagePiste (nom));
}

void Membre::recevoir (const juce::var& message)
{
    if (message["type"].toString() != "regler")
        return;
    const auto parametre = message["parametre"].toString();
    auto* objet = message.getDynamicObject();
    if (objet != nullptr && objet->hasProperty ("brut"))
    {
        if (onReglerBrut)
            onReglerBrut (parametre, versFloat (message["brut"]));
    }
    else if (onRegler)
    {
        onRegler (parametre, versFloat (message["valeur"]));
    }
}

Membre::Connexion::Connexion (Membre& m) : ConnexionReseau (m.surFilMessages, numeroReseau), membre (m) {}

Membre::Connexion::~Connexion()
{
    disconnect (Notifier::non);
}

void Membre::Connexion::connectionLost()
{
    membre.relie = false;
}

void Membre::Connexion::messageReceived (const juce::MemoryBlock& charge)
{
    membre.recevoir (blocVersJson (charge));
}
} // namespace morvell::reseau
