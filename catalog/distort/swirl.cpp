// Catalog entry: swirl.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The default angle 900 gives a turn of 5 * ln(R / r) radians: none at r = R, about 3.5 at half
// that radius, and ever more towards the centre.
constexpr Arg kArgs[] = {
    {"angle", ArgType::Int, INT32_MIN, INT32_MAX, "900", "1/180 rad", "turn (angle / 180) * ln(R / r); sign gives the direction"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the swirl"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"counter", "angle=-400"},
    {"off-centre", "angle=2000 centre=3,4"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // I32 keeps the sign of the angle, which is the direction of the twist.
    return Fx_SwirlBitmap(bitmap, I32(v[0].n), POINT{I32(v[1].x), I32(v[1].y)});
}

} // namespace

extern const Effect kSwirl = {
    "swirl", "distort", "Fx_SwirlBitmap",
    "twists the picture around a centre, strongest near it, fading out at the ellipse",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
