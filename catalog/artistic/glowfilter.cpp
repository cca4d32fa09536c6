// Catalog entry: glow filter.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the glow filter to the catalogue: three unsigned settings, named cases that vary the
// window's size, and the call that passes window, gain and level by position.
constexpr Arg kArgs[] = {
    {"window-size", ArgType::UInt, 1, UINT32_MAX, "5", "pixels", "side N of the window each sample is compared with (1: unchanged)"},
    {"gain", ArgType::UInt, 0, UINT32_MAX, "4", "times", "multiplier of the mean absolute difference"},
    {"level", ArgType::UInt, 0, 65535, "8", "sample", "results at or below it (8-bit) or below it (16-bit) turn black; 0..255 on 8-bit samples, 0..4095 at 12 bits"},
};

// The n3, n9 and n27 cases change the window alone, each three times the last, so gain stays 4 and
// level 8 and their results can be compared.
constexpr Case kCases[] = {
    {"default", ""},
    {"even-window", "window-size=4 gain=9 level=0"},
    {"wide-bright", "window-size=11 gain=30 level=20"},
    {"n3", "window-size=3"},
    {"n9", "window-size=9"},
    {"n27", "window-size=27"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_GlowFilterBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n));
}

} // namespace

extern const Effect kGlowFilter = {
    "glow-filter", "artistic", "Fx_GlowFilterBitmap",
    "local contrast: edges glow on a dark ground",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
