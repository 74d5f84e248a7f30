/*
 * Paces the plug-in's processing to wall-clock time on its own thread. A block's first sample is
 * due at debut plus its sample index over the rate, in milliseconds, and the thread sleeps until
 * then. A late start is counted, and `fini` is set once the last sample is due or the thread is
 * told to exit.
 */
#include "FilAudio.h"

#include "Messages.h"

#include <limits>

namespace hote
{
FilAudio::FilAudio (Traitement& t, TaillesBlocs& b, double f, juce::int64 n, double debutMs)
    : juce::Thread ("vexalune_hote audio"), traitement (t), tailles (b), frequence (f),
      total (n < 0 ? std::numeric_limits<juce::int64>::max() : n), debut (debutMs)
{
}

FilAudio::~FilAudio()
{
    stopThread (2000);
}

void FilAudio::run()
{
    while (! threadShouldExit() && traitement.echantillonsTraites() < total)
    {
        const auto fait = traitement.echantillonsTraites();
        const int n = (int) juce::jmin ((juce::int64) tailles.suivante(), total - fait);
        const double echeance = instant (fait);
        attendre (echeance);
        if (threadShouldExit())
            break;
        // A block is late when it starts more than its own duration past due. At 48 kHz, a block
        // of 480 samples is allowed 10 ms.
        if (maintenantMs() - echeance > 1000.0 * n / frequence)
            retards.fetch_add (1);
        traitement.traiter (n, nullptr);
        blocs.fetch_add (1);
    }
    if (traitement.echantillonsTraites() >= total)
        attendre (instant (total));
    fini.store (true);
}

double FilAudio::instant (juce::int64 echantillon) const
{
    return debut + 1000.0 * (double) echantillon / frequence;
}

void FilAudio::attendre (double echeance)
{
    for (double reste = echeance - maintenantMs(); reste > 0.0 && ! threadShouldExit();
         reste = echeance - maintenantMs())
        wait (juce::jmax (1, (int) reste));
}
} // namespace hote
