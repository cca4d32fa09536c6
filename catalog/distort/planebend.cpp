// Catalog entry: plane bend.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes to the catalog a bent view of a floor, ceiling or walls with fog. The flags choose the
// planes and the background, the remaining arguments place the eye, shape the bend and set the
// fog, and Invoke unpacks the values by position for Fx_PlaneBendBitmap.
constexpr FlagName kFlags[] = {
    {"PLANE_BACK_COLOR", PLANE_BACK_COLOR}, {"PLANE_KEEP_BACK", PLANE_KEEP_BACK}, {"PLANE_LEFT_WALL", PLANE_LEFT_WALL},
    {"PLANE_RIGHT_WALL", PLANE_RIGHT_WALL}, {"PLANE_CEILING", PLANE_CEILING},     {"PLANE_FLOOR", PLANE_FLOOR},
};

// The default eye is a fixed point, 80,90, so it does not follow the picture's size as the word
// "centre" would. Fog distance counts in hundreds of pixels: the default 4 puts the fog-end
// strength of 80 percent at 400 pixels.
constexpr Arg kArgs[] = {
    {"centre", ArgType::Point, INT32_MIN, INT32_MAX, "80,90", "pixels", "the eye"},
    {"depth-offset", ArgType::Int, INT32_MIN, INT32_MAX, "0", "texture pixels", "added to the depth"},
    {"focal-distance", ArgType::Int, INT32_MIN, INT32_MAX, "60", "pixels", "distance of the picture from the eye"},
    {"plane-distance", ArgType::UInt, 0, UINT32_MAX, "30", "pixels", "distance of each plane from the eye"},
    {"repeat-count", ArgType::Int, -1, INT32_MAX, "-1", "", "copies along the depth; -1 without end"},
    {"angle", ArgType::Int, -36000, 36000, "0", "1/100 degree", "turn of the view"},
    {"depth-scale", ArgType::UInt, 0, UINT32_MAX, "100", "percent", "stretch along the depth"},
    {"bend-factor", ArgType::UInt, 100, UINT32_MAX, "200", "1/100", "exponent of the bend; 100 is linear"},
    {"fog-start", ArgType::UInt, 0, 100, "0", "percent", "fog at distance 0"},
    {"fog-end", ArgType::UInt, 0, 100, "80", "percent", "fog at distance fog-distance * 100"},
    {"fog-distance", ArgType::Int, INT32_MIN, INT32_MAX, "4", "100 pixels", "where the fog reaches fog-end"},
    {"fog-color", ArgType::Color, 0, 0x4FFFFFF, "#000000", "colour", "colour the fog fades to"},
    {"fill-color", ArgType::Color, 0, 0x4FFFFFF, "#808080", "colour", "background (PLANE_BACK_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFFFF, "PLANE_BACK_COLOR|PLANE_FLOOR|PLANE_CEILING", "", "background and planes",
     kFlags},
};

// The fill colour 0x4002000 is written as a number because it needs more than the 24 bits that
// #rrggbb can spell. Where a settings string is split, the space ending the first piece separates
// two settings and must stay.
constexpr Case kCases[] = {
    {"default", ""},
    {"walls", "centre=5,8 bend-factor=100 fog-color=#203040 flags=PLANE_BACK_COLOR|PLANE_LEFT_WALL|PLANE_RIGHT_WALL"},
    {"floor-once", "centre=centre focal-distance=10 plane-distance=2 repeat-count=1 angle=2000 bend-factor=350 fog-start=30 "
                   "fog-end=30 fog-distance=0 flags=PLANE_KEEP_BACK|PLANE_FLOOR"},
    {"ceiling-turned", "centre=3,0 depth-offset=-5 angle=-9000 depth-scale=300 fill-color=0x4002000 "
                       "flags=PLANE_BACK_COLOR|PLANE_CEILING"},
};

// The centre takes two export arguments but one value, so v[1] is already the third number after
// the bitmap. A new entry in kArgs shifts the indexes after it. The signed casts follow the Int
// arguments, which lets repeat-count arrive as -1.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_PlaneBendBitmap(bitmap, I32(v[0].x), I32(v[0].y), I32(v[1].n), I32(v[2].n), U32(v[3].n), I32(v[4].n),
                              I32(v[5].n), U32(v[6].n), U32(v[7].n), U32(v[8].n), U32(v[9].n), I32(v[10].n),
                              U32(v[11].n), U32(v[12].n), U32(v[13].n));
}

} // namespace

extern const Effect kPlaneBend = {
    "plane-bend", "distort", "Fx_PlaneBendBitmap",
    "floor and ceiling (or walls) of the plane effect seen through a bent view",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
