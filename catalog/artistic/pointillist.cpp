// Catalog entry: pointillist.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the pointillist effect to the catalogue: named flags, settings, cases and the call that
// passes radius, background and flags by position. Flags may be given by short name or its first
// words, so "image" stands for POINTILLIST_IMAGE_BACKGROUND.
constexpr FlagName kFlags[] = {
    {"POINTILLIST_IMAGE_BACKGROUND", POINTILLIST_IMAGE_BACKGROUND},
    {"POINTILLIST_COLOR_BACKGROUND", POINTILLIST_COLOR_BACKGROUND},
    {"POINTILLIST_OVERLAP", POINTILLIST_OVERLAP},
    {"POINTILLIST_INTERSECT", POINTILLIST_INTERSECT},
};

constexpr Arg kArgs[] = {
    {"radius", ArgType::UInt, 1, UINT32_MAX, "3", "pixels", "radius of every dot", {}, 40},
    {"background", ArgType::Color, 0, 0xFFFFFF, "#f4efe1", "colour", "canvas colour (POINTILLIST_COLOR_BACKGROUND)"},
    {"flags", ArgType::Flags, 0, 0x22, "POINTILLIST_COLOR_BACKGROUND|POINTILLIST_INTERSECT", "",
     "canvas (the picture or the colour) and whether dots meet as domes", kFlags},
};

// The d4 case keeps the default colour canvas and intersecting dots. The cases that set flags must
// name the canvas again, because the whole default is replaced.
constexpr Case kCases[] = {
    {"default", ""},
    {"image-overlap", "flags=POINTILLIST_IMAGE_BACKGROUND|POINTILLIST_OVERLAP radius=2"},
    {"d4", "radius=4"},
    {"large-dots", "radius=9 flags=POINTILLIST_COLOR_BACKGROUND|POINTILLIST_OVERLAP background=#202020"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) { return Fx_PointillistBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n)); }

} // namespace

extern const Effect kPointillist = {
    "pointillist", "artistic", "Fx_PointillistBitmap",
    "the picture repainted as soft round dots in the colours under their centres",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
