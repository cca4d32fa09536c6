// Catalog entry: plasma. The record's fields are arguments of their own.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The first seven names choose the shape of the waves and the last four the palette; the default
// joins one of each.
constexpr FlagName kFlags[] = {
    {"PLASMA_SHAPE_COLUMNS", PLASMA_SHAPE_COLUMNS},
    {"PLASMA_SHAPE_ROWS", PLASMA_SHAPE_ROWS},
    {"PLASMA_SHAPE_DIAGONALS", PLASMA_SHAPE_DIAGONALS},
    {"PLASMA_SHAPE_GRID", PLASMA_SHAPE_GRID},
    {"PLASMA_SHAPE_RINGS", PLASMA_SHAPE_RINGS},
    {"PLASMA_SHAPE_WAVES", PLASMA_SHAPE_WAVES},
    {"PLASMA_SHAPE_RING_WAVES", PLASMA_SHAPE_RING_WAVES},
    {"PLASMA_PALETTE_RAINBOW", PLASMA_PALETTE_RAINBOW},
    {"PLASMA_PALETTE_BANDS", PLASMA_PALETTE_BANDS},
    {"PLASMA_PALETTE_DUO", PLASMA_PALETTE_DUO},
    {"PLASMA_PALETTE_CUSTOM", PLASMA_PALETTE_CUSTOM},
};

// Scale starts at 1 because it is a divisor: a wave advances 100 / scale radians a pixel, which
// has no result for 0. The default 1200 gives about 0.083 radians, so a full wave spans some 75
// pixels. The three periods matter only with the custom palette.
constexpr Arg kArgs[] = {
    {"red-period", ArgType::UInt, 0, 65535, "40", "entries", "red wave of PLASMA_PALETTE_CUSTOM (0: no red)"},
    {"green-period", ArgType::UInt, 0, 65535, "90", "entries", "green wave of PLASMA_PALETTE_CUSTOM"},
    {"blue-period", ArgType::UInt, 0, 65535, "200", "entries", "blue wave of PLASMA_PALETTE_CUSTOM"},
    {"transparency", ArgType::UInt, 0, 100, "40", "percent", "share of the picture kept under the plasma"},
    {"shift", ArgType::UInt, 0, 65535, "0", "entries", "turns the palette (colour cycling)"},
    {"scale", ArgType::UInt, 1, UINT32_MAX, "1200", "1/100 pixel", "wavelength: a wave advances 100/scale rad a pixel"},
    {"flags", ArgType::Flags, 0, 0x36, "PLASMA_SHAPE_RING_WAVES|PLASMA_PALETTE_RAINBOW", "",
     "shape of the waves and palette", kFlags},
};

// The grid-custom case sets red-period to 0 to leave red out of the palette, while diagonals uses
// the custom palette without naming any period. Its scale of 250 advances 0.4 radians a pixel, a
// wave of about 16 pixels.
constexpr Case kCases[] = {
    {"default", ""},
    {"rings-bands", "flags=PLASMA_SHAPE_RINGS|PLASMA_PALETTE_BANDS scale=400 transparency=0"},
    {"waves-duo", "flags=PLASMA_SHAPE_WAVES|PLASMA_PALETTE_DUO shift=100"},
    {"grid-custom", "flags=PLASMA_SHAPE_GRID|PLASMA_PALETTE_CUSTOM red-period=0 scale=300 transparency=70"},
    {"columns", "flags=PLASMA_SHAPE_COLUMNS scale=500"},
    {"rows", "flags=PLASMA_SHAPE_ROWS|PLASMA_PALETTE_BANDS scale=500 shift=255"},
    {"diagonals", "flags=PLASMA_SHAPE_DIAGONALS|PLASMA_PALETTE_CUSTOM scale=250 transparency=20"},
};

// The record starts with its own size, so each v[i] lands in the field after position i. The seven
// values are all unsigned and a swapped pair would compile, so kArgs and the record's fields must
// keep the same order.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    const PlasmaParams params = {sizeof(PlasmaParams), U32(v[0].n), U32(v[1].n), U32(v[2].n),
                                 U32(v[3].n),          U32(v[4].n), U32(v[5].n), U32(v[6].n)};
    return Fx_PlasmaFilterBitmap(bitmap, &params);
}

} // namespace

extern const Effect kPlasma = {
    "plasma", "texture", "Fx_PlasmaFilterBitmap",
    "sine-wave plasma in a rainbow or wave palette, added over the picture",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
