// Catalog entry: free radial bend.
#include <vector>

#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes to the catalog a bend that moves pixels along the line to a centre, by a curve of
// their distance from it. Invoke copies the parsed curve into a 32-bit array, then passes it with
// its length, the scale, the two centre coordinates, the fill colour and the flags.
constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"FREERADBEND_CLIP_CENTRE", FREERADBEND_CLIP_CENTRE},
};

// Scale gives the curve its size in pixels: on a 320 x 200 picture the default 10%s is 20 pixels,
// so the curve value 600 stands for 12.
constexpr Arg kArgs[] = {
    {"curve", ArgType::IntList, -5000, 5000, "0,600,1000,600,0", "1/1000",
     "displacement from the centre (first) to the farthest corner (last)"},
    {"scale", ArgType::UInt, 0, UINT32_MAX, "10%s", "pixels", "displacement of a curve value of 1000"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the bend"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x12, "EDGE_REPEAT", "", "edge mode, FREERADBEND_CLIP_CENTRE", kFlags},
};

// The curves differ in length as well as sign, down to a single value. In "push", scale=6 turns
// -1000,-400,0 into -6, -2.4 and 0 pixels from the centre outwards.
constexpr Case kCases[] = {
    {"default", ""},
    {"eight-pixels", "scale=8"},
    {"push", "curve=-1000,-400,0 scale=6 fill-color=#ff8000 flags=EDGE_FILL_COLOR"},
    {"clip", "curve=-1000 scale=5 centre=7,5 fill-color=#00ff00 flags=EDGE_FILL_COLOR|FREERADBEND_CLIP_CENTRE"},
    {"clip-repeat", "curve=-1000,1000 scale=4 flags=EDGE_REPEAT|FREERADBEND_CLIP_CENTRE"},
    {"keep", "curve=1000 scale=3 centre=2,3 flags=EDGE_NO_CHANGE"},
    {"across", "curve=-2500,0 scale=4 flags=EDGE_NO_CHANGE"},
    {"whole", "curve=200,-300,800 scale=40 flags=EDGE_FILL_COLOR"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    std::vector<int32_t> curve;
    for (int64_t e : v[0].list) curve.push_back(I32(e));
    return Fx_FreeRadBendBitmap(bitmap, curve.data(), static_cast<int32_t>(curve.size()), U32(v[1].n),
                                I32(v[2].x), I32(v[2].y), U32(v[3].n), U32(v[4].n));
}

} // namespace

extern const Effect kFreeRadBend = {
    "free-radial-bend", "distort", "Fx_FreeRadBendBitmap",
    "moves pixels towards or away from a centre by a curve of their distance",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
