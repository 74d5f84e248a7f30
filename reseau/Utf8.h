#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-8 for the readers of bytes from outside (network payloads, saved state).
namespace morvell::reseau
{
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut by the end,
// no NUL.
bool utf8Strict (const uint8_t* octets, size_t taille);

// Appends one code point (at most U+10FFFF, not a surrogate) as UTF-8.
void ajouterUtf8 (std::string& texte, uint32_t point);
} // namespace morvell::reseau
