// Catalog entry: mosaic tiles (packs MosaicTilesParams).
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// MOSAIC_GRID is 0, so it adds no bit; combined with another name it leaves that name's value
// unchanged.
constexpr FlagName kFlags[] = {
    {"MOSAIC_GRID", 0x0},
    {"MOSAIC_CIRCLES", 0x1},
    {"MOSAIC_NO_LINES", 0x2},
    {"MOSAIC_SHADOW", 0x10},
    {"MOSAIC_GREY_SHADOW", 0x20},
};

// The flags limit of 33 works as an upper bound, not as a mask: the default includes
// MOSAIC_SHADOW, 0x10, a bit that 33 (0x21) does not have. Circles with a grey shadow make exactly
// 0x21, while no lines with a grey shadow would make 0x22, above the limit. Mix is not a
// crossfade: 50 takes half of each side, and 100 takes both in full.
constexpr Arg kArgs[] = {
    {"mix", ArgType::UInt, 0, 100, "50", "percent", "weight of both the layer and the picture in their sum"},
    {"pen-width", ArgType::UInt, 1, 15, "2", "pixels", "grout line width"},
    {"tile-width", ArgType::UInt, 1, INT32_MAX, "8%s", "pixels or degrees", "grid: column spacing; circles: angle between rays (at most 360)"},
    {"tile-height", ArgType::UInt, 1, INT32_MAX, "8%s", "pixels", "grid: row spacing; circles: ring spacing (at most the diagonal)"},
    {"centre", ArgType::Point, 0, INT32_MAX, "centre", "pixels", "circles: centre in the rectangle"},
    {"flags", ArgType::Flags, 0, 33, "MOSAIC_GRID|MOSAIC_SHADOW", "",
     "0 grid, 1 circles, 2 no lines; a shadow by the channels (0x10) or the grey picture (0x20)", kFlags},
    {"shadow-a", ArgType::UInt, 0, 7, "1", "", "the shadow's direction"},
    {"shadow-b", ArgType::UInt, 0, 255, "0", "sample level", "the shadow's threshold"},
    {"line-color", ArgType::Color, 0, 0xFFFFFF, "#303030", "colour", "grout colour"},
    {"back-color", ArgType::Color, 0, 0xFFFFFF, "#d0d0d0", "colour", "colour of the layer behind the lines"},
};

// The circle cases set tile-width themselves because it then means degrees: 30 gives 360 / 30 = 12
// rays and 45 gives 8. The percent default would tie the angle to the picture's size, 80 degrees
// for a shorter side of 1000 pixels.
constexpr Case kCases[] = {
    // Tiles of a twelfth of the shorter side or so, whatever the picture's size.
    {"default", ""},
    {"eight-pixel-tiles", "tile-width=8 tile-height=8"},
    {"circles", "flags=MOSAIC_CIRCLES tile-width=30 tile-height=6 pen-width=1 mix=60"},
    {"circles-grey-shadow", "flags=MOSAIC_CIRCLES|MOSAIC_GREY_SHADOW centre=5,3 tile-width=45 tile-height=5 shadow-a=6 shadow-b=40"},
    {"plain-background", "flags=MOSAIC_NO_LINES mix=100 back-color=#204080"},
    {"wide-grid", "tile-width=5 tile-height=9 pen-width=5 flags=MOSAIC_GRID"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // Zeroing the record first leaves no field with an undefined value, and assigning by name
    // keeps this code independent of the order of the fields.
    MosaicTilesParams p{};
    p.structSize = sizeof p;
    p.mix = U32(v[0].n);
    p.penWidth = U32(v[1].n);
    p.tileWidth = U32(v[2].n);
    p.tileHeight = U32(v[3].n);
    p.centerX = I32(v[4].x);
    p.centerY = I32(v[4].y);
    p.flags = U32(v[5].n);
    p.shadowA = U32(v[6].n);
    p.shadowB = U32(v[7].n);
    p.lineColor = U32(v[8].n);
    p.backColor = U32(v[9].n);
    return Fx_MosaicTilesBitmap(bitmap, &p);
}

} // namespace

extern const Effect kMosaicTiles = {
    "mosaic-tiles", "tiles", "Fx_MosaicTilesBitmap",
    "wavy grout lines in a grid or in circles and rays, mixed into the picture, with a relief",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
