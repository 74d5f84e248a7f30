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
bool estNombre (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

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

// What recevoir reads of a "regler", and nothing more: a large value never reaches the message thread
// (where even freeing it would cost), and one that is not a number becomes null.
juce::var reglerReduit (const juce::var& message)
{
    auto* reduit = new juce::DynamicObject();
    reduit->setProperty ("type", "regler");
    reduit->setProperty ("parametre", message["parametre"].toString());
    for (const char* cle : { "brut", "valeur" })
        if (const auto* v = message.getDynamicObject()->getProperties().getVarPointer (cle))
            reduit->setProperty (cle, estNombre (*v) ? *v : juce::var());
    return juce::var (reduit);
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
    oublierConnexion();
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
            oublierConnexion();
        }
        wait (relie ? 250 : 2000);
    }
}

// One pass over the six ports, keeping the first whose peer greets as the leader does. Whatever else
// accepts (a server that waits for a request, a stale process) hears nothing and is dropped after
// delaiAccueilMs. A dropped or replaced connection is deleted outside verrou: its reader thread is
// joined, and no sender should wait on that.
void Membre::chercherChef()
{
    const int base = portDeBase();
    for (int port = base; port < base + nombrePortsEssayes && ! threadShouldExit(); ++port)
    {
        auto nouvelle = std::make_unique<Connexion> (*this);
        const int local = essais.portLocal ? essais.portLocal (port) : 0;
        if (! nouvelle->connectToSocket ("127.0.0.1", port, 250, local) || ! nouvelle->attendreAccueil (delaiAccueilMs))
            continue;
        if (essais.avantLiaison)
            essais.avantLiaison (*nouvelle);

        std::unique_ptr<Connexion> ancienne;
        std::lock_guard<std::mutex> l (verrou);
        ancienne = std::move (connexion);
        connexion = std::move (nouvelle);
        courante = connexion.get();
        relie = true;
        // A loss handled before the line above found another current connection and left relie alone.
        if (connexion->perdue || ! connexion->isConnected())
            relie = false;
        derniersParametres = {};
        return;
    }
}

void Membre::oublierConnexion()
{
    std::unique_ptr<Connexion> ancienne;
    std::lock_guard<std::mutex> l (verrou);
    ancienne = std::move (connexion);
    courante = nullptr;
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
    const auto* brut = objet != nullptr ? objet->getProperties().getVarPointer ("brut") : nullptr;
    const auto* valeur = objet != nullptr ? objet->getProperties().getVarPointer ("valeur") : nullptr;
    // A value that is not a number changes nothing; a "regler" with neither member sets 0.
    if (brut != nullptr)
    {
        if (onReglerBrut && estNombre (*brut))
            onReglerBrut (parametre, versFloat (*brut));
    }
    else if (onRegler && (valeur == nullptr || estNombre (*valeur)))
    {
        onRegler (parametre, valeur != nullptr ? versFloat (*valeur) : 0.0f);
    }
}

Membre::Connexion::Connexion (Membre& m) : ConnexionReseau (m.surFilMessages, numeroReseau), membre (m) {}

Membre::Connexion::~Connexion()
{
    disconnect (Notifier::non);
}

bool Membre::Connexion::attendreAccueil (int delaiMs)
{
    const auto limite = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (! accueillie && isConnected() && ! membre.threadShouldExit()
           && juce::Time::getMillisecondCounterHiRes() < limite)
        accueil.wait (20);
    return accueillie;
}

void Membre::Connexion::connectionLost()
{
    perdue = true;
    if (membre.courante == this)
        membre.relie = false;
}

void Membre::Connexion::trameRecue (juce::MemoryBlock charge)
{
    auto message = blocVersJson (charge);
    charge.reset();
    const auto type = message["type"].toString();
    if (type == "bienvenue")
    {
        accueillie = true;
        accueil.signal();
    }
    else if (type == "regler" && accueillie)
    {
        const auto reglage = reglerReduit (message);
        message = juce::var();
        mettreEnFile ([this, reglage] { membre.recevoir (reglage); });
    }
}
} // namespace morvell::reseau
