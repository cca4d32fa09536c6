// Catalog entry: bending.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes a bend over a sphere or cylinder to the catalog as data plus one call. Argument text,
// whether a default or a case's override, is parsed into values in the order of kArgs, and Invoke
// picks them out by that position and passes them to Fx_BendingBitmap.
constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"BEND_CLIP_INNER", BEND_CLIP_INNER},
    {"BEND_RADIAL", BEND_RADIAL},
    {"BEND_HORZ", BEND_HORZ},
    {"BEND_VERT", BEND_VERT},
};

constexpr Arg kArgs[] = {
    {"amount", ArgType::Int, -500, 500, "200", "percent", "positive bulges, negative pinches"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the radial bend (checked for all types)"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x21F, "EDGE_FILL_COLOR|BEND_RADIAL", "", "edge mode, BEND_CLIP_INNER, type",
     kFlags},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"radial-pinch", "amount=-400 centre=6,5 flags=EDGE_REPEAT"},
    {"radial-clip", "amount=500 fill-color=#00ff00 flags=BEND_CLIP_INNER"},
    {"horizontal", "amount=-300 flags=EDGE_FILL_COLOR|BEND_HORZ"},
    {"horizontal-clip", "amount=500 flags=EDGE_REPEAT|BEND_CLIP_INNER|BEND_HORZ"},
    {"vertical", "amount=250 fill-color=#0000ff flags=EDGE_NO_CHANGE|BEND_CLIP_INNER|BEND_VERT"},
};

// The centre is a single value, v[1], whose x and y fill the POINT. Parsing refuses numbers
// outside an argument's 32-bit type, so the casts lose nothing; whether a number is in range is
// left to the export's own check.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_BendingBitmap(bitmap, I32(v[0].n), POINT{I32(v[1].x), I32(v[1].y)}, U32(v[2].n), U32(v[3].n));
}

} // namespace

extern const Effect kBending = {
    "bending", "distort", "Fx_BendingBitmap",
    "bends the picture over a sphere or a cylinder as wide as the rectangle's diagonal",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
