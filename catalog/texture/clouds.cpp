// Catalog entry: clouds.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kModes[] = {
    {"CLOUDS_REPLACE", CLOUDS_REPLACE},
    {"CLOUDS_DIFFERENCE", CLOUDS_DIFFERENCE},
    {"CLOUDS_AVERAGE", CLOUDS_AVERAGE},
};

// Each octave doubles the cells and halves the strength: starting from 4 cells, the eighth layer
// has 4 * 2^7 = 512 cells at 1/128 of the first layer's strength. Opacity applies to the
// difference and average modes, not to replace.
constexpr Arg kArgs[] = {
    {"seed", ArgType::UInt, 0, UINT32_MAX, "1", "", "seed of the noise; the same seed gives the same clouds"},
    {"frequency", ArgType::UInt, 0, 16, "4", "cells", "noise cells across the longer side at the first octave"},
    {"octaves", ArgType::UInt, 0, 16, "8", "octaves", "noise layers, each twice as fine and half as strong"},
    {"opacity", ArgType::UInt, 0, 100, "50", "percent", "strength of the difference and average modes"},
    {"low-color", ArgType::Color, 0, 0xFFFFFF, "#1a2a6c", "colour", "colour at the lowest noise level"},
    {"high-color", ArgType::Color, 0, 0xFFFFFF, "#ffffff", "colour", "colour at the highest noise level"},
    {"mode", ArgType::Flags, 0, 2, "CLOUDS_REPLACE", "", "replace the pixels, or blend by difference or average",
     kModes},
};

// The finest case takes the upper limits of frequency and octaves together with a seed above
// INT32_MAX, which a signed 32-bit value could not hold.
constexpr Case kCases[] = {
    {"default", ""},
    {"difference", "mode=CLOUDS_DIFFERENCE opacity=60 seed=7"},
    {"average", "mode=CLOUDS_AVERAGE opacity=80 low-color=#000000 high-color=#ff8000"},
    {"flat", "frequency=0"},
    {"finest", "frequency=16 octaves=16 seed=4000000000"},
};

// The values go out in the order of kArgs. The low colour v[4] and the high colour v[5] have the
// same type, so swapping them would still compile and would reverse the gradient.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_CloudsBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), U32(v[4].n), U32(v[5].n),
                           U32(v[6].n));
}

} // namespace

extern const Effect kClouds = {
    "clouds", "texture", "Fx_CloudsBitmap",
    "seeded fractal clouds in two colours, replacing or blended with the picture",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
