/*
 * Sets an environment variable through the platform's own call, replacing any existing value.
 */
#include "Environnement.h"

#include <cstdlib>

namespace hote
{
void definirVariable (const char* nom, const juce::String& valeur)
{
#if JUCE_WINDOWS
    ::_putenv_s (nom, valeur.toRawUTF8());
#else
    ::setenv (nom, valeur.toRawUTF8(), 1);
#endif
}
} // namespace hote
