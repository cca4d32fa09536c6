// Catalog entry: add shadow.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Directions go round in eighths of a turn, so d and d + 4 are opposite: 1 is upper right, 5 lower
// left. The threshold limit is that of 16-bit samples; the lower limits for other depths are told
// in the help, as this table does not know the bitmap.
constexpr Arg kArgs[] = {
    {"direction", ArgType::UInt, 0, 7, "1", "",
     "which way the relief faces: 0 right, 1 upper right, 2 up, 3 upper left, 4 .. 7 the opposites"},
    {"threshold", ArgType::UInt, 0, 65535, "0", "sample level",
     "samples below it stay; at most 255 at 8-bit samples, 4095 on 12-bit grey, 65535 at 16-bit samples"},
    {"gray-source", ArgType::UInt, 0, 1, "0", "", "0: each channel's own relief; 1: the grey image's relief on every sample"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"grey-source", "direction=6 gray-source=1"},
    {"threshold", "direction=3 threshold=90"},
    {"grey-threshold", "direction=4 threshold=120 gray-source=1"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // All three are unsigned and would compile in any order.
    return Fx_AddShadowBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n));
}

} // namespace

extern const Effect kAddShadow = {
    "add-shadow", "draw", "Fx_AddShadowBitmap",
    "relief lit from one of eight directions; samples below a threshold stay flat",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
