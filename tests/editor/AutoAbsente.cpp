// Stand-ins until the automatic setting's front end is linked in: weak, so the real ones take over.
#include "analyse/AutoReglage.h"

namespace morvell::autoreglage
{
__attribute__ ((weak)) void Auto::lancer() {}
__attribute__ ((weak)) void Auto::arreter() {}
__attribute__ ((weak)) void Auto::restaurer() {}
} // namespace morvell::autoreglage
