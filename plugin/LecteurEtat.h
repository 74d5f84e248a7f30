#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Reader of a saved-state block: "VC2!", a little-endian length N, N bytes of XML text, a zero byte.
// Host bytes may come from a damaged or foreign project, so the text never reaches JUCE's XML parser
// (it can hang, recurse without bound and read past its buffer) nor ValueTree::fromXml (it decodes
// "base64:" attributes). This reader takes the one shape the plug-in writes, elements with attributes,
// and refuses anything else whole.
namespace vexalune
{
// Longest text read (the plug-in writes about 2 KB) and deepest element nesting (the root is level 1,
// its parameters level 2).
constexpr size_t tailleMaxTexteEtat = 1 << 20;
constexpr int profondeurMaxEtat = 16;

// The block's text as a tree: each element a node of its tag, each attribute a string property, in
// order. The text is the first min(size - 8, N) bytes after the header, up to any zero byte; N is read
// as a signed number and must be positive. Invalid tree when the block or its text is refused: too
// short, another magic, text over the limit, not valid UTF-8, nesting too deep, or anything beyond an
// optional XML declaration, elements, attributes (each once per element, quoted, with the five named
// and numeric character references) and whitespace between elements.
juce::ValueTree lireBlocEtat (const void* donnees, size_t taille);

// A number text as JUCE's reader takes it, with every exponent of more than nine significant digits
// written as 999999999 (0 after a zero mantissa): the reader's exponent would overflow an int, while any
// mantissa that fits in the text gives the same infinity or zero with the shorter exponent.
juce::String exposantsBornes (const juce::String& texte);
} // namespace vexalune
