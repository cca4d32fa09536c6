// Catalog entry: perspective.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kTypes[] = {
    {"PERSPECTIVE_KEEP_INPUT", PERSPECTIVE_KEEP_INPUT},
    {"PERSPECTIVE_FILL", PERSPECTIVE_FILL},
};

// The corners fit every picture of 19 x 14 pixels and more (and a region
// from (2, 1) to (17, 13)); a larger picture has its quadrilateral in the
// top left.
constexpr Arg kArgs[] = {
    {"corners", ArgType::PointList, 0, INT32_MAX, "5,2,14,4,2,13,17,11", "pixels",
     "top-left, top-right, bottom-left, bottom-right corners"},
    {"color", ArgType::Color, 0, 0xFFFFFF, "#203040", "colour", "around the quadrilateral (PERSPECTIVE_FILL)"},
    {"type", ArgType::Flags, 1, 2, "PERSPECTIVE_FILL", "", "what surrounds the quadrilateral", kTypes},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"keep", "corners=2,1,17,3,4,13,15,12 type=PERSPECTIVE_KEEP_INPUT"},
    {"sliver", "corners=9,1,10,1,2,13,17,13 color=#ffff00"},
    {"stretch", "corners=2,1,17,1,2,13,17,13 type=PERSPECTIVE_KEEP_INPUT"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    POINT corners[4] = {};
    for (size_t i = 0; i < 4 && 2 * i + 1 < v[0].list.size(); ++i)
        corners[i] = POINT{I32(v[0].list[2 * i]), I32(v[0].list[2 * i + 1])};
    return Fx_PerspectiveBitmap(bitmap, corners, U32(v[1].n), I32(v[2].n));
}

} // namespace

extern const Effect kPerspective = {
    "perspective", "distort", "Fx_PerspectiveBitmap",
    "squeezes the picture into a quadrilateral, as if seen at an angle",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
