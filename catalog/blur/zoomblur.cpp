// Catalog entry: zoom blur.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the zoom blur to the catalogue with its settings, cases and call. The default centre is
// worked out from the image's size when the values are bound.
constexpr Arg kArgs[] = {
    {"sample-count", ArgType::UInt, 2, UINT32_MAX, "24", "samples", "samples at the farthest distance; 0 or 1 change nothing"},
    {"stretch", ArgType::UInt, 0, 100, "10", "", "sample spacing grows by 1 + r * (stretch / 10) / maxR"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the zoom"},
};

// By the stretch formula above, stretch=0 keeps the spacing even, while stretch=100 makes the
// factor 1 + 10 = 11 where r equals maxR.
constexpr Case kCases[] = {
    {"default", ""},
    {"plain", "sample-count=7 stretch=0 centre=15,5"},
    {"stretched", "sample-count=30 stretch=100"},
    // A streak of about a tenth of the distance at the rim.
    {"zoom10", "sample-count=24 stretch=100"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_ZoomBlurBitmap(bitmap, U32(v[0].n), U32(v[1].n), POINT{I32(v[2].x), I32(v[2].y)});
}

} // namespace

extern const Effect kZoomBlur = {
    "zoom-blur", "blur", "Fx_ZoomBlurBitmap",
    "blurs along lines through a centre, as if the camera zoomed during the exposure",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
