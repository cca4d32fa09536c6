// Catalog entry: fragment.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the fragment effect to the catalogue with its two settings, its named cases and the call
// that hands both over by position. The offset is signed, and the negative case exercises that.
constexpr Arg kArgs[] = {
    {"offset", ArgType::Int, INT32_MIN, INT32_MAX, "3", "pixels", "diagonal distance of the four copies"},
    {"strength", ArgType::UInt, 0, 100, "100", "percent", "brightness kept (0: black)"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"dim-far", "offset=9 strength=70"},
    {"d4", "offset=4 strength=100"},
    {"negative", "offset=-2 strength=95"},
};

// The offset goes through I32 to keep its sign, the strength through U32.
int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_FragmentBitmap(bitmap, I32(v[0].n), U32(v[1].n)); }

} // namespace

extern const Effect kFragment = {
    "fragment", "artistic", "Fx_FragmentBitmap",
    "the picture as if printed four times with small diagonal shifts",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
