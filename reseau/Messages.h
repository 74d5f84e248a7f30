#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The messages of the instance network, keys in the order in which they are written.
namespace morvell::reseau
{
// Every member name that the messages below carry, the parameter list's items included. A received
// message keeps these members only (blocVersJson).
inline constexpr const char* clesReseau[] = { "type",
                                              "id",
                                              "plugin",
                                              "role",
                                              "version",
                                              "piste",
                                              "logiciel",
                                              "parametres",
                                              "nom",
                                              "valeur",
                                              "brut",
                                              "texte",
                                              "pas",
                                              "parametre",
                                              "lufs",
                                              "crete",
                                              "bandes",
                                              "secondes",
                                              "reduction",
                                              "reductionCrete",
                                              "clochesAppliquees" };

// Member to leader.
juce::var messageBonjour (const juce::String& id, const juce::String& plugin, const juce::String& role,
                          const juce::String& version, const juce::String& piste, const juce::String& logiciel,
                          const juce::var& parametres);
juce::var messageParametres (const juce::var& parametres);
juce::var messagePiste (const juce::String& piste);

// Figures of one "mesures" report; non-finite values are written as null.
struct Mesures
{
    double lufs = 0.0;
    double crete = 0.0;
    std::array<double, 6> bandes {};
    double secondes = 0.0;
    double reduction = 0.0;
    double reductionCrete = 0.0;
    std::array<double, 3> clochesAppliquees {};
};
juce::var messageMesures (const Mesures& mesures);

// Leader to member.
juce::var messageBienvenue();
juce::var messageRegler (const juce::String& parametre, double valeur);
juce::var messageReglerBrut (const juce::String& parametre, double brut);
} // namespace morvell::reseau
