// Catalog entry: dry brush.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr Arg kArgs[] = {
    {"window", ArgType::UInt, 1, UINT32_MAX, "5", "pixels", "side of the window whose extremes paint", {}, 40},
};

constexpr Case kCases[] = {
    {"default", ""},
    {"even", "window=4"},
    {"wide", "window=11"},
    // The side-by-side's window sizes: the cost grows with N, not N^2.
    {"n3", "window=3"},
    {"n9", "window=9"},
    {"n27", "window=27"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_DryBitmap(bitmap, U32(v[0].n)); }

} // namespace

extern const Effect kDry = {
    "dry", "artistic", "Fx_DryBitmap",
    "flat blotches of dry paint: each pixel becomes its window's nearer extreme",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
