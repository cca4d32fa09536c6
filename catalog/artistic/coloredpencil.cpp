// Catalog entry: coloured pencil.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the coloured-pencil effect to the catalog: two settings with their ranges and
// defaults, three named cases, and an adapter that passes the bound values on by position.
constexpr Arg kArgs[] = {
    {"strength", ArgType::UInt, 0, 100, "50", "percent", "how far samples move toward white or black (0: unchanged)"},
    {"size", ArgType::UInt, 0, 100, "3", "pixels", "reach of the neighbourhood each sample is compared with"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"strong-wide", "strength=100 size=6"},
    {"faint-near", "strength=15 size=1"},
};

// Indexes follow kArgs: 0 is strength, 1 is size. Both have the same range, so swapping them would
// raise no error.
int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_ColoredPencilBitmap(bitmap, U32(v[0].n), U32(v[1].n)); }

} // namespace

extern const Effect kColoredPencil = {
    "colored-pencil", "artistic", "Fx_ColoredPencilBitmap",
    "coloured-pencil drawing: edges darkened into strokes on a whitened ground",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
