// Catalog entry: spherize.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"EDGE_FILL_COLOR", EDGE_FILL_COLOR},
    {"EDGE_REPEAT", EDGE_REPEAT},
    {"EDGE_NO_CHANGE", EDGE_NO_CHANGE},
    {"SPHERIZE_CLIP_INNER", SPHERIZE_CLIP_INNER},
};

// amount is signed and its sign selects the effect, bulge or pinch. The same table feeds
// CatalogJson, so the limits and help given here are also what readers of the JSON see.
constexpr Arg kArgs[] = {
    {"amount", ArgType::Int, -500, 500, "100", "percent", "positive bulges, negative pinches"},
    {"centre", ArgType::Point, -1, INT32_MAX, "centre", "pixels", "centre of the ellipse"},
    {"fill-color", ArgType::Color, 0, 0xFFFFFF, "#000000", "colour", "for sources outside (EDGE_FILL_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x1F, "EDGE_FILL_COLOR", "", "edge mode, SPHERIZE_CLIP_INNER", kFlags},
};

// The amounts run from -500 to 500, the full range. SPHERIZE_CLIP_INNER appears with positive
// amounts, once with the fill colour and once with EDGE_REPEAT.
constexpr Case kCases[] = {
    {"default", ""},
    {"pinch-repeat", "amount=-300 flags=EDGE_REPEAT"},
    {"pinch-keep", "amount=-500 centre=5,4 flags=EDGE_NO_CHANGE"},
    {"clip-inner-fill", "amount=500 fill-color=#ff0000 flags=EDGE_FILL_COLOR|SPHERIZE_CLIP_INNER"},
    {"clip-inner-repeat", "amount=450 flags=EDGE_REPEAT|SPHERIZE_CLIP_INNER"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // centre takes both of its numbers from v[1], which makes fill-color v[2] and flags v[3].
    return Fx_SpherizeBitmap(bitmap, I32(v[0].n), POINT{I32(v[1].x), I32(v[1].y)}, U32(v[2].n), U32(v[3].n));
}

} // namespace

extern const Effect kSpherize = {
    "spherize", "distort", "Fx_SpherizeBitmap",
    "wraps the picture around a sphere (bulge) or presses it into one (pinch)",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
