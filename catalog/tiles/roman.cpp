// Catalog entry: Roman mosaic.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the Roman mosaic effect and forwards its values to Fx_RomanMosaicBitmap. The flag
// values are written here as plain numbers, so they have to agree with what that function expects.
// Layout and shadow are separate parts of one mask, which the default and the cases combine by
// name.
constexpr FlagName kFlags[] = {
    {"ROMAN_RECT", 0x0},
    {"ROMAN_RINGS", 0x1},
    {"ROMAN_DISC", 0x2},
    {"ROMAN_SHADOW", 0x10},
    {"ROMAN_GREY_SHADOW", 0x20},
};

// ROMAN_RECT is 0 and adds no bit, so the default flags come to 0x10, the shadow alone. The upper
// limit 0x22 is ROMAN_DISC with ROMAN_GREY_SHADOW.
constexpr Arg kArgs[] = {
    {"stone-width", ArgType::UInt, 2, INT32_MAX, "6", "pixels", "stone width (rings: arc and depth of a stone)"},
    {"stone-height", ArgType::UInt, 2, INT32_MAX, "5", "pixels", "height of the rectangular stones"},
    {"gap", ArgType::UInt, 1, 15, "2", "pixels", "grout between the stones; also how far corners wander"},
    {"shadow-a", ArgType::UInt, 0, 7, "1", "", "the shadow's direction"},
    {"shadow-b", ArgType::UInt, 0, 255, "0", "sample level", "the shadow's threshold"},
    {"grout-color", ArgType::Color, 0, 0xFFFFFF, "#404040", "colour", "colour between the stones"},
    {"flags", ArgType::Flags, 0, 0x22, "ROMAN_RECT|ROMAN_SHADOW", "",
     "0 rows and columns, 1 rings, 2 a disc of rings in a field; a shadow by the channels (0x10) or the grey picture (0x20)",
     kFlags},
};

// "wide-gap" names ROMAN_RECT alone, giving a mask of 0 and so no shadow flag; leaving flags out
// would bring the default shadow back.
constexpr Case kCases[] = {
    {"default", ""},
    {"rings", "flags=ROMAN_RINGS stone-width=3 gap=1"},
    {"disc-grey-shadow", "flags=ROMAN_DISC|ROMAN_GREY_SHADOW stone-width=2 stone-height=3 gap=1 shadow-a=5 shadow-b=30"},
    {"wide-gap", "stone-width=4 stone-height=6 gap=5 grout-color=#f0e0c0 flags=ROMAN_RECT"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // All seven values are unsigned and of one type, so two swapped indices would still compile.
    return Fx_RomanMosaicBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), U32(v[4].n), U32(v[5].n),
                                U32(v[6].n));
}

} // namespace

extern const Effect kRomanMosaic = {
    "roman-mosaic", "tiles", "Fx_RomanMosaicBitmap",
    "irregular stones in grout: in rows, in rings, or a disc of rings in a field, with a relief",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
