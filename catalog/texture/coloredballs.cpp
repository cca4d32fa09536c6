// Catalog entry: coloured balls. The palette is one colour list; the export
// gets its entries and their count.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// A full value is put together from groups: the image as background, or the generated one with a
// BALLS_BACK type; then overlap or intersect; then tint or blend.
constexpr FlagName kFlags[] = {
    {"BALLS_IMAGE_BACKGROUND", BALLS_IMAGE_BACKGROUND},
    {"BALLS_GENERATED_BACKGROUND", BALLS_GENERATED_BACKGROUND},
    {"BALLS_BACK_PLAIN", BALLS_BACK_PLAIN},
    {"BALLS_BACK_BANDS_X", BALLS_BACK_BANDS_X},
    {"BALLS_BACK_BANDS_Y", BALLS_BACK_BANDS_Y},
    {"BALLS_BACK_RINGS", BALLS_BACK_RINGS},
    {"BALLS_BACK_ELLIPSES", BALLS_BACK_ELLIPSES},
    {"BALLS_OVERLAP", BALLS_OVERLAP},
    {"BALLS_INTERSECT", BALLS_INTERSECT},
    {"BALLS_TINT", BALLS_TINT},
    {"BALLS_BLEND", BALLS_BLEND},
};

// The default light at 22500 is 225 degrees: with 0 towards +x and 90 below, that is up and to the
// left. A back-frequency of 200 gives (200 + 100) / 100 = 3 half periods. Intensity is a level on
// the sample's own scale, so 190 is about 75% on 8 bits, under 5% on 12 bits and 0.3% on 16 bits.
// The empty braces in the first two entries stand for the flag list and are needed to reach the
// field after it.
constexpr Arg kArgs[] = {
    {"ball-count", ArgType::Int, INT32_MIN, INT32_MAX, "60", "balls", "balls to draw; 0 or less draws none", {}, 3000},
    {"radius", ArgType::Int, 1, INT32_MAX, "9", "pixels", "mean ball radius", {}, 40},
    {"radius-variation", ArgType::UInt, 0, 100, "40", "percent", "spread of the radii around the mean"},
    {"light-angle", ArgType::Int, INT32_MIN, INT32_MAX, "22500", "1/100 degree",
     "where the light stands: 0 towards +x, 9000 below"},
    {"highlight", ArgType::Color, 0, 0xFFFFFF, "#ffffff", "colour", "colour of the lit side"},
    {"back-color1", ArgType::Color, 0, 0xFFFFFF, "#1d3557", "colour",
     "generated background: the plain colour, or the pattern at full weight"},
    {"back-color2", ArgType::Color, 0, 0xFFFFFF, "#a8dadc", "colour", "generated background at weight 0"},
    {"colors", ArgType::ColorList, 0, 0xFFFFFF, "#e63946,#f1c453,#2a9d8f,#457b9d,#8338ec", "colours",
     "palette of the balls' base colours (the export gets the entries and their count)"},
    {"intensity", ArgType::UInt, 0, 65535, "190", "level",
     "mean mixing level of the palette colour: 0..255, 0..65535 on 16-bit samples, 0..4095 on 12 bits"},
    {"intensity-variation", ArgType::UInt, 0, 100, "30", "percent", "spread of the level around the mean"},
    {"back-frequency", ArgType::Int, INT32_MIN, INT32_MAX, "200", "1/100 half period",
     "pattern: (value + 100) / 100 half periods across the rectangle or to the rim"},
    {"flags", ArgType::Flags, 0, 0x2225, "BALLS_IMAGE_BACKGROUND|BALLS_INTERSECT|BALLS_BLEND", "",
     "background (the image, or generated with a type), height test, colour rule", kFlags},
};

// The bands-y case takes a negative frequency: (-50 + 100) / 100 is 0.5, so the pattern covers
// half of a half period. With a ball-count of 0, ellipses shows the generated background alone.
// The palette in full-variation has a single colour, so the balls there differ in size and level,
// not in base colour.
constexpr Case kCases[] = {
    {"default", ""},
    {"overlap-tint", "flags=BALLS_IMAGE_BACKGROUND|BALLS_OVERLAP|BALLS_TINT intensity=60 light-angle=0"},
    {"plain", "flags=BALLS_GENERATED_BACKGROUND|BALLS_BACK_PLAIN|BALLS_INTERSECT|BALLS_BLEND radius=5"},
    {"bands-x", "flags=BALLS_GENERATED_BACKGROUND|BALLS_BACK_BANDS_X|BALLS_OVERLAP|BALLS_BLEND ball-count=20"},
    {"bands-y", "flags=BALLS_GENERATED_BACKGROUND|BALLS_BACK_BANDS_Y|BALLS_INTERSECT|BALLS_TINT back-frequency=-50"},
    {"rings", "flags=BALLS_GENERATED_BACKGROUND|BALLS_BACK_RINGS|BALLS_INTERSECT|BALLS_BLEND back-frequency=500"},
    {"ellipses", "flags=BALLS_GENERATED_BACKGROUND|BALLS_BACK_ELLIPSES|BALLS_OVERLAP|BALLS_BLEND ball-count=0"},
    {"full-variation", "radius=3 radius-variation=100 intensity-variation=100 colors=#00ff00 ball-count=150"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // A named local, because the call below takes both its pointer and its count, and the entries
    // have to stay alive until the export returns.
    const ColorTable colours(v[7]);
    // The palette is one value but two arguments, the entries and their count, so from v[8] on
    // each value stands one place further along in the call than its index suggests.
    return Fx_ColoredBallsBitmap(bitmap, I32(v[0].n), I32(v[1].n), U32(v[2].n), I32(v[3].n), U32(v[4].n),
                                 U32(v[5].n), U32(v[6].n), colours.data(), colours.count, U32(v[8].n),
                                 U32(v[9].n), I32(v[10].n), U32(v[11].n));
}

} // namespace

extern const Effect kColoredBalls = {
    "colored-balls", "texture", "Fx_ColoredBallsBitmap",
    "shaded, anti-aliased balls in palette colours scattered over the picture or a generated background",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
