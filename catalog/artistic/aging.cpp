// Catalog entry: aging.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the aging effect to the catalog as data plus one adapter function. kArgs gives each
// setting's range and default, kFlags the names its flags setting accepts, and kCases the named
// sets of settings. Invoke hands the bound values to Fx_AgingBitmap by position, so the order of
// kArgs is a contract between the two.
constexpr FlagName kFlags[] = {
    {"AGING_VERTICAL_SCRATCHES", AGING_VERTICAL_SCRATCHES},
    {"AGING_HORIZONTAL_SCRATCHES", AGING_HORIZONTAL_SCRATCHES},
    {"AGING_SPOTS", AGING_SPOTS},
    {"AGING_WALKS", AGING_WALKS},
    {"AGING_SCRATCH_COLOR", AGING_SCRATCH_COLOR},
    {"AGING_SPOT_COLOR", AGING_SPOT_COLOR},
    {"AGING_WALK_COLOR", AGING_WALK_COLOR},
};

// Invoke reads these by index, 0 to 9; moving or inserting a row means changing it too. The
// default flags leave out AGING_SPOT_COLOR, so spot-color has no part in the default case.
constexpr Arg kArgs[] = {
    {"horizontal-scratches", ArgType::UInt, 0, UINT32_MAX, "4", "scratches", "number of horizontal scratches"},
    {"vertical-scratches", ArgType::UInt, 0, UINT32_MAX, "12", "scratches", "number of vertical scratches"},
    {"max-scratch-length", ArgType::UInt, 2, UINT32_MAX, "120", "pixels", "longest scratch; each is over half of it"},
    {"spot-density", ArgType::UInt, 0, 1000, "4", "per mille", "share of the pixels that get a spot"},
    {"walk-density", ArgType::UInt, 0, 1000, "1", "per mille", "share of the pixels where a random-walk line starts"},
    {"max-walk-length", ArgType::UInt, 1, UINT32_MAX, "40", "steps", "longest random-walk line"},
    {"scratch-color", ArgType::Color, 0, 0xFFFFFF, "#f0f0f0", "colour", "scratch paint (AGING_SCRATCH_COLOR)"},
    {"spot-color", ArgType::Color, 0, 0xFFFFFF, "#101010", "colour", "spot paint (AGING_SPOT_COLOR)"},
    {"walk-color", ArgType::Color, 0, 0xFFFFFF, "#202020", "colour", "walk paint (AGING_WALK_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x7F,
     "AGING_VERTICAL_SCRATCHES|AGING_HORIZONTAL_SCRATCHES|AGING_SPOTS|AGING_WALKS|AGING_SCRATCH_COLOR|AGING_WALK_COLOR",
     "", "which marks to draw, and which are painted rather than inverted", kFlags},
};

// A case names only what differs from the defaults: full-spots keeps 4 horizontal and 12 vertical
// scratches, while its spot density of 1000 per mille covers every pixel.
constexpr Case kCases[] = {
    {"default", ""},
    {"inverted", "horizontal-scratches=3 vertical-scratches=5 max-scratch-length=9 spot-density=30 "
                 "walk-density=20 max-walk-length=12 "
                 "flags=AGING_VERTICAL_SCRATCHES|AGING_HORIZONTAL_SCRATCHES|AGING_SPOTS|AGING_WALKS"},
    {"fade-only", "flags=0"},
    {"full-spots", "max-scratch-length=4 spot-density=1000 walk-density=500 max-walk-length=5 spot-color=#00ff00 "
                   "flags=AGING_VERTICAL_SCRATCHES|AGING_HORIZONTAL_SCRATCHES|AGING_SPOTS|AGING_WALKS|AGING_SPOT_COLOR"},
};

// The upper bounds in kArgs are at most UINT32_MAX, so values within range fit the 32-bit
// parameters.
int Invoke(BitmapRecord *bitmap, const Values &v) {
    return Fx_AgingBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), U32(v[4].n), U32(v[5].n),
                          U32(v[6].n), U32(v[7].n), U32(v[8].n), U32(v[9].n));
}

} // namespace

// Without extern a namespace-scope const would have internal linkage, and no other source file
// could refer to it.
extern const Effect kAging = {
    "aging", "artistic", "Fx_AgingBitmap",
    "old film: faded, noisy, with scratches, spots and random-walk lines",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
