// Catalog entry: wind.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the wind effect to the catalogue with its settings, cases and the call that passes
// length, angle and opacity by position. Angles are whole hundredths of a degree, so -13500 in the
// slanted case is -135 degrees.
constexpr Arg kArgs[] = {
    {"length", ArgType::UInt, 1, UINT32_MAX, "12", "pixels", "longest streak; 1 and 2 change nothing"},
    {"angle", ArgType::Int, -36000, 36000, "0", "1/100 degree", "wind direction: 0 blows to the right, 9000 upwards"},
    {"opacity", ArgType::UInt, 0, 100, "60", "%", "100 keeps bright pixels at full strength along the streak"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"upwards", "length=6 angle=9000 opacity=100"},
    {"slanted", "length=20 angle=-13500 opacity=0"},
    {"length20", "length=20 angle=0 opacity=70"},
    // Streaks long enough to run on past the edges, beyond the fade table.
    {"long-streaks", "length=300 angle=3000 opacity=40"},
};

// The angle is the one signed value here and goes through I32; the other two go through U32.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_WindBitmap(bitmap, U32(v[0].n), I32(v[1].n), U32(v[2].n));
}

} // namespace

extern const Effect kWind = {
    "wind", "blur", "Fx_WindBitmap",
    "drags bright detail into streaks, as if wind blew light across the picture",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
