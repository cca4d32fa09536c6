// Catalog entry: ring.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the ring effect and adapts the catalog's generic values to Fx_RingEffectBitmap. The
// argument table gives each value its type, limits and default, the cases replace some of them by
// name, and Invoke picks them up by row number, which makes the row order part of the contract.
constexpr FlagName kFlags[] = {
    {"RING_EDGE_REPLICATE", RING_EDGE_REPLICATE},
    {"RING_EDGE_KEEP", RING_EDGE_KEEP},
    {"RING_PROGRESSIVE", RING_PROGRESSIVE},
    {"RING_SIZE_WIDTH", RING_SIZE_WIDTH},
    {"RING_SIZE_RADIUS", RING_SIZE_RADIUS},
};

// The angle is in hundredths of a degree: the default 1500 is a step of 15 degrees, and the limits
// are half a turn either way.
constexpr Arg kArgs[] = {
    {"centre", ArgType::Point, 0, INT32_MAX, "centre", "pixels", "centre of the rings"},
    {"size", ArgType::UInt, 2, INT32_MAX, "10", "pixels", "ring width, or the outer radius (RING_SIZE_RADIUS); at most the diagonal"},
    {"count", ArgType::UInt, 1, INT32_MAX, "9", "rings", "number of rings, at most half the diagonal"},
    {"seed", ArgType::UInt, 0, 500, "7", "", "seed of the random angles; 0 takes the tick count"},
    {"color", ArgType::Color, 0, 0x7FFFFFF, "#000000", "colour", "fill where a turned ring leaves the rectangle"},
    {"angle", ArgType::Int, -18000, 18000, "1500", "1/100 degree", "turn step of RING_PROGRESSIVE"},
    {"flags", ArgType::Flags, 0, 530, "RING_SIZE_WIDTH", "", "one size flag, the edge mode, progressive turns", kFlags},
};

// With RING_SIZE_WIDTH the size is per ring, so 6 rings of 3 reach 18 pixels out; with
// RING_SIZE_RADIUS the 20 in "radius-keep" is the outer radius for all 3 rings.
constexpr Case kCases[] = {
    {"default", ""},
    {"progressive-replicate", "flags=RING_SIZE_WIDTH|RING_PROGRESSIVE|RING_EDGE_REPLICATE size=3 count=6 angle=-2500"},
    {"radius-keep", "flags=RING_SIZE_RADIUS|RING_EDGE_KEEP size=20 count=3 seed=500"},
    {"corner-fill", "centre=0,0 size=5 count=8 color=#ff8000 seed=0"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // The angle is passed signed because a negative step is allowed, as in
    // "progressive-replicate".
    return Fx_RingEffectBitmap(bitmap, POINT{I32(v[0].x), I32(v[0].y)}, U32(v[1].n), U32(v[2].n), U32(v[3].n),
                               U32(v[4].n), I32(v[5].n), U32(v[6].n));
}

} // namespace

extern const Effect kRing = {
    "ring", "tiles", "Fx_RingEffectBitmap",
    "concentric rings turned like a combination lock, at random or by a growing angle",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
