#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

// Messages of the instance network: JSON objects carried as UTF-8 payloads.
namespace morvell::reseau
{
using PaireJson = std::pair<juce::String, juce::var>;

// Deepest nesting of arrays and objects that a payload may carry.
constexpr int profondeurMaxJson = 32;
// Most object members that a payload may carry in all, kept or dropped.
constexpr int membresMaxJson = 4096;

// A new object whose members keep the order of the pairs.
juce::var objetJson (std::initializer_list<PaireJson> paires);

// One-line JSON text: members in insertion order, ", " and ": " separators, raw UTF-8 text,
// doubles with at most 15 decimals (exponent form outside 0.00001..1000000), null for non-finite numbers.
juce::String texteJson (const juce::var& valeur);

// The message's JSON text as UTF-8 bytes, without a terminator.
juce::MemoryBlock jsonVersBloc (const juce::var& message);

// The payload parsed as JSON; void when it is not valid UTF-8, holds a NUL byte, nests deeper than
// profondeurMaxJson, holds more than membresMaxJson object members or is not a JSON object or array.
// Numbers of any length are read as the values they stand for (beyond double's range, as infinities or
// zeros). Object members whose names are not in clesReseau (Messages.h) are dropped: a name from outside
// never becomes a juce::Identifier, which JUCE would keep for the whole process. Costs milliseconds on a
// megabyte: call it off the message thread.
juce::var blocVersJson (const juce::MemoryBlock& charge);
} // namespace morvell::reseau
