// Catalog entry: coloured pencil, extended.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the extended coloured pencil effect to the catalogue as tables of settings and test
// cases, plus a function that makes the call. The texts in the tables are parsed by
// catalog/catalog.cpp, defaults first and then a case's overrides. The resulting values reach
// Invoke in the order of kArgs.
constexpr FlagName kFlags[] = {
    {"PENCIL_EXT_LAYERS", PENCIL_EXT_LAYERS},
    {"PENCIL_EXT_DIRECTED", PENCIL_EXT_DIRECTED},
    {"PENCIL_EXT_BLEND_SOURCE", PENCIL_EXT_BLEND_SOURCE},
};

constexpr Arg kArgs[] = {
    {"glow-window", ArgType::UInt, 1, UINT32_MAX, "3", "pixels", "window of the glowing edge layer (glow filter N)"},
    {"glow-gain", ArgType::UInt, 0, UINT32_MAX, "4", "times", "gain of the glow filter"},
    {"glow-level", ArgType::UInt, 0, 65535, "10", "sample", "level of the glow filter (0..255 on 8-bit samples)"},
    {"first-noise", ArgType::UInt, 0, 1000, "300", "per mille", "noise added before the strokes are smeared"},
    {"stroke-length", ArgType::Int, INT32_MIN, INT32_MAX, "20", "pixels", "length of the smear along the strokes"},
    {"second-noise", ArgType::UInt, 0, 1000, "300", "per mille", "noise added after the smear"},
    {"stroke-angle", ArgType::Int, -18000, 18000, "4500", "1/100 degree", "direction of the strokes (directed mode)"},
    {"flags", ArgType::Flags, 0, 0x13, "PENCIL_EXT_DIRECTED", "", "layered or directed strokes, and blending the source back", kFlags},
};

// A flags setting replaces the default instead of adding to it, so the two layered cases run
// without PENCIL_EXT_DIRECTED.
constexpr Case kCases[] = {
    {"default", ""},
    {"layered", "flags=PENCIL_EXT_LAYERS stroke-length=7 glow-window=4"},
    {"directed-blend", "flags=PENCIL_EXT_DIRECTED|PENCIL_EXT_BLEND_SOURCE stroke-angle=-6000 first-noise=600 second-noise=0"},
    {"layered-blend", "flags=PENCIL_EXT_LAYERS|PENCIL_EXT_BLEND_SOURCE stroke-length=-5 glow-gain=9"},
};

// v[i] belongs to kArgs[i]; a row moved in the table must move here too, or settings reach the
// wrong parameters.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_ColoredPencilBitmapExt(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), I32(v[4].n),
                                     U32(v[5].n), I32(v[6].n), U32(v[7].n));
}

} // namespace

extern const Effect kColoredPencilExt = {
    "colored-pencil-ext", "artistic", "Fx_ColoredPencilBitmapExt",
    "pencil strokes of smeared noise, hatched in layers or one direction, under glowing edges",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
