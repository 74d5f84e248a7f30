#include "reseau/Utf8.h"

namespace morvell::reseau
{
bool utf8Strict (const uint8_t* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const auto c = p[i];
        if (c < 0x80)
        {
            if (c == 0)
                return false;
            ++i;
            continue;
        }
        size_t longueur;
        uint32_t point, minimum;
        if ((c & 0xe0) == 0xc0)
        {
            longueur = 2;
            point = c & 0x1fu;
            minimum = 0x80;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            longueur = 3;
            point = c & 0x0fu;
            minimum = 0x800;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            longueur = 4;
            point = c & 0x07u;
            minimum = 0x10000;
        }
        else
            return false;
        if (n - i < longueur)
            return false;
        for (size_t k = 1; k < longueur; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (p[i + k] & 0x3fu);
        }
        if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += longueur;
    }
    return true;
}

void ajouterUtf8 (std::string& s, uint32_t point)
{
    if (point < 0x80)
        s += (char) point;
    else if (point < 0x800)
    {
        s += (char) (0xc0 | (point >> 6));
        s += (char) (0x80 | (point & 0x3f));
    }
    else if (point < 0x10000)
    {
        s += (char) (0xe0 | (point >> 12));
        s += (char) (0x80 | ((point >> 6) & 0x3f));
        s += (char) (0x80 | (point & 0x3f));
    }
    else
    {
        s += (char) (0xf0 | (point >> 18));
        s += (char) (0x80 | ((point >> 12) & 0x3f));
        s += (char) (0x80 | ((point >> 6) & 0x3f));
        s += (char) (0x80 | (point & 0x3f));
    }
}
} // namespace morvell::reseau
