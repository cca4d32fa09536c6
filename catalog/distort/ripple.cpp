// Catalog entry: ripple.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kModes[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
};

// damping sets a divisor at the farthest corner of 1 + damping / 10: 0 gives 1 and leaves the wave
// at full height, the default 100 gives 11, and 1000 gives 101. edge-mode picks one of the three
// modes in kModes, with no modifier flag beside them.
constexpr Arg kArgs[] = {
    {"amplitude", ArgType::Int, 0, INT32_MAX, "4", "pixels", "largest shift"},
    {"period", ArgType::Int, 1, INT32_MAX, "5", "waves", "waves between the centre and the farthest corner"},
    {"phase", ArgType::Int, -36000, 36000, "0", "1/100 degree", "phase of the waves"},
    {"damping", ArgType::UInt, 0, 1000, "100", "", "at the farthest corner the wave is divided by 1 + damping / 10"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the ripples"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"edge-mode", ArgType::Flags, 0, 2, "EDGE_REPEAT", "", "sources outside the rectangle", kModes},
};

// "fill" and "keep" take damping to its two ends, 0 and 1000.
constexpr Case kCases[] = {
    {"default", ""},
    {"fill", "amplitude=3 period=3 phase=9000 damping=0 centre=2,3 fill-color=#ffff00 edge-mode=EDGE_FILL_COLOR"},
    {"keep", "amplitude=2 period=8 phase=-18000 damping=1000 edge-mode=EDGE_NO_CHANGE"},
    {"tall", "amplitude=40 period=2 phase=4500"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // The first three values are all signed, so swapping amplitude, period and phase would still
    // compile; keep them in kArgs order.
    return Fx_RippleBitmap(bitmap, I32(v[0].n), I32(v[1].n), I32(v[2].n), U32(v[3].n),
                           POINT{I32(v[4].x), I32(v[4].y)}, U32(v[5].n), U32(v[6].n));
}

} // namespace

extern const Effect kRipple = {
    "ripple", "distort", "Fx_RippleBitmap",
    "concentric ripples around a centre, like a stone dropped into water",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
