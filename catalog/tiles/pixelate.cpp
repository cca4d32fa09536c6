// Catalog entry: pixelate.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the pixelate effect as data, with one adapter that makes the actual call. The flags
// row of the argument table points at the flag names, the cases set arguments by name, and Invoke
// passes the values on to Fx_PixelateBitmap. Argument rows and Invoke are tied by position alone,
// so they must change together.
constexpr FlagName kFlags[] = {
    {"PIXELATE_MAX", PIXELATE_MAX},
    {"PIXELATE_MIN", PIXELATE_MIN},
    {"PIXELATE_AVERAGE", PIXELATE_AVERAGE},
    {"PIXELATE_RECT_CELLS", PIXELATE_RECT_CELLS},
    {"PIXELATE_POLAR_CELLS", PIXELATE_POLAR_CELLS},
    {"PIXELATE_WIDTH_COUNT", PIXELATE_WIDTH_COUNT},
    {"PIXELATE_WIDTH_SIZE", PIXELATE_WIDTH_SIZE},
    {"PIXELATE_HEIGHT_COUNT", PIXELATE_HEIGHT_COUNT},
    {"PIXELATE_HEIGHT_SIZE", PIXELATE_HEIGHT_SIZE},
};

// Row order is the index Invoke uses: size-a is v[0] and flags is v[4]. A row inserted before the
// end shifts those behind it.
constexpr Arg kArgs[] = {
    {"size-a", ArgType::Int, 1, INT32_MAX, "16", "pixels, cells, degrees or sectors",
     "cell width (or cells across); polar: sector angle (or sectors)"},
    {"size-b", ArgType::Int, 1, INT32_MAX, "16", "pixels or cells", "cell height (or cell rows); polar: ring width (or rings)"},
    {"opacity", ArgType::UInt, 0, 100, "100", "percent", "share of the cell's value in each pixel"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the polar cells"},
    {"flags", ArgType::Flags, 0, 0xFFFFF, "PIXELATE_AVERAGE|PIXELATE_RECT_CELLS|PIXELATE_WIDTH_SIZE|PIXELATE_HEIGHT_SIZE", "",
     "a mode, a cell kind, and whether each size is a size or a count", kFlags},
};

// The size and count flags change what the same numbers mean: "polar" asks for sectors of 30
// degrees, twelve to a turn, while "polar-counts" asks for 7 sectors and 4 rings.
constexpr Case kCases[] = {
    {"default", ""},
    {"max-counts", "size-a=5 size-b=3 opacity=60 flags=PIXELATE_MAX|PIXELATE_RECT_CELLS|PIXELATE_WIDTH_COUNT|PIXELATE_HEIGHT_COUNT"},
    {"min-small", "size-a=3 size-b=2 flags=PIXELATE_MIN|PIXELATE_RECT_CELLS|PIXELATE_WIDTH_SIZE"},
    {"polar", "size-a=30 size-b=6 flags=PIXELATE_AVERAGE|PIXELATE_POLAR_CELLS|PIXELATE_WIDTH_SIZE|PIXELATE_HEIGHT_SIZE"},
    {"polar-counts", "size-a=7 size-b=4 opacity=80 centre=2,3 flags=PIXELATE_MAX|PIXELATE_POLAR_CELLS|PIXELATE_WIDTH_COUNT|PIXELATE_HEIGHT_COUNT"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // The centre is a point, so it is read from x and y; the other values come from n.
    return Fx_PixelateBitmap(bitmap, I32(v[0].n), I32(v[1].n), U32(v[2].n), POINT{I32(v[3].x), I32(v[3].y)},
                             U32(v[4].n));
}

} // namespace

extern const Effect kPixelate = {
    "pixelate", "tiles", "Fx_PixelateBitmap",
    "cells of one colour each (their maximum, minimum or average), rectangular or polar",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
