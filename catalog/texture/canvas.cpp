// Catalog entry: canvas. The texture is a bitmap argument: a woven texture
// made by the catalog, or an image file in the command line.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The nearest, coverage and bilinear modes go with CANVAS_STRETCH; the tiling cases name none of
// them.
constexpr FlagName kFlags[] = {
    {"CANVAS_STRETCH", CANVAS_STRETCH},
    {"CANVAS_TILE", CANVAS_TILE},
    {"CANVAS_NEAREST", CANVAS_NEAREST},
    {"CANVAS_COVERAGE", CANVAS_COVERAGE},
    {"CANVAS_BILINEAR", CANVAS_BILINEAR},
};

// The offsets accept the full 32-bit range here because their real limits are the texture's width
// and height, which depend on the canvas argument and so cannot stand in a constant table.
constexpr Arg kArgs[] = {
    {"canvas", ArgType::Bitmap, 0, 0, "woven", "",
     "texture bitmap: an image file, or woven[:DEPTH[:WxH]] (a small woven texture)"},
    {"level", ArgType::UInt, 0, 100, "60", "percent", "how much of the picture shows (0: the texture alone)"},
    {"depth", ArgType::UInt, 0, 200, "120", "percent", "relief: the texture's deviation from mid-grey added"},
    {"x-offset", ArgType::Int, INT32_MIN, INT32_MAX, "0", "pixels", "texture phase, -width..width of the texture"},
    {"y-offset", ArgType::Int, INT32_MIN, INT32_MAX, "0", "pixels", "texture phase, -height..height of the texture"},
    {"row-shift", ArgType::Int, INT32_MIN, INT32_MAX, "11", "pixels", "tiling: shift between tile rows"},
    {"flags", ArgType::Flags, 0, 0x14, "CANVAS_TILE", "", "stretch (with a resize mode) or tile", kFlags},
};

// In woven:24:20x14 the DEPTH part is 24 and the texture is 20 by 14. That part belongs to the
// texture and is separate from the depth argument, which sets the relief. The tile-offsets case
// stays within its 13x11 texture: -5 is within 13 across and 7 within 11 down.
constexpr Case kCases[] = {
    {"default", ""},
    {"stretch-bilinear", "flags=CANVAS_STRETCH|CANVAS_BILINEAR canvas=woven:24:20x14 level=40"},
    {"stretch-nearest", "flags=CANVAS_STRETCH|CANVAS_NEAREST canvas=woven:48:9x7 depth=200"},
    {"stretch-coverage", "flags=CANVAS_STRETCH|CANVAS_COVERAGE canvas=woven:gray16:64x40 level=80 depth=0"},
    {"tile-offsets", "canvas=woven:32:13x11 x-offset=-5 y-offset=7 row-shift=-4 level=20"},
    {"texture-only", "level=0 canvas=woven:64:10x10"},
};

// The texture stays owned by v; get() only lends the export a pointer, and v outlives the call.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_CanvasBitmap(bitmap, v[0].bitmap.get(), U32(v[1].n), U32(v[2].n), I32(v[3].n), I32(v[4].n),
                           I32(v[5].n), U32(v[6].n));
}

} // namespace

extern const Effect kCanvas = {
    "canvas", "texture", "Fx_CanvasBitmap",
    "the picture printed on a canvas texture, stretched or tiled, with the weave as relief",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
