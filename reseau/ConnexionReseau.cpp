#include "reseau/ConnexionReseau.h"

#include <cmath>

namespace morvell::reseau
{
// Lets callbacks posted to the message thread find out whether their connection still takes them.
struct ConnexionReseau::Garde
{
    explicit Garde (ConnexionReseau& c) : connexion (c) {}

    template <typename Fn>
    void siSure (Fn&& fn)
    {
        const juce::ScopedLock l (verrou);
        if (sure)
            fn (connexion);
    }

    void rendre (bool s)
    {
        const juce::ScopedLock l (verrou);
        sure = s;
    }

    juce::CriticalSection verrou;
    ConnexionReseau& connexion;
    bool sure = false;
};

struct ConnexionReseau::Rappel : public juce::MessageManager::MessageBase
{
    enum class Genre
    {
        connexion,
        perte,
        message
    };

    Rappel (std::shared_ptr<Garde> g, Genre k, juce::MemoryBlock c)
        : garde (std::move (g)), genre (k), charge (std::move (c))
    {
    }

    void messageCallback() override { executer (*garde, genre, charge); }

    static void executer (Garde& g, Genre genre, const juce::MemoryBlock& charge)
    {
        g.siSure (
            [&] (ConnexionReseau& c)
            {
                switch (genre)
                {
                    case Genre::connexion: c.connectionMade(); break;
                    case Genre::perte: c.connectionLost(); break;
                    case Genre::message: c.messageReceived (charge); break;
                }
            });
    }

