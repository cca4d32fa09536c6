// Dice and puzzle on a 4000 x 3000 x 24-bit test card with 16 x 16 tiles,
// against the floor of an effect that moves every pixel once: a plain copy
// of the image through the row access (every row of one bitmap got and put
// into another).
//   tiles/copy_floor           the floor
//   tiles/fresh_copy           the image copied into a bitmap made for the
//                              call (PlatCopyBitmapRect, then freed): what
//                              fresh memory adds, as each tile effect's
//                              working copy and row tables are new memory
//   tiles/dice, dice_grid      Fx_DiceEffectBitmap, without and with the grid
//   tiles/puzzle, puzzle_grid  Fx_PuzzleEffectBitmap with PUZZLE_SHUFFLE
// Every iteration starts from the pristine card, pasted back with the timer
// paused. items_per_second counts pixels. bench/compare-tiles prints each in
// milliseconds per megapixel and against the floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "fx/fx.h"
#include "testcard.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kBitsPerPixel = 24;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;
constexpr uint32_t kTile = 16;
constexpr uint32_t kSeed = 7;

struct Images {
    BitmapRecord pristine{};
    BitmapRecord work{};
};

// Every row of `from` got and put into `to` (same size and depth).
int CopyThroughRows(BitmapRecord *from, BitmapRecord *to) {
    RowContext in = nullptr, out = nullptr;
    int rc = PlatRowBegin(from, &in, 2);
    if (rc != RC_SUCCESS) return rc;
    rc = PlatRowBegin(to, &out, 2);
    void *row = rc == RC_SUCCESS ? PlatRowAllocBuffer(in) : nullptr;
    if (rc == RC_SUCCESS) rc = row != nullptr ? PlatRowStart(out) : RC_OUT_OF_MEMORY;
    for (int32_t y = 0; y < kHeight && rc == RC_SUCCESS; ++y) {
        rc = PlatRowGet(in, row, y, 0, 0);
        if (rc == RC_SUCCESS) rc = PlatRowPut(out, row, y, 0, 0);
    }
    PlatFreeMemory(row, __LINE__, __FILE__);
    if (out != nullptr) PlatRowEnd(out);
    PlatRowEnd(in);
    return rc;
}

using Run = int (*)(BitmapRecord *work, BitmapRecord *pristine);

void BM_Tiles(benchmark::State &state, Images *images, Run run) {
    for (auto _ : state) {
        state.PauseTiming();
        const int pasted = PlatPasteBitmap(&images->work, 0, 0, kWidth, kHeight, &images->pristine, 0, 0,
                                           PLAT_PASTE_COPY);
        state.ResumeTiming();
        if (pasted != RC_SUCCESS) {
            state.SkipWithError("PlatPasteBitmap failed");
            break;
        }
        const int rc = run(&images->work, &images->pristine);
        if (rc != RC_SUCCESS) {
            state.SkipWithError(("returned " + std::to_string(rc)).c_str());
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel("4000x3000x24, 16x16 tiles");
}

int Floor(BitmapRecord *work, BitmapRecord *pristine) { return CopyThroughRows(pristine, work); }
int FreshCopy(BitmapRecord *, BitmapRecord *pristine) {
    BitmapRecord copy{};
    const int rc = PlatCopyBitmapRect(&copy, pristine, PLAT_BITMAP_RECORD_SIZE, 0, 0, kWidth, kHeight);
    if (rc == RC_SUCCESS) PlatFreeBitmap(&copy);
    return rc;
}
int Dice(BitmapRecord *work, BitmapRecord *) {
    return Fx_DiceEffectBitmap(work, kTile, kTile, kSeed, TILE_SIZE_IN_PIXELS, 0);
}
int DiceGrid(BitmapRecord *work, BitmapRecord *) {
    return Fx_DiceEffectBitmap(work, kTile, kTile, kSeed, TILE_SIZE_IN_PIXELS | TILE_BORDER, 0xFFFFFF);
}
int Puzzle(BitmapRecord *work, BitmapRecord *) {
    return Fx_PuzzleEffectBitmap(work, kTile, kTile, kSeed, TILE_SIZE_IN_PIXELS | PUZZLE_SHUFFLE, 0);
}
int PuzzleGrid(BitmapRecord *work, BitmapRecord *) {
    return Fx_PuzzleEffectBitmap(work, kTile, kTile, kSeed, TILE_SIZE_IN_PIXELS | PUZZLE_SHUFFLE | TILE_BORDER,
                                 0xFFFFFF);
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Images images;
    if (FxMakeTestCard(&images.pristine, kWidth, kHeight, kBitsPerPixel, -1) != RC_SUCCESS ||
        FxMakeTestCard(&images.work, kWidth, kHeight, kBitsPerPixel, -1) != RC_SUCCESS) {
        std::fprintf(stderr, "cannot make the %dx%dx%d test card\n", kWidth, kHeight, kBitsPerPixel);
        return 1;
    }
    const struct {
        const char *name;
        Run run;
    } runs[] = {
        {"tiles/copy_floor", Floor}, {"tiles/fresh_copy", FreshCopy}, {"tiles/dice", Dice},
        {"tiles/dice_grid", DiceGrid}, {"tiles/puzzle", Puzzle},      {"tiles/puzzle_grid", PuzzleGrid},
    };
    for (const auto &r : runs)
        benchmark::RegisterBenchmark(r.name, BM_Tiles, &images, r.run)->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatFreeBitmap(&images.work);
    PlatFreeBitmap(&images.pristine);
    return 0;
}
