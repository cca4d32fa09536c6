// Catalog entry: free-hand shear.
#include <vector>

#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes to the catalog a shear whose shift follows a drawn curve. The curve gives the shape
// and amount its strength, and Invoke passes both on without combining them, so the scaling is
// done by Fx_FreeHandShearBitmap.
constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR}, {"EDGE_REPEAT", EDGE_REPEAT},       {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"SHEAR_HORIZONTAL", SHEAR_HORIZONTAL}, {"SHEAR_VERTICAL", SHEAR_VERTICAL},
};

// On a picture 200 pixels wide, a curve value of 1000 at amount 100 is a shift of 100 pixels; at
// the default 60 it is 60 pixels.
constexpr Arg kArgs[] = {
    {"curve", ArgType::IntList, -1000, 1000, "-1000,0,1000", "1/1000", "shift of the rows from top to bottom"},
    {"amount", ArgType::UInt, 0, 100, "60", "percent", "strength; a curve value of 1000 at 100 shifts by half the width"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0xFF, "EDGE_REPEAT|SHEAR_HORIZONTAL", "", "edge mode and direction", kFlags},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"vertical-fill", "curve=0,1000,-500,200 amount=80 fill-color=#ff8000 flags=EDGE_FILL_COLOR|SHEAR_VERTICAL"},
    {"bend-keep", "curve=1000,-1000,1000 amount=100 flags=EDGE_NO_CHANGE"},
    {"one-value", "curve=350 amount=100 flags=EDGE_FILL_COLOR|SHEAR_VERTICAL"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    std::vector<int32_t> curve;
    for (int64_t e : v[0].list) curve.push_back(I32(e));
    // An empty vector's data() may or may not be null, so the test makes an empty curve reach the
    // export as a null pointer with count 0. The array is freed when Invoke returns.
    return Fx_FreeHandShearBitmap(bitmap, curve.empty() ? nullptr : curve.data(), static_cast<int32_t>(curve.size()),
                                  U32(v[1].n), U32(v[2].n), U32(v[3].n));
}

} // namespace

extern const Effect kFreeShear = {
    "freeshear", "distort", "Fx_FreeHandShearBitmap",
    "shifts rows (or columns) sideways by a drawn curve: a free-hand shear",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
