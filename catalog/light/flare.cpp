// Catalog entry: lens flare.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Invoke reads these by position: the colour is v[3] because it stands fourth, and an argument
// inserted before it would shift that index.
constexpr Arg kArgs[] = {
    {"centre", ArgType::Point, 0, INT32_MAX, "centre", "pixels", "the light source, inside the processing rectangle"},
    {"brightness", ArgType::UInt, 0, UINT32_MAX, "100", "percent", "strength of the glows, ghosts and rays"},
    {"type", ArgType::Int, 0, 2, "0", "", "set of ghosts and ray pattern: 0, 1 or 2"},
    {"color", ArgType::Color, 0, 0x7FFFFFF, "#ffc060", "colour",
     "colour of the widest glow; bit 0x4000000 gives a 16-bit grey level directly"},
};

// Cases refer to arguments by their names in kArgs, so a renamed argument must be renamed here
// too. In grey-level, 0x400C000 is the marker bit 0x4000000 plus 0xC000, a grey level of 49152 on
// the 16-bit scale.
constexpr Case kCases[] = {
    {"default", ""},
    {"type-1", "type=1 centre=4,3 brightness=140"},
    {"type-2", "type=2 centre=12,9 color=#4080ff"},
    {"dim", "brightness=40 centre=3,4"},
    {"blinding", "brightness=900 type=1 color=#ffffff"},
    {"grey-level", "type=2 color=0x400C000"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_LensFlareBitmap(bitmap, POINT{I32(v[0].x), I32(v[0].y)}, U32(v[1].n), I32(v[2].n), U32(v[3].n));
}

} // namespace

// A const at namespace scope has internal linkage by default; extern lets the family's list link
// to this one.
extern const Effect kLensFlare = {
    "lens-flare", "light", "Fx_LensFlareBitmap",
    "a bright light shining into the lens: glows, ghosts along the axis and a starburst of rays",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
