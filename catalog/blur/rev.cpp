// Catalog entry: rev.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the rev effect to the catalogue with two row counts, three cases and the call. Either
// count can also be given as a share of the image, so "height=10%h" on 300 rows means 30.
constexpr Arg kArgs[] = {
    {"spacing", ArgType::UInt, 0, INT32_MAX, "2", "rows", "rows skipped between traces, at most the image height"},
    {"height", ArgType::UInt, 0, INT32_MAX, "8", "rows", "rise of a white dot above its row, at most the image height"},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"dense", "spacing=0 height=3"},
    {"sparse", "spacing=6 height=2"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_RevEffectBitmap(bitmap, U32(v[0].n), U32(v[1].n)); }

} // namespace

extern const Effect kRev = {
    "rev", "blur", "Fx_RevEffectBitmap",
    "redraws the picture as stacked luminance traces, as on a waveform monitor",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
