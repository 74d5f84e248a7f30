#include "Messages.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace hote
{
double maintenantMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void laisserPasserMessages()
{
    // Each round posts a marker behind whatever is queued and runs the loop until the marker
    // arrives; the queue is first in, first out, so every message posted before it has run.
    constexpr int tours = 8;
    for (int t = 0; t < tours; ++t)
    {
        auto arrive = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrive] { arrive->store (true); });
        const double limite = maintenantMs() + 5000.0;
        while (! arrive->load() && maintenantMs() < limite)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

void tournerMessages (int millisecondes)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (millisecondes);
}
} // namespace hote
