// Catalog entry: bricks.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// The first three names choose the bevel's profile. BRICKS_PAINT_MORTAR is a separate switch, and
// the color argument matters only when it is set.
constexpr FlagName kFlags[] = {
    {"BRICKS_PROFILE_FLAT", BRICKS_PROFILE_FLAT},
    {"BRICKS_PROFILE_RAMP", BRICKS_PROFILE_RAMP},
    {"BRICKS_PROFILE_REVERSED", BRICKS_PROFILE_REVERSED},
    {"BRICKS_PAINT_MORTAR", BRICKS_PAINT_MORTAR},
};

// Bevel and gap pass an empty flag list just to reach the field behind it. With 0 lighting the
// left bevels and 90 the bottom ones, the default angle of 135 falls between bottom and right.
// Roughness is in thousandths, so 100 means 0.1 and the ceiling of 300 means 0.3.
constexpr Arg kArgs[] = {
    {"brick-width", ArgType::UInt, 0, INT32_MAX, "12", "pixels", "width of a brick face, at most the rectangle's"},
    {"brick-height", ArgType::UInt, 0, INT32_MAX, "5", "pixels", "height of a brick face, at most the rectangle's"},
    {"x-offset", ArgType::UInt, 0, UINT32_MAX, "0", "pixels", "horizontal phase of the tiling"},
    {"y-offset", ArgType::UInt, 0, UINT32_MAX, "0", "pixels", "vertical phase of the tiling"},
    {"bevel", ArgType::Int, 0, INT32_MAX, "2", "pixels", "bevelled rim on each side of a brick", {}, 64},
    {"gap", ArgType::Int, 0, INT32_MAX, "2", "pixels", "width of the mortar joints", {}, 64},
    {"angle", ArgType::UInt, 0, 360, "135", "degrees", "light: 0 lights the left bevels, 90 the bottom"},
    {"row-shift", ArgType::UInt, 0, UINT32_MAX, "9", "pixels", "extra offset of every second brick row"},
    {"mortar-roughness", ArgType::UInt, 0, 300, "100", "1/1000", "grain of the mortar"},
    {"mortar-smoothing", ArgType::UInt, 0, 10, "1", "pixels", "box filter over the mortar's grain"},
    {"brick-roughness", ArgType::UInt, 0, 300, "50", "1/1000", "grain of the brick faces"},
    {"brick-smoothing", ArgType::UInt, 0, 10, "2", "pixels", "box filter over the bricks' grain"},
    {"color", ArgType::Color, 0, 0xFFFFFFFF, "#c8c0b0", "colour", "mortar colour (BRICKS_PAINT_MORTAR)"},
    {"flags", ArgType::Flags, 0, 0x12, "BRICKS_PROFILE_RAMP|BRICKS_PAINT_MORTAR", "",
     "bevel profile, and whether the mortar is painted", kFlags},
};

// The smooth-stack case takes the top of the angle range and a colour with its highest byte set,
// which the 0xFFFFFFFF limit admits. Its row-shift of 0 puts the bricks straight above each other.
// The no-bevel-no-gap case combines the strongest brick grain with no smoothing.
constexpr Case kCases[] = {
    {"default", ""},
    {"flat-unpainted", "flags=BRICKS_PROFILE_FLAT angle=30 bevel=1 gap=1 brick-width=6 brick-height=3"},
    {"reversed", "flags=BRICKS_PROFILE_REVERSED|BRICKS_PAINT_MORTAR bevel=3 angle=300 x-offset=5 y-offset=4"},
    {"smooth-stack", "row-shift=0 brick-roughness=0 mortar-roughness=0 angle=360 color=0xff2040a0"},
    {"no-bevel-no-gap", "bevel=0 gap=0 brick-roughness=300 brick-smoothing=0 angle=200"},
};

// Fourteen values go out in one row and nearly all are unsigned, so the compiler cannot notice two
// that are swapped. Bevel and gap are the signed ones. The order is that of kArgs and has to stay
// so.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_BricksTextureBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), I32(v[4].n),
                                  I32(v[5].n), U32(v[6].n), U32(v[7].n), U32(v[8].n), U32(v[9].n), U32(v[10].n),
                                  U32(v[11].n), U32(v[12].n), U32(v[13].n));
}

} // namespace

extern const Effect kBricks = {
    "bricks", "texture", "Fx_BricksTextureBitmap",
    "a brick wall over the picture: bevelled bricks lit from an angle, rough faces and mortar",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
