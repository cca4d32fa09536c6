// Catalog entry: Perlin.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The first four names are patterns and the last three are ways to combine the pattern with the
// picture.
constexpr FlagName kFlags[] = {
    {"PERLIN_RINGS", PERLIN_RINGS},     {"PERLIN_WAVES", PERLIN_WAVES},
    {"PERLIN_INVERTED", PERLIN_INVERTED}, {"PERLIN_PLAIN", PERLIN_PLAIN},
    {"PERLIN_REPLACE", PERLIN_REPLACE}, {"PERLIN_AVERAGE", PERLIN_AVERAGE},
    {"PERLIN_DIFFERENCE", PERLIN_DIFFERENCE},
};

// The wave frequency is in hundredths of a radian per pixel: the default 8 is 0.08, so a wave
// repeats every 2 * pi / 0.08, about 79 pixels. The point argument is named center, while its
// default value is the word centre; cases must use the first spelling as the key.
constexpr Arg kArgs[] = {
    {"seed", ArgType::UInt, 0, UINT32_MAX, "1", "", "seed of the noise; the same seed gives the same texture"},
    {"frequency", ArgType::UInt, 0, 16, "4", "cells", "noise cells across the longer side at the first octave"},
    {"octaves", ArgType::UInt, 0, 16, "8", "octaves", "noise layers, each twice as fine and half as strong"},
    {"opacity", ArgType::UInt, 0, 100, "50", "percent", "strength of the average and difference blends"},
    {"low-color", ArgType::Color, 0, 0xFFFFFF, "#3b1c0a", "colour", "colour at the lowest level"},
    {"high-color", ArgType::Color, 0, 0xFFFFFF, "#e8b070", "colour", "colour at the highest level"},
    {"center", ArgType::Point, INT32_MIN, INT32_MAX, "centre", "pixels",
     "ring centre from the rectangle's top-left corner"},
    {"wave-frequency", ArgType::UInt, 0, UINT32_MAX, "8", "1/100 rad per pixel", "frequency of the rings and waves"},
    {"amplitude", ArgType::UInt, 0, 100, "2", "", "strength of the pattern"},
    {"flags", ArgType::Flags, 0, 0x33, "PERLIN_RINGS|PERLIN_REPLACE", "",
     "pattern (rings, waves, inverted, plain) and blend (replace, average, difference)", kFlags},
};

// The rings-off-corner case puts the centre above and to the left of the rectangle, so only arcs
// of the rings can cross the picture. Its frequency of 25 makes them repeat about every 25 pixels,
// and its 3 octaves have 4, 8 and 16 cells.
constexpr Case kCases[] = {
    {"default", ""},
    {"waves", "flags=PERLIN_WAVES wave-frequency=6 amplitude=3 seed=11"},
    {"inverted", "flags=PERLIN_INVERTED|PERLIN_DIFFERENCE amplitude=30 opacity=70"},
    {"plain-average", "flags=PERLIN_PLAIN|PERLIN_AVERAGE opacity=60 frequency=2"},
    {"rings-off-corner", "center=-20,-10 wave-frequency=25 amplitude=1 octaves=3"},
};

// The point v[6] spreads into two arguments, which moves the values after it one place along. Both
// coordinates are signed to allow a centre outside the rectangle.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_PerlinBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), U32(v[4].n), U32(v[5].n),
                           I32(v[6].x), I32(v[6].y), U32(v[7].n), U32(v[8].n), U32(v[9].n));
}

} // namespace

extern const Effect kPerlin = {
    "perlin", "texture", "Fx_PerlinBitmap",
    "fractal noise shaped into rings, diagonal waves or a relief, in two colours",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
