// Catalog entry: impressionist.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the impressionist effect to the catalogue, with separate reaches for rows and columns,
// cases that favour one direction or the other, and the call that passes both by position.
constexpr Arg kArgs[] = {
    {"horizontal", ArgType::UInt, 0, 0x7FFFFFFF, "4", "pixels", "reach of the scatter along the rows", {}, 64},
    {"vertical", ArgType::UInt, 0, 0x7FFFFFFF, "4", "rows", "reach of the scatter down the columns", {}, 64},
};

// Both settings are written out wherever one must be 0, because a setting left out would fall back
// to 4.
constexpr Case kCases[] = {
    {"default", ""},
    {"rows-only", "horizontal=9 vertical=0"},
    {"columns-only", "horizontal=1 vertical=7"},
    {"smallest", "horizontal=0 vertical=1"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_ImpressionistBitmap(bitmap, U32(v[0].n), U32(v[1].n)); }

} // namespace

extern const Effect kImpressionist = {
    "impressionist", "artistic", "Fx_ImpressionistBitmap",
    "the picture broken into dabs by scattering its pixels a little along rows and columns",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
