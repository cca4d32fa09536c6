// Catalog entry: cylinder.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes a wrap around a cylinder to the catalog: an amount and an axis are parsed by kArgs,
// and Invoke hands both by position to Fx_CylindricalBitmap.
constexpr FlagName kTypes[] = {
    {"CYLINDER_HORZ", CYLINDER_HORZ},
    {"CYLINDER_VERT", CYLINDER_VERT},
};

constexpr Arg kArgs[] = {
    {"amount", ArgType::Int, -100, 100, "100", "percent", "positive bulges, negative pinches"},
    {"type", ArgType::Flags, 0, 1, "CYLINDER_HORZ", "", "rows (CYLINDER_HORZ) or columns (CYLINDER_VERT)", kTypes},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"pinch", "amount=-70"},
    {"vertical", "amount=60 type=CYLINDER_VERT"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_CylindricalBitmap(bitmap, I32(v[0].n), U32(v[1].n));
}

} // namespace

// A const at namespace scope is internal to its file by default, so extern is what lets the family
// list link to this entry.
extern const Effect kCylinder = {
    "cylinder", "distort", "Fx_CylindricalBitmap",
    "wraps the picture around a cylinder, along its rows or its columns",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
