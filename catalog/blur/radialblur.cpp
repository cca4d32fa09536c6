// Catalog entry: radial blur.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the radial blur to the catalogue with its settings, cases and call. The centre is one
// setting but two numbers, parsed into x and y and passed on as a POINT.
constexpr Arg kArgs[] = {
    {"sample-count", ArgType::UInt, 2, UINT32_MAX, "12", "samples", "samples on the outermost circle; 0 or 1 change nothing"},
    {"step-length", ArgType::Int, 0, INT32_MAX, "2", "pixels", "spacing of the samples on the outermost circle; 0 changes nothing"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of rotation"},
};

// In arc10, 12 samples 37 pixels apart span about 444 pixels; at the 2500 pixel half diagonal that
// is 0.178 radian, or 10.2 degrees.
constexpr Case kCases[] = {
    {"default", ""},
    {"wide", "sample-count=40 step-length=6 centre=3,4"},
    {"corner", "sample-count=4294967295 step-length=1 centre=1,0"},
    // About 10 degrees of arc at the rim of a 4000 x 3000 picture.
    {"arc10", "sample-count=12 step-length=37"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_RadialBlurBitmap(bitmap, U32(v[0].n), I32(v[1].n), POINT{I32(v[2].x), I32(v[2].y)});
}

} // namespace

extern const Effect kRadialBlur = {
    "radial-blur", "blur", "Fx_RadialBlurBitmap",
    "blurs along circles around a centre, as if the picture were spinning",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
