// Catalog entry: diffuse glow.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Offers the diffuse glow effect to the catalogue: its settings with their default texts, a few
// named cases, and the call that passes the parsed values on by position. The glow colour is
// written red first but arrives with red in the low byte, so #fff0c0 is passed as 0xC0F0FF.
constexpr Arg kArgs[] = {
    {"threshold", ArgType::Int, -1000, 1000, "400", "per mille", "grey levels that glow: the brightest share (negative: the darkest)"},
    {"clear-amount", ArgType::UInt, 0, 1000, "700", "per mille", "how clear of the colour the image stays away from the sources"},
    {"glow-size", ArgType::UInt, 0, 1000, "500", "per mille", "reach of the blur (radius 12 to 62 pixels)"},
    {"grain", ArgType::UInt, 0, 1000, "100", "per mille", "random variation of the blend weight"},
    {"glow-color", ArgType::Color, 0, 0xFFFFFF, "#fff0c0", "colour", "the colour of the glow"},
};

// Settings a case leaves out keep their defaults; all-sources, for example, still clears by 700
// and glows in #fff0c0.
constexpr Case kCases[] = {
    {"default", ""},
    {"dark-sources", "threshold=-600 clear-amount=400 glow-size=0 grain=0 glow-color=#2040ff"},
    {"all-sources", "threshold=1000 grain=1000 glow-size=1000"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_DiffuseGlowBitmap(bitmap, I32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), U32(v[4].n));
}

} // namespace

extern const Effect kDiffuseGlow = {
    "diffuse-glow", "artistic", "Fx_DiffuseGlowBitmap",
    "bright parts glow in a colour, spread by a Gaussian blur, with grain",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
