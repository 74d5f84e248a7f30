#include "reseau/Membre.h"

namespace morvell::reseau
{
Membre::Membre (const juce::String& p, const juce::String& r, const juce::String& v)
    : juce::Thread ("Reseau Morvell"), plugin (p), role (r), version (v)
{
}

Membre::~Membre()
{
    stopThread (3000);
}

void Membre::run()
{
    while (! threadShouldExit())
        wait (250);
}

void Membre::envoyer (const juce::var&) {}

void Membre::definirPiste (const juce::String& nom)
{
    std::lock_guard<std::mutex> l (verrou);
    piste = nom;
}
} // namespace morvell::reseau
