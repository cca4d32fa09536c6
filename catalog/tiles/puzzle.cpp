// Catalog entry: puzzle.
#include "catalog/catalog.h"

namespace fx::catalog {
namespace {

// Describes the puzzle effect: its flag names, argument limits and sample cases, joined in one
// constant with the function that runs it. The defaults and cases spell flags as text, which the
// compiler does not check against this table, so a renamed flag has to be changed in both places.
constexpr FlagName kFlags[] = {
    {"TILE_BORDER", TILE_BORDER},
    {"PUZZLE_SHUFFLE", PUZZLE_SHUFFLE},
    {"TILE_SIZE_IN_PIXELS", TILE_SIZE_IN_PIXELS},
    {"TILE_SIZE_IN_TILES", TILE_SIZE_IN_TILES},
    {"TILE_FIT_TO_TILES", TILE_FIT_TO_TILES},
};

// Invoke takes these rows by index, size-a as v[0] through color as v[4]. The colour limit
// 0x7FFFFFF is wider than 24 bits to let the grey-level bit 0x4000000 through.
constexpr Arg kArgs[] = {
    {"size-a", ArgType::UInt, 1, INT32_MAX, "8", "pixels or columns",
     "tile width (TILE_SIZE_IN_PIXELS) or tile columns (TILE_SIZE_IN_TILES), at most the rectangle's width"},
    {"size-b", ArgType::UInt, 1, INT32_MAX, "6", "pixels or rows",
     "tile height or tile rows, at most the rectangle's height"},
    {"seed", ArgType::UInt, 0, 500, "7", "", "seed of the shuffle; 0 takes the tick count"},
    {"flags", ArgType::Flags, 0x10, 0x123, "TILE_SIZE_IN_TILES|PUZZLE_SHUFFLE|TILE_BORDER", "",
     "one size flag, the shuffle, the grid and the fit to whole tiles", kFlags},
    {"color", ArgType::Color, 0, 0x7FFFFFF, "#ffffff", "colour",
     "grid colour (TILE_BORDER); bit 0x4000000 gives a 16-bit grey level directly"},
};

// The size flag decides how a pair reads: 5 and 3 in "tiles-partial" are columns and rows, while 5
// and 4 in "tick-seed" are pixels. With seed=0 that last case takes the tick count, so its picture
// can differ between runs.
constexpr Case kCases[] = {
    // A few recognisable pieces on any picture.
    {"default", ""},
    {"six-pixel-tiles", "size-a=6 size-b=6 flags=TILE_SIZE_IN_PIXELS|PUZZLE_SHUFFLE|TILE_BORDER"},
    {"grid-only", "size-a=8 size-b=5 flags=TILE_SIZE_IN_PIXELS|TILE_BORDER color=#c02020"},
    {"bottom-row", "size-a=8 size-b=5 flags=TILE_SIZE_IN_PIXELS|PUZZLE_SHUFFLE"},
    {"tiles-partial", "size-a=5 size-b=3 seed=123 flags=TILE_SIZE_IN_TILES|PUZZLE_SHUFFLE"},
    {"tiles-fit-grid", "size-a=4 size-b=3 flags=TILE_SIZE_IN_TILES|TILE_FIT_TO_TILES|PUZZLE_SHUFFLE|TILE_BORDER"},
    // Resamples the small test cards; 4000 x 3000 already holds whole tiles of 10,
    // so the benchmark's card keeps its size from one run to the next.
    {"pixels-fit", "size-a=10 size-b=10 flags=TILE_SIZE_IN_PIXELS|TILE_FIT_TO_TILES|PUZZLE_SHUFFLE"},
    {"tick-seed", "seed=0 size-a=5 size-b=4 flags=TILE_SIZE_IN_PIXELS|PUZZLE_SHUFFLE"},
};

int Invoke(BitmapRecord *bitmap, const Values &v) {
    // Both sizes go over unsigned, and the limits above start them at 1, so a zero tile size is
    // outside the declared range.
    return Fx_PuzzleEffectBitmap(bitmap, U32(v[0].n), U32(v[1].n), U32(v[2].n), U32(v[3].n), U32(v[4].n));
}

} // namespace

extern const Effect kPuzzle = {
    "puzzle", "tiles", "Fx_PuzzleEffectBitmap",
    "a shaken puzzle: whole tiles moved to random places, partial ones among themselves",
    kArgs, kCases, Invoke,
};

} // namespace fx::catalog
