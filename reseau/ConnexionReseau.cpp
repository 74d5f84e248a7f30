#include "reseau/ConnexionReseau.h"

#include "reseau/SocketSysteme.h"

#include <cmath>

namespace morvell::reseau
{
// Lets callbacks posted to the message thread find out whether their connection still takes them, and
// counts the frames that wait there.
struct ConnexionReseau::Garde
{
    template <typename Fn>
    void siSure (Fn&& fn)
    {
        const juce::ScopedLock l (verrou);
        if (sure)
            fn();
    }

    void rendre (bool s)
    {
        const juce::ScopedLock l (verrou);
        sure = s;
    }

    juce::CriticalSection verrou;
    bool sure = false;
    std::atomic<int> enFile { 0 };
    juce::WaitableEvent place; // a queued frame was taken, or the reader must stop
};

struct ConnexionReseau::Rappel : public juce::MessageManager::MessageBase
{
    Rappel (std::shared_ptr<Garde> g, std::function<void()> f, bool c)
        : garde (std::move (g)), fn (std::move (f)), compte (c)
    {
        if (compte)
            ++garde->enFile;
    }

    // Taken or thrown away (a message loop that stops deletes what it still holds): a place either way.
    ~Rappel() override
    {
        fn = nullptr;
        if (compte)
        {
            --garde->enFile;
            garde->place.signal();
        }
    }

    void messageCallback() override { garde->siSure (fn); }

    std::shared_ptr<Garde> garde;
    std::function<void()> fn;
    const bool compte;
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
    : surFilMessages (rappelsSurFilMessages), numeroEntete (numero), garde (std::make_shared<Garde>()),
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

bool ConnexionReseau::connectToSocket (const juce::String& adresse, int port, int delaiMs, int portLocal)
{
    disconnect (Notifier::non);
    const auto d = systeme::connecter (adresse.toRawUTF8(), port, delaiMs, portLocal);
    if (d == systeme::aucun)
        return false;
    // Nobody listens on that port, and while this lasted a leader that starts later could not take it;
    // the reset leaves nothing behind that would still hold it.
    if (systeme::connecteASoiMeme (d))
    {
        systeme::abandonner (d);
        return false;
    }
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
    garde->place.signal();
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
                    trameRecue (std::move (charge));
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

void ConnexionReseau::messageReceived (const juce::MemoryBlock&) {}

void ConnexionReseau::trameRecue (juce::MemoryBlock charge)
{
    mettreEnFile ([this, c = std::move (charge)] { messageReceived (c); });
}

bool ConnexionReseau::mettreEnFile (std::function<void()> fn)
{
    if (! surFilMessages)
    {
        garde->siSure (fn);
        return true;
    }
    while (garde->enFile.load() >= fileMax)
    {
        if (lecteur->threadShouldExit())
            return false;
        garde->place.wait (100);
    }
    poster (std::move (fn), true);
    return true;
}

void ConnexionReseau::signalerConnexion()
{
    if (! rappelConnexion.exchange (true))
        poster ([this] { connectionMade(); }, false);
}

void ConnexionReseau::signalerPerte()
{
    if (rappelConnexion.exchange (false))
        poster ([this] { connectionLost(); }, false);
}

// The callback goes to the message thread when asked, otherwise it runs here and now.
void ConnexionReseau::poster (std::function<void()> fn, bool compte)
{
    if (surFilMessages)
        (new Rappel (garde, std::move (fn), compte))->post();
    else
        garde->siSure (fn);
}
} // namespace morvell::reseau
