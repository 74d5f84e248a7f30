#pragma once

// The message loop of this thread, which JUCE treats as the message thread.
namespace hote
{
// Milliseconds on a high-resolution clock.
double maintenantMs();

// Runs the message loop until everything already posted has run, and what that posts in turn,
// a few hops deep (a parameter change, the plug-in's latency update, the restart it asks of the host).
void laisserPasserMessages();

// How long a host gives a plug-in to announce a change from its own timers.
constexpr int dureeAnnonceMs = 100;

// Runs the message loop for about this many milliseconds.
void tournerMessages (int millisecondes);
} // namespace hote
