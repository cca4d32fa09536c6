// Catalog entry: free plane bend.
#include <vector>

#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes to the catalog a bend that displaces rows, columns or both by one curve. The curve
// text becomes a list of 64-bit integers, which Invoke narrows into a 32-bit array and passes with
// its length, followed by the scalar arguments in kArgs order.
constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"FREEPLANEBEND_HORZ", FREEPLANEBEND_HORZ},
    {"FREEPLANEBEND_VERT", FREEPLANEBEND_VERT},
    {"FREEPLANEBEND_BOTH", FREEPLANEBEND_BOTH},
};

// The default scale is a share of the shorter side, truncated: on a 320 x 190 picture 8%s is 15.2,
// so 15 pixels for a curve value of 1000.
constexpr Arg kArgs[] = {
    {"curve", ArgType::IntList, -5000, 5000, "0,800,0,-800,0", "1/1000",
     "displacement from the rectangle's left (first) to its right (last)"},
    {"scale", ArgType::UInt, 0, UINT32_MAX, "8%s", "pixels", "displacement of a curve value of 1000"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFFF2, "EDGE_REPEAT|FREEPLANEBEND_BOTH", "", "edge mode, direction", kFlags},
};

// A plain number such as scale=6 keeps the displacement the same at any picture size. With
// scale=9, the curve value -600 stands for -5.4 pixels.
constexpr Case kCases[] = {
    {"default", ""},
    {"six-pixels", "scale=6"},
    {"rows-fill", "curve=0,1000 scale=12 fill-color=#0080ff flags=EDGE_FILL_COLOR|FREEPLANEBEND_HORZ"},
    {"columns-keep", "curve=1000,0,1000 scale=5 flags=EDGE_NO_CHANGE|FREEPLANEBEND_VERT"},
    {"both-fill", "curve=-600,300 scale=9 fill-color=#ffff00 flags=EDGE_FILL_COLOR|0x70"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    std::vector<int32_t> curve;
    for (int64_t e : v[0].list) curve.push_back(I32(e));
    return Fx_FreePlaneBendBitmap(bitmap, curve.data(), static_cast<int32_t>(curve.size()), U32(v[1].n),
                                  U32(v[2].n), U32(v[3].n));
}

} // namespace

extern const Effect kFreePlaneBend = {
    "free-plane-bend", "distort", "Fx_FreePlaneBendBitmap",
    "stretches and squeezes rows, columns or both by one curve across the picture",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