    std::shared_ptr<Garde> garde;
    Genre genre;
    juce::MemoryBlock charge;
};

class ConnexionReseau::Lecteur : public juce::Thread
{
public:
    explicit Lecteur (ConnexionReseau& c) : juce::Thread ("Reseau Morvell lecture"), connexion (c) {}
    void run() override { connexion.lire(); }

private:
    ConnexionReseau& connexion;
};

ConnexionReseau::ConnexionReseau (bool rappelsSurFilMessages, juce::uint32 numero)
    : surFilMessages (rappelsSurFilMessages), numeroEntete (numero), garde (std::make_shared<Garde> (*this)),
      lecteur (std::make_unique<Lecteur> (*this))
{
}

ConnexionReseau::~ConnexionReseau()
{
    disconnect (Notifier::non);
}

juce::MemoryBlock ConnexionReseau::construireTrame (juce::uint32 numero, const juce::MemoryBlock& charge)
{
    const auto taille = (juce::uint32) charge.getSize();
    juce::MemoryBlock trame (8 + charge.getSize());
    auto* p = static_cast<juce::uint8*> (trame.getData());
    for (int i = 0; i < 4; ++i)
    {
        p[i] = (juce::uint8) (numero >> (8 * i));
        p[4 + i] = (juce::uint8) (taille >> (8 * i));
    }
    trame.copyFrom (charge.getData(), 8, charge.getSize());
    return trame;
}

bool ConnexionReseau::connectToSocket (const juce::String& adresse, int port, int delaiMs)
{
    disconnect (Notifier::non);
    const auto d = systeme::connecter (adresse.toRawUTF8(), port, delaiMs);
    if (d == systeme::aucun)
        return false;
    initialiserAvecSocket (d);
    return true;
}

void ConnexionReseau::initialiserAvecSocket (systeme::Descripteur descripteur)
{
    socket = descripteur;
    ouverte = true;
    garde->rendre (true);
    signalerConnexion();
    lecteur->startThread();
}

void ConnexionReseau::disconnect (Notifier notifier)
{
    std::lock_guard<std::mutex> l (verrouDeconnexion);
    const auto d = socket.load();
    lecteur->signalThreadShouldExit();
    systeme::couper (d);
    if (juce::Thread::getCurrentThread() != lecteur.get())
        lecteur->stopThread (-1);
    {
        std::lock_guard<std::mutex> e (verrouEnvoi);
        systeme::fermer (d);
        socket = systeme::aucun;
        ouverte = false;
    }
    if (notifier == Notifier::oui)
        signalerPerte();
    else
        garde->rendre (false);
}

bool ConnexionReseau::isConnected() const
{
    return ouverte && socket.load() != systeme::aucun;
}

bool ConnexionReseau::sendMessage (const juce::MemoryBlock& charge)
{
    const auto trame = construireTrame (numeroEntete, charge);
    std::lock_guard<std::mutex> l (verrouEnvoi);
    const auto d = socket.load();
    if (d == systeme::aucun || ! ouverte)
        return false;

    const auto* octets = static_cast<const char*> (trame.getData());
    const size_t total = trame.getSize();
    size_t envoyes = 0;
    const auto limite = juce::Time::getMillisecondCounterHiRes() + delaiEnvoiMs;
    while (envoyes < total)
    {
        const auto n = systeme::envoyer (d, octets + envoyes, total - envoyes);
        if (n > 0)
        {
            envoyes += (size_t) n;
            continue;
        }
        const int reste = (int) std::ceil (limite - juce::Time::getMillisecondCounterHiRes());
        if (n != systeme::ilFautAttendre || reste <= 0)
            break;
        systeme::attendreEcriture (d, reste);
    }
    if (envoyes == total)
        return true;

    // The reader then sees the end of the stream and reports the loss.
    ouverte = false;
    systeme::couper (d);
    return false;
}

ConnexionReseau::Lecture ConnexionReseau::lireExactement (void* destination, size_t n, size_t& lus)
{
    const auto d = socket.load();
    lus = 0;
    while (lus < n)
    {
        if (lecteur->threadShouldExit())
            return Lecture::arret;
        const auto attente = systeme::attendreLecture (d, 100);
        if (attente == systeme::Attente::delai)
            continue;
        if (attente == systeme::Attente::erreur)
            return Lecture::fermee;
        const auto recus = systeme::recevoir (d, static_cast<char*> (destination) + lus, n - lus);
        if (recus > 0)
            lus += (size_t) recus;
        else if (recus != systeme::ilFautAttendre)
            return Lecture::fermee;
    }
    return Lecture::complete;
}

ConnexionReseau::Lecture ConnexionReseau::ignorer (size_t n)
{
    char tampon[16384];
    while (n > 0)
    {
        size_t lus = 0;
        const auto r = lireExactement (tampon, std::min (n, sizeof (tampon)), lus);
        if (r != Lecture::complete)
            return r;
        n -= lus;
    }
    return Lecture::complete;
}

ConnexionReseau::Lecture ConnexionReseau::viderJusquALaFin()
{
    char tampon[4096];
    for (;;)
    {
        size_t lus = 0;
        const auto r = lireExactement (tampon, 1, lus);
        if (r != Lecture::complete)
            return r;
        // Drain whatever else is already there without waiting for a full buffer.
        while (systeme::recevoir (socket.load(), tampon, sizeof (tampon)) > 0)
        {
        }
    }
}

// Reader thread: one frame after another until the peer closes or disconnect() stops it.
void ConnexionReseau::lire()
{
    for (;;)
    {
        juce::uint8 entete[8];
        size_t lus = 0;
        auto r = lireExactement (entete, sizeof (entete), lus);
        if (r == Lecture::complete)
        {
            const auto longueur = (juce::int32) juce::ByteOrder::littleEndianInt (entete + 4);
            if (juce::ByteOrder::littleEndianInt (entete) != numeroEntete)
            {
                // Out of step for good: nothing more is delivered, but the peer's close is still reported.
                r = viderJusquALaFin();
            }
            else if (longueur <= 0)
            {
                continue;
            }
            else if (longueur > tailleMaxCharge)
            {
                r = ignorer ((size_t) longueur);
            }
            else
            {
                juce::MemoryBlock charge ((size_t) longueur, true);
                r = lireExactement (charge.getData(), charge.getSize(), lus);
                // A payload cut short by the close goes out zero-filled, then the loss is reported.
                if (r != Lecture::arret)
                    livrer (std::move (charge));
            }
            if (r == Lecture::complete)
                continue;
        }
        if (r == Lecture::fermee)
        {
            // Later sends then fail at once instead of filling the socket's buffer.
            ouverte = false;
            systeme::couper (socket.load());
            signalerPerte();
        }
        return;
    }
}

void ConnexionReseau::signalerConnexion()
{
    if (! rappelConnexion.exchange (true))
        appeler ((int) Rappel::Genre::connexion, {});
}

void ConnexionReseau::signalerPerte()
{
    if (rappelConnexion.exchange (false))
        appeler ((int) Rappel::Genre::perte, {});
}

void ConnexionReseau::livrer (juce::MemoryBlock charge)
{
    appeler ((int) Rappel::Genre::message, std::move (charge));
}

// Reader thread, or the thread that connects: the callback goes to the message thread when asked.
void ConnexionReseau::appeler (int genre, juce::MemoryBlock charge)
{
    if (surFilMessages)
        (new Rappel (garde, (Rappel::Genre) genre, std::move (charge)))->post();
    else
        Rappel::executer (*garde, (Rappel::Genre) genre, charge);
}
} // namespace morvell::reseau
