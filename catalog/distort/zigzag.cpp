// Catalog entry: zig-zag.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR}, {"EDGE_REPEAT", EDGE_REPEAT}, {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"ZIGZAG_ROTATE", ZIGZAG_ROTATE},     {"ZIGZAG_SHIFT", ZIGZAG_SHIFT},
};

// amplitude has no unit because the type flag decides it. With ZIGZAG_ROTATE the default 20 is a
// largest turn of 18 degrees; with ZIGZAG_SHIFT the same number is a window of 20 pixels. Its
// upper limit therefore cannot be 100, and the 0..100 rule for turning stands in the help text.
constexpr Arg kArgs[] = {
    {"amplitude", ArgType::UInt, 0, UINT32_MAX, "20", "",
     "ZIGZAG_ROTATE: largest turn in percent of 90 degrees (0..100); ZIGZAG_SHIFT: window in pixels"},
    {"damping", ArgType::UInt, 0, 1000, "300", "per mille", "how fast the ripples fade towards the ellipse"},
    {"wavelength", ArgType::UInt, 1, UINT32_MAX, "3", "", "ripple frequency"},
    {"phase", ArgType::Int, -36000, 36000, "0", "1/100 degree", "phase of the ripples"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the ripples"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFF, "EDGE_REPEAT|ZIGZAG_ROTATE", "", "edge mode and type", kFlags},
};

// "rotate-fill" turns by up to 90 degrees with no damping, while "shift-keep" has the strongest
// damping, 1000, and a phase of minus 180 degrees.
constexpr Case kCases[] = {
    {"default", ""},
    {"rotate-fill", "amplitude=100 damping=0 wavelength=5 phase=9000 centre=12,10 fill-color=#ff00ff "
                    "flags=EDGE_FILL_COLOR|ZIGZAG_ROTATE"},
    {"shift", "amplitude=12 damping=500 wavelength=2000 flags=EDGE_REPEAT|ZIGZAG_SHIFT"},
    {"shift-keep", "amplitude=40 damping=1000 wavelength=5000 phase=-18000 flags=EDGE_NO_CHANGE|ZIGZAG_SHIFT"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // damping comes before wavelength, and both are unsigned like amplitude, so the order has to
    // be kept by hand.
    return Fx_ZigZagBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), I32(v[3].n), POINT{I32(v[4].x), I32(v[4].y)},
                           U32(v[5].n), U32(v[6].n));
}

} // namespace

extern const Effect kZigZag = {
    "zigzag", "distort", "Fx_ZigZagBitmap",
    "concentric zig-zag ripples around a centre, turned or shifted",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
