// Catalog entry: vignette. The record's fields are arguments of their own.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The first four names pick the shape. VIGNETTE_OUTWARD is added to one of them; without it the
// fade runs inward from the size.
constexpr FlagName kShapes[] = {
    {"VIGNETTE_SQUARE", VIGNETTE_SQUARE},     {"VIGNETTE_RECTANGLE", VIGNETTE_RECTANGLE},
    {"VIGNETTE_CIRCLE", VIGNETTE_CIRCLE},     {"VIGNETTE_ELLIPSE", VIGNETTE_ELLIPSE},
    {"VIGNETTE_OUTWARD", VIGNETTE_OUTWARD},
};

// The table can give the centre a floor of 0 but not its ceiling, since W and H depend on the
// picture. The size-y value matters to the rectangle and the ellipse; a square or circle takes its
// extent from size-x.
constexpr Arg kArgs[] = {
    {"centre", ArgType::Point, 0, INT32_MAX, "centre", "pixels",
     "centre of the fade; 0 .. W, 0 .. H of the processing rectangle"},
    {"amount", ArgType::Int, -100, 100, "100", "percent",
     "width of the band as a share of the size; the sign picks the side that takes the colour"},
    {"softness", ArgType::UInt, 0, 100, "40", "", "shape of the fade curve: 0 soft (exponent 0.5), 100 hard (4.96)"},
    {"size-x", ArgType::UInt, 0, UINT32_MAX, "65%w", "pixels", "half-side, half-width, radius or semi-axis across"},
    {"size-y", ArgType::UInt, 0, UINT32_MAX, "65%h", "pixels", "rectangle half-height or ellipse semi-axis down"},
    {"color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "colour faded in"},
    {"shape", ArgType::Flags, 0, 19, "VIGNETTE_ELLIPSE|VIGNETTE_OUTWARD", "",
     "square, rectangle, circle or ellipse, outward from the size or inward", kShapes},
};

// The default semi-axes are 65% of the width and height. Measured from the middle, a corner lies
// at (0.5 / 0.65) * sqrt(2), about 1.09 radii, just outside the ellipse, while the middle of an
// edge lies at 0.77, inside it. Sizes above about 71% would take in the corners too. Three cases
// set amount to 0 to cover a band of no width for the rectangle, the circle and the ellipse.
constexpr Case kCases[] = {
    // An ellipse through the picture's proportions, darkening the corners.
    {"default", ""},
    {"small-circle", "softness=30 size-x=24 size-y=8 shape=VIGNETTE_CIRCLE|VIGNETTE_OUTWARD"},
    {"square-band", "shape=VIGNETTE_SQUARE amount=60 softness=0 size-x=14 size-y=8 color=#ff8000"},
    {"rectangle-inward", "shape=VIGNETTE_RECTANGLE amount=-40 softness=100 size-x=15 size-y=9 color=#ffffff"},
    {"rectangle-zero-runs-on", "shape=VIGNETTE_RECTANGLE amount=0 softness=30 size-x=6 size-y=10 color=#2040c0"},
    {"circle-zero-fills", "shape=VIGNETTE_CIRCLE amount=0 softness=30 size-x=9 size-y=8 color=#00ff00"},
    {"ellipse-outward", "shape=VIGNETTE_ELLIPSE|VIGNETTE_OUTWARD amount=70 softness=20 size-x=20 size-y=12"},
    {"ellipse-zero", "shape=VIGNETTE_ELLIPSE amount=0 softness=30 size-x=16 size-y=10 color=#ffffff"},
    {"off-centre-circle", "centre=3,2 shape=VIGNETTE_CIRCLE amount=-80 softness=30 size-x=10 size-y=8 color=#8080ff"},
};

// Fills the record in field order, starting with its own size. The amount goes through I32 because
// its sign carries meaning: the -40 of rectangle-inward must arrive as a negative number to pick
// the other side for the colour.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    const VignetteParams params = {sizeof(VignetteParams), I32(v[0].x), I32(v[0].y), I32(v[1].n), U32(v[2].n),
                                   U32(v[3].n),            U32(v[4].n), U32(v[5].n), U32(v[6].n)};
    return Fx_VignetteBitmap(bitmap, &params);
}

} // namespace

extern const Effect kVignette = {
    "vignette", "light", "Fx_VignetteBitmap",
    "fades the picture towards a colour by the distance from a centre: square, rectangle, circle or ellipse",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
