#include "ServeurXvfb.h"

#include "Environnement.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace hote
{
namespace
{
pid_t serveurDuProcessus = -1;

// Screen large enough for the editor with room around it.
constexpr const char* tailleEcran = "1280x1024x24";

// Reads the display number that Xvfb writes once it accepts connections.
juce::String lireNumero (int fd, int delaiMs)
{
    juce::String lu;
    const double limite = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (! lu.containsChar ('\n'))
    {
        const int reste = (int) (limite - juce::Time::getMillisecondCounterHiRes());
        pollfd p { fd, POLLIN, 0 };
        if (reste <= 0 || ::poll (&p, 1, reste) <= 0)
            return {};
        char c[16];
        const auto n = ::read (fd, c, sizeof (c));
        if (n <= 0)
            return {};
        lu += juce::String (c, (size_t) n);
    }
    return lu.upToFirstOccurrenceOf ("\n", false, false).trim();
}
} // namespace

bool ServeurXvfb::demarrer (juce::String& erreur)
{
    int tube[2];
    if (::pipe (tube) != 0)
    {
        erreur = "tube impossible pour Xvfb";
        return false;
    }
    const pid_t parent = ::getpid();
    processus = ::fork();
    if (processus == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit (1);
        ::close (tube[0]);
        const int nul = ::open ("/dev/null", O_RDWR);
        ::dup2 (nul, 0);
        ::dup2 (nul, 1);
        ::dup2 (nul, 2);
        const auto fd = std::to_string (tube[1]);
        ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", tailleEcran, "-nolisten", "tcp", "-noreset",
                  (char*) nullptr);
        ::_exit (127);
    }
    ::close (tube[1]);
    if (processus < 0)
    {
        ::close (tube[0]);
        erreur = "impossible de lancer Xvfb";
        return false;
    }
    const auto numero = lireNumero (tube[0], 20000);
    ::close (tube[0]);
    if (numero.isEmpty() || ! numero.containsOnly ("0123456789"))
    {
        erreur = "Xvfb n'a pas demarre (le paquet xvfb est-il installe ?)";
        return false;
    }
    definirVariable ("DISPLAY", ":" + numero);
    serveurDuProcessus = processus;
    return true;
}

int processusAffichage()
{
    return (int) serveurDuProcessus;
}

ServeurXvfb::~ServeurXvfb()
{
    if (processus <= 0)
        return;
    serveurDuProcessus = -1;
    ::kill (processus, SIGTERM);
    for (int i = 0; i < 200; ++i)
    {
        if (::waitpid (processus, nullptr, WNOHANG) == processus)
            return;
        juce::Thread::sleep (10);
    }
    ::kill (processus, SIGKILL);
    ::waitpid (processus, nullptr, 0);
}
} // namespace hote
