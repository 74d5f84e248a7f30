/*
 * Plain records of settings with their defaults, read by the engines instead of live parameters.
 * ReglagesEQ holds the output volume, two cuts with their slopes, two shelves and three
 * ReglagesCloche bells. ReglagesComp holds the compressor's settings.
 */
#pragma once

#include <array>
#include <cstdint>

// Plain settings records: what the engines read instead of parameters.
namespace vexalune
{
struct ReglagesCloche
{
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    bool dynamique = false;
    float seuil = -30.0f;
};

struct ReglagesEQ
{
    float volume = 0.0f;
    float coupeBas = 20.0f;
    int32_t penteBas = 12;
    float coupeHaut = 20000.0f;
    int32_t penteHaut = 12;
    float graveFreq = 100.0f;
    float graveGain = 0.0f;
    // The three bells start at 250, 1000 and 4000 Hz with 0 gain and static, so a default record
    // leaves every bell flat.
    std::array<ReglagesCloche, 3> cloches { { { 250.0f, 0.0f, 1.0f, false, -30.0f },
                                              { 1000.0f, 0.0f, 1.0f, false, -30.0f },
                                              { 4000.0f, 0.0f, 1.0f, false, -30.0f } } };
    float aiguFreq = 8000.0f;
    float aiguGain = 0.0f;
};

struct ReglagesComp
{
    bool actif = false;
    float seuil = -18.0f;
    float ratio = 4.0f;
    float attaque = 10.0f;
    float relache = 120.0f;
    float gain = 0.0f;
    float mix = 100.0f;
};
} // namespace vexalune
