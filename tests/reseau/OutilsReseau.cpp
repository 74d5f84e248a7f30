/*
 * Test helpers that keep the JUCE message loop turning while they wait, measure this process's
 * memory, and drive raw loopback TCP sockets. Every wait polls a descriptor in 2 ms slices and
 * runs the dispatch loop between slices, so an instance under test on this thread keeps working
 * while a test blocks on a socket. Frames are an 8-byte header (a number, then a little-endian
 * payload length) followed by the payload. lireMessage reads the header and then the payload
 * within one shared deadline, and attendreType calls it repeatedly. A SocketBrut owns its
 * descriptor; fermer sets it to -1, so the destructor does not close it a second time.
 */
#include "OutilsReseau.h"

#include "reseau/BoucleLocale.h"
#include "reseau/ConnexionReseau.h"
#include "reseau/Json.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace essai
{
namespace
{
// Polls until fd is readable, the message loop kept live; false once the deadline (ms) has passed.
bool attendreLisible (int fd, double fin)
{
    while (juce::Time::getMillisecondCounterHiRes() < fin)
    {
        pollfd p { fd, POLLIN, 0 };
        // poll also reports hangup or error as readiness, so the caller's next recv returns 0 or
        // -1 and treats it as the end.
        if (::poll (&p, 1, 2) > 0)
            return true;
        // Gives the message thread 1 ms, so callbacks that produce the awaited bytes can run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return false;
}
} // namespace

bool attendre (const std::function<bool()>& condition, int delaiMs)
{
    // The measurement is not used here.
    double plusLongTour = 0.0;
    return attendreEnMesurant (condition, delaiMs, plusLongTour);
}

double tempsProcesseurDuFilMs()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, 1 s and 500000 ns give 1000.5 ms.
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

bool attendreEnMesurant (const std::function<bool()>& condition, int delaiMs, double& plusLongTourMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (! condition())
    {
        // Checks once more after the deadline, so a condition that became true during the last
        // turn still counts.
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return condition();
        // Uses this thread's processor time, not wall time, so time the thread spent preempted is
        // not counted.
        const auto debut = tempsProcesseurDuFilMs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        plusLongTourMs = std::max (plusLongTourMs, tempsProcesseurDuFilMs() - debut);
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

double memoireTenueMo()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine keeps freed blocks resident: count what is still allocated.
    return (double) __sanitizer_get_current_allocated_bytes() / (1024.0 * 1024.0);
#else
    // If the file cannot be opened or parsed, residentes stays 0 and the result is 0 MiB.
    long pages = 0, residentes = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        // statm gives total pages, then resident pages; only the resident count is used.
        if (std::fscanf (f, "%ld %ld", &pages, &residentes) != 2)
            residentes = 0;
        std::fclose (f);
    }
    return (double) residentes * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
#endif
}

SocketBrut::~SocketBrut()
{
    fermer();
}

std::unique_ptr<SocketBrut> SocketBrut::connecter (int port)
{
    const int s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto a = morvell::reseau::adresseBoucleLocale (port);
    if (::connect (s, (sockaddr*) &a, sizeof (a)) != 0)
    {
        ::close (s);
        return nullptr;
    }
    return std::make_unique<SocketBrut> (s);
}

bool SocketBrut::ecrire (const std::string& octets)
{
    size_t envoyes = 0;
    while (envoyes < octets.size())
    {
        // Loops over partial sends; any send returning 0 or -1 ends the write with false.
        const auto n = ::send (fd, octets.data() + envoyes, octets.size() - envoyes, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        envoyes += (size_t) n;
    }
    return true;
}

bool SocketBrut::ecrireTrame (const std::string& charge)
{
    return ecrire (trame (charge));
}

std::optional<std::string> SocketBrut::lire (size_t n, int delaiMs)
{
    std::string octets;
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (octets.size() < n)
    {
        if (! attendreLisible (fd, fin))
            return std::nullopt;
        char tampon[65536];
        // Asks for no more than the bytes still missing, so bytes of the next frame stay in the
        // socket.
        const auto r = ::recv (fd, tampon, std::min (sizeof (tampon), n - octets.size()), 0);
        if (r <= 0)
            return std::nullopt;
        octets.append (tampon, (size_t) r);
    }
    return octets;
}

juce::var SocketBrut::lireMessage (int delaiMs)
{
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    const auto e = lire (8, delaiMs);
    if (! e)
        return {};
    // Bytes 4 to 7 hold the length; the header number in bytes 0 to 3 is not checked.
    const auto longueur = juce::ByteOrder::littleEndianInt (e->data() + 4);
    const auto reste = delaiMs - (int) (juce::Time::getMillisecondCounterHiRes() - debut);
    // At least 1 ms, so a header that used the whole delay still gets one poll for its payload.
    const auto charge = lire (longueur, std::max (reste, 1));
    if (! charge)
        return {};
    return morvell::reseau::blocVersJson (juce::MemoryBlock (charge->data(), charge->size()));
}

juce::var SocketBrut::attendreType (const juce::String& type, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    for (;;)
    {
        const int reste = (int) (fin - juce::Time::getMillisecondCounterHiRes());
        if (reste <= 0)
            return {};
        auto m = lireMessage (reste);
        // Frames of other types are dropped; a void result, meaning closed or timed out, ends the
        // loop.
        if (m.isVoid() || m["type"].toString() == type)
            return m;
    }
}

bool SocketBrut::attendreFermeture (int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (attendreLisible (fd, fin))
    {
        char tampon[65536];
        // recv returning 0 means the peer closed; a -1 error also counts as closed.
        if (::recv (fd, tampon, sizeof (tampon), 0) <= 0)
            return true;
    }
    return false;
}

void SocketBrut::fermer()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

EcouteBrute::EcouteBrute (int portDemande, int tailleReception, int file)
{
    fd = morvell::reseau::ecouterBoucleLocale (portDemande, file, port, tailleReception);
}

EcouteBrute::~EcouteBrute()
{
    if (fd >= 0)
        ::close (fd);
}

std::unique_ptr<SocketBrut> EcouteBrute::accepter (int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (attendreLisible (fd, fin))
    {
        // A failed accept keeps polling until the deadline.
        const int c = ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0)
            return std::make_unique<SocketBrut> (c);
    }
    return nullptr;
}

std::string entete (juce::uint32 numero, juce::uint32 longueur)
{
    std::string e (8, '\0');
    for (int i = 0; i < 4; ++i)
    {
        // For example, numero 1 and longueur 0x0102 give bytes 01 00 00 00 02 01 00 00.
        e[(size_t) i] = (char) (numero >> (8 * i));
        e[(size_t) i + 4] = (char) (longueur >> (8 * i));
    }
    return e;
}

std::string trame (const std::string& charge)
{
    return entete (morvell::reseau::ConnexionReseau::numeroReseau, (juce::uint32) charge.size()) + charge;
}
} // namespace essai
