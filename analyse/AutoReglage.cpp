#include "analyse/AutoReglage.h"

namespace morvell::autoreglage
{
Auto::~Auto()
{
    stopTimer();
}

void Auto::timerCallback() {}
} // namespace morvell::autoreglage
