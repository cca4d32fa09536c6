// Catalog entry: ocean.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes to the catalog a rippled reflection in the lower half of the picture: three unsigned
// numbers, which Invoke passes in order to Fx_OceanBitmap.
constexpr Arg kArgs[] = {
    {"amplitude", ArgType::UInt, 0, UINT32_MAX, "4", "pixels", "wave amplitude at the bottom of the reflection"},
    {"frequency", ArgType::UInt, 0, UINT32_MAX, "6", "waves", "wave periods over the rectangle's height and width"},
    {"fade", ArgType::UInt, 0, UINT32_MAX, "1", "", "0: the reflection grows stronger downwards; else it fades out"},
};

// The default fade is 1, so "stronger" has to set fade=0 to reach the reflection that strengthens
// downwards, while "still" keeps the fading one without waves.
constexpr Case kCases[] = {
    {"default", ""},
    {"stronger", "amplitude=9 frequency=3 fade=0"},
    {"still", "amplitude=0 frequency=0"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_OceanBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n));
}

} // namespace

extern const Effect kOcean = {
    "ocean", "distort", "Fx_OceanBitmap",
    "the lower half becomes a rippled reflection of the upper half, as on water",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
