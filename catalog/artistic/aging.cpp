// Catalog entry: aging.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

constexpr FlagName kFlags[] = {
    {"AGING_VERTICAL_SCRATCHES", AGING_VERTICAL_SCRATCHES},
    {"AGING_HORIZONTAL_SCRATCHES", AGING_HORIZONTAL_SCRATCHES},
    {"AGING_SPOTS", AGING_SPOTS},
    {"AGING_WALKS", AGING_WALKS},
    {"AGING_SCRATCH_COLOR", AGING_SCRATCH_COLOR},
    {"AGING_SPOT_COLOR", AGING_SPOT_COLOR},
    {"AGING_WALK_COLOR", AGING_WALK_COLOR},
};

constexpr Arg kArgs[] = {
    {"horizontal-scratches", ArgType::UInt, 0, UINT32_MAX, 4, "scratches", "number of horizontal scratches"},
    {"vertical-scratches", ArgType::UInt, 0, UINT32_MAX, 12, "scratches", "number of vertical scratches"},
    {"max-scratch-length", ArgType::UInt, 2, UINT32_MAX, 120, "pixels", "longest scratch; each is over half of it"},
    {"spot-density", ArgType::UInt, 0, 1000, 4, "per mille", "share of the pixels that get a spot"},
    {"walk-density", ArgType::UInt, 0, 1000, 1, "per mille", "share of the pixels where a random-walk line starts"},
    {"max-walk-length", ArgType::UInt, 1, UINT32_MAX, 40, "steps", "longest random-walk line"},
    {"scratch-color", ArgType::Color, 0, 0xFFFFFF, 0xF0F0F0, "0x00BBGGRR", "scratch paint (AGING_SCRATCH_COLOR)"},
    {"spot-color", ArgType::Color, 0, 0xFFFFFF, 0x101010, "0x00BBGGRR", "spot paint (AGING_SPOT_COLOR)"},
    {"walk-color", ArgType::Color, 0, 0xFFFFFF, 0x202020, "0x00BBGGRR", "walk paint (AGING_WALK_COLOR)"},
    {"flags", ArgType::Flags, 0, 0x7F, 0x5F, "", "which marks to draw, and which are painted rather than inverted", kFlags},
};

constexpr int64_t kDefault[] = {4, 12, 120, 4, 1, 40, 0xF0F0F0, 0x101010, 0x202020, 0x5F};
constexpr int64_t kInverted[] = {3, 5, 9, 30, 20, 12, 0, 0, 0, 0x0F};
constexpr int64_t kFadeOnly[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int64_t kFullSpots[] = {2, 2, 4, 1000, 500, 5, 0, 0x00FF00, 0, 0x2F};
constexpr Case kCases[] = {
    {"default", kDefault},
    {"inverted", kInverted},
    {"fade-only", kFadeOnly},
    {"full-spots", kFullSpots},
};

int Invoke(BitmapRecord *bitmap, const int64_t *v) {
    return Fx_AgingBitmap(bitmap, U32(v[0]), U32(v[1]), U32(v[2]), U32(v[3]), U32(v[4]), U32(v[5]),
                          U32(v[6]), U32(v[7]), U32(v[8]), U32(v[9]));
}

} // namespace

extern const Effect kAging = {
    "aging", "artistic", "Fx_AgingBitmap",
    "old film: faded, noisy, with scratches, spots and random-walk lines",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
