// Catalog entry: functional light. The record's fields are arguments of
// their own.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kModels[] = {
    {"FUNCTIONAL_LIGHT_MODEL_1", FUNCTIONAL_LIGHT_MODEL_1},
    {"FUNCTIONAL_LIGHT_MODEL_2", FUNCTIONAL_LIGHT_MODEL_2},
    {"FUNCTIONAL_LIGHT_MODEL_3", FUNCTIONAL_LIGHT_MODEL_3},
};

// The angle counts hundredths of a degree, so the default 3000 is 30 degrees. A falloff of 25
// gives the exponent 0.5 + 25 / 25 = 1.5, and the ends of its range give 0.5 and 4.5.
constexpr Arg kArgs[] = {
    {"light", ArgType::Point, INT32_MIN, INT32_MAX, "centre", "pixels", "position of the light"},
    {"radius-x", ArgType::Int, 1, INT32_MAX, "20", "pixels", "reach of the light (the spot's semi-axis across)"},
    {"radius-y", ArgType::Int, 1, INT32_MAX, "10", "pixels", "the spot's semi-axis down"},
    {"angle", ArgType::Int, -36000, 36000, "3000", "1/100 degree", "direction of the directional light, turn of the spot"},
    {"intensity", ArgType::UInt, 0, 1000, "120", "percent", "strength of the light's colour"},
    {"ambient", ArgType::UInt, 0, 200, "60", "percent", "share of the picture kept under the light"},
    {"falloff", ArgType::UInt, 0, 100, "25", "", "exponent of the fade: 0.5 + falloff / 25"},
    {"color", ArgType::Color, 0, 0xFFFFFF, "#ffe0a0", "colour", "colour of the light"},
    {"model", ArgType::Flags, 0, 0x7000, "FUNCTIONAL_LIGHT_MODEL_1", "",
     "point, directional or spot light (the first set wins)", kModels},
};

// The last case sets two models at once to show the precedence: directional wins over spot. Its
// light at x = -5 has a negative coordinate, which the point's signed range allows.
constexpr Case kCases[] = {
    {"default", ""},
    {"directional", "model=FUNCTIONAL_LIGHT_MODEL_2 light=4,4 angle=4500 radius-x=30 ambient=40 intensity=200"},
    {"spot", "model=FUNCTIONAL_LIGHT_MODEL_3 radius-x=14 radius-y=6 angle=-6000 falloff=100 color=#80c0ff"},
    {"bright-ambient", "ambient=200 intensity=0"},
    {"first-model-wins", "model=FUNCTIONAL_LIGHT_MODEL_2|FUNCTIONAL_LIGHT_MODEL_3 light=-5,10 radius-x=40 falloff=0"},
};

// Packs the nine values into one record by field order, not by field name. Braces reject
// narrowing, so the choice of I32 or U32 has to suit the sign of each field. The literal 0 fills
// the field between the colour and the model flags; without it the flags would land one field too
// early.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    const FunctionalLightParams params = {sizeof(FunctionalLightParams), I32(v[0].x), I32(v[0].y), I32(v[1].n),
                                          I32(v[2].n), I32(v[3].n), U32(v[4].n), U32(v[5].n), U32(v[6].n),
                                          U32(v[7].n), 0, U32(v[8].n)};
    return Fx_FunctionalLightBitmap(bitmap, &params);
}

} // namespace

// The export's name here is text, while the call itself is made in Invoke, so the two have to be
// changed together.
extern const Effect kFunctionalLight = {
    "functional-light", "light", "Fx_FunctionalLightBitmap",
    "a point, directional or spot light over an ambient share of the picture",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
