// Catalog entry: polar.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"POLAR_UNWRAP", POLAR_UNWRAP},
};

// Order matters here: Invoke reads v[0] as the fill colour and v[1] as the flags, so a new or
// moved entry needs its index changed there too.
constexpr Arg kArgs[] = {
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x12, "EDGE_FILL_COLOR", "", "edge mode, POLAR_UNWRAP", kFlags},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"wrap-repeat", "flags=EDGE_REPEAT"},
    {"unwrap", "fill-color=#ffffff flags=POLAR_UNWRAP"},
    {"unwrap-keep", "flags=EDGE_NO_CHANGE|POLAR_UNWRAP"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_PolarBitmap(bitmap, U32(v[0].n), U32(v[1].n)); }

} // namespace

// extern gives the constant external linkage; a const at namespace scope is otherwise private to
// its file, and no list elsewhere could link to it.
extern const Effect kPolar = {
    "polar", "distort", "Fx_PolarBitmap",
    "wraps the rectangle around its middle as polar coordinates, or unwraps it",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
