// Catalog entry: glass.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"GLASS_WIDTH_COUNT", GLASS_WIDTH_COUNT},
    {"GLASS_WIDTH_SIZE", GLASS_WIDTH_SIZE},
    {"GLASS_HEIGHT_COUNT", GLASS_HEIGHT_COUNT},
    {"GLASS_HEIGHT_SIZE", GLASS_HEIGHT_SIZE},
};

// The two sizes have no fixed unit: the flags decide for each whether it is a block's size or a
// number of blocks. The floor of 0x11 keeps out zero, a value that would choose a mode for neither
// width nor height.
constexpr Arg kArgs[] = {
    {"size-a", ArgType::Int, 1, INT32_MAX, "6", "pixels or blocks", "block width, or blocks across; at most half the width"},
    {"size-b", ArgType::Int, 1, INT32_MAX, "6", "pixels or blocks", "block height, or blocks down; at most half the height"},
    {"flags", ArgType::Flags, 0x11, 0x22, "GLASS_WIDTH_SIZE|GLASS_HEIGHT_SIZE", "",
     "one width flag and one height flag: size or count", kFlags},
};

// The fractional case mixes the two modes: 5 blocks across, each 3 pixels high. On a width of 64,
// for instance, a block would be 12.8 pixels wide.
constexpr Case kCases[] = {
    {"default", ""},
    {"counts", "size-a=3 size-b=2 flags=GLASS_WIDTH_COUNT|GLASS_HEIGHT_COUNT"},
    {"fractional", "size-a=5 size-b=3 flags=GLASS_WIDTH_COUNT|GLASS_HEIGHT_SIZE"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_GlassEffectBitmap(bitmap, I32(v[0].n), I32(v[1].n), U32(v[2].n));
}

} // namespace

extern const Effect kGlass = {
    "glass", "tiles", "Fx_GlassEffectBitmap",
    "the picture through a wall of glass blocks, each showing its surroundings at half size",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
