// Puzzle: argument checks, the arrangement each layout gets from the seed,
// and seeds.
#include <gtest/gtest.h>

#include <numeric>

#include "support/effect_checks.h"
#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using tiletest::Image;
using tiletest::Lcg;
using tiletest::Rect;

namespace {

// With kPixels the sizes a and b are a tile's width and height; with kTiles they are the number of
// tiles across and down. Giving neither flag or both is a bad parameter.
constexpr uint32_t kPixels = TILE_SIZE_IN_PIXELS;
constexpr uint32_t kTiles = TILE_SIZE_IN_TILES;
constexpr uint32_t kShuffle = PUZZLE_SHUFFLE;

// Some rows carry two faults at once to pin the order of the checks: a struct size of 100 is
// reported before storage flag 0x200, 32-bit grey is reported before that flag too, and the flag
// is reported before a size of 0 with no size flag.
TEST(Puzzle, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        uint32_t a, b, seed, flags;
        int expected;
    };
    // 12 x 8 stored, seen in orientation 6 as 8 x 12: sizes are checked in orientation 1.
    const Case cases[] = {
        {"size before storage kind", 24, 1, 100, 0x200, 4, 4, 1, kPixels, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, 4, 4, 1, kPixels, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, 0, 4, 1, 0, RC_STORAGE_NOT_SUPPORTED},
        {"no size flag", 24, 1, 168, 0, 4, 4, 1, TILE_BORDER | kShuffle, RC_BAD_PARAMETER},
        {"both size flags", 24, 1, 168, 0, 4, 4, 1, 0x33, RC_BAD_PARAMETER},
        {"flags above 0x123", 24, 1, 168, 0, 4, 4, 1, 0x124, RC_BAD_PARAMETER},
        {"flags 0x123", 24, 1, 168, 0, 4, 4, 1, 0x123, RC_SUCCESS},
        {"size a 0", 24, 1, 168, 0, 0, 4, 1, kPixels, RC_BAD_PARAMETER},
        {"size a over the width", 24, 1, 168, 0, 13, 4, 1, kPixels, RC_BAD_PARAMETER},
        {"size a the width", 24, 1, 168, 0, 12, 8, 1, kPixels | kShuffle, RC_SUCCESS},
        {"size b over the height", 24, 1, 168, 0, 4, 9, 1, kTiles, RC_BAD_PARAMETER},
        {"seed 501", 24, 1, 168, 0, 4, 4, 501, kPixels, RC_BAD_PARAMETER},
        {"seed 500", 24, 1, 168, 0, 4, 4, 500, kPixels | kShuffle, RC_SUCCESS},
    };
    EXPECT_EQ(Fx_PuzzleEffectBitmap(nullptr, 4, 4, 1, kPixels, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_PuzzleEffectBitmap(b, c.a, c.b, c.seed, c.flags, 0); };
        const fxtest::Damaged d{12, 8, Depth{"", c.bits, c.order}, 3, c.structSize, c.extraFlags, 6};
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
}

// Each permutation starts from the seed again.
std::vector<uint32_t> Permutation(size_t n, uint32_t seed) {
    std::vector<uint32_t> p(n);
    std::iota(p.begin(), p.end(), 0u);
    Lcg g{seed};
    for (size_t i = 0; i < n; ++i) {
        // Two draws go into each swap, and as separate declarators they are taken in order, a
        // first. A permutation of n entries uses 2n draws, even when n is 1.
        const auto a = static_cast<uint32_t>(g.Next()), b = static_cast<uint32_t>(g.Next());
        // The partner is picked from all n places, not just those still ahead, and the product is
        // taken in 32 bits before the remainder. With n = 6, draws of 5 and 7 give 35 % 6 = 5, so
        // at i = 0 the first and last entries change places. With n = 0 the loop and its division
        // are skipped.
        std::swap(p[i], p[a * b % n]);
    }
    return p;
}

// The two images must be distinct when tiles trade places: the caller reads from the untouched
// picture, so a tile already overwritten in the result is still found whole.
void CopyTile(const Image &from, const Rect &source, Image &to, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < source.h; ++y)
        for (int32_t x = 0; x < source.w; ++x) to.CopyPixel(from, source.x0 + x, source.y0 + y, x0 + x, y0 + y);
}

TEST(Puzzle, TilesGoWhereThePermutationsSay) {
    struct Case {
        const char *what;
        int32_t width, height;
        uint32_t a, b, flags;
        int32_t tw, th, columns, rows; // worked out by hand, partial tiles counted
    };
    const Case cases[] = {
        {"whole tiles only", 12, 8, 4, 4, kPixels, 4, 4, 3, 2},
        {"partial column", 14, 8, 4, 4, kPixels, 4, 4, 4, 2},
        {"partial row", 12, 10, 4, 4, kPixels, 4, 4, 3, 3},
        {"both, corner stays", 100, 100, 30, 30, kPixels, 30, 30, 4, 4},
        {"in tiles, a strip beyond the tiles stays", 30, 9, 12, 3, kTiles, 2, 3, 13, 3},
        {"in tiles, partial column", 23, 12, 5, 3, kTiles, 4, 4, 6, 3},
        {"one tile", 9, 7, 9, 7, kPixels, 9, 7, 1, 1},
    };
    for (const Depth &depth : {Depth{"gray8", 8, PLAT_ORDER_GRAY}, Depth{"bgr64", 64, PLAT_ORDER_BGR}})
        for (const Case &c : cases)
            for (uint32_t seed : {1u, 500u}) {
                TestBitmap b(c.width, c.height, depth);
                // Noise makes a misplaced tile show up; a flat picture would look the same after a
                // wrong shuffle.
                b.FillNoise(seed);
                const Image before(b);
                ASSERT_EQ(Fx_PuzzleEffectBitmap(b.get(), c.a, c.b, seed, c.flags | kShuffle, 0), RC_SUCCESS);

                // The table's counts include a partial column or row, so one is taken off wherever
                // the division leaves a rest. 100 pixels in tiles of 30 leave 10: 4 columns
                // counted, 3 of them in the grid.
                const int32_t rw = c.width % c.tw, rh = c.height % c.th;
                const int32_t gridColumns = rw != 0 ? c.columns - 1 : c.columns;
                const int32_t gridRows = rh != 0 ? c.rows - 1 : c.rows;
                // Starting from the old picture means that whatever no copy below reaches must
                // stay as it was. In the 30 x 9 case 13 columns of 2 pixels cover 26, so the last
                // 4 pixel columns stay.
                Image expected = before;
                // The index is the place a tile goes to, the value the tile it comes from. In the
                // 12 x 8 case, main[4] = 2 would fill the tile at (4, 4) from the one at (8, 0).
                const auto main = Permutation(static_cast<size_t>(gridColumns) * gridRows, seed);
                for (size_t k = 0; k < main.size(); ++k) {
                    const int32_t from = static_cast<int32_t>(main[k]), to = static_cast<int32_t>(k);
                    CopyTile(before, {from % gridColumns * c.tw, from / gridColumns * c.th, c.tw, c.th}, expected,
                             to % gridColumns * c.tw, to / gridColumns * c.th);
                }
                // Cut-off tiles at the right trade places only among themselves, up and down,
                // since no other tiles have their width. The loop ends at gridRows, so a corner
                // cut both ways is left alone: the 10 x 10 pixels at (90, 90) in the 100 x 100
                // case.
                if (rw != 0) {
                    const auto right = Permutation(static_cast<size_t>(gridRows), seed);
                    for (int32_t r = 0; r < gridRows; ++r)
                        CopyTile(before, {gridColumns * c.tw, static_cast<int32_t>(right[r]) * c.th, rw, c.th},
                                 expected, gridColumns * c.tw, r * c.th);
                }
                if (rh != 0) {
                    const auto bottom = Permutation(static_cast<size_t>(gridColumns), seed);
                    for (int32_t col = 0; col < gridColumns; ++col)
                        CopyTile(before, {static_cast<int32_t>(bottom[col]) * c.tw, gridRows * c.th, c.tw, rh},
                                 expected, col * c.tw, gridRows * c.th);
                }
                EXPECT_EQ(Image(b).samples, expected.samples) << c.what << ", " << depth.name << ", seed " << seed;
            }
}

TEST(Puzzle, TilesKeepTheirPixelsAndNoShuffleKeepsThePicture) {
    for (const Depth &depth : fxtest::kEffectDepths) {
        // The sorted contents of the whole tiles, as a multiset, survive the shuffle.
        TestBitmap card = TestBitmap::Card(40, 30, depth);
        const Image before(card);
        ASSERT_EQ(Fx_PuzzleEffectBitmap(card.get(), 8, 6, 99, kPixels | kShuffle, 0), RC_SUCCESS);
        const Image after(card);
        // Tiles, then pixels of a tile, then samples of a pixel. 40 x 30 in tiles of 8 x 6 gives
        // 25 whole tiles and no partial ones.
        std::vector<std::vector<std::vector<uint32_t>>> was, is;
        for (int32_t y = 0; y < 30; y += 6)
            for (int32_t x = 0; x < 40; x += 8) {
                was.push_back(before.SortedPixels({x, y, 8, 6}));
                is.push_back(after.SortedPixels({x, y, 8, 6}));
            }
        // In grid order the lists must differ, which shows that tiles moved; sorted, they must
        // agree, which shows that none was lost, doubled or mixed with another.
        EXPECT_NE(was, is) << depth.name;
        std::sort(was.begin(), was.end());
        std::sort(is.begin(), is.end());
        EXPECT_EQ(was, is) << depth.name;

        TestBitmap still = TestBitmap::Card(40, 30, depth);
        const auto bytes = still.StoredBytes();
        ASSERT_EQ(Fx_PuzzleEffectBitmap(still.get(), 8, 6, 99, kPixels, 0), RC_SUCCESS);
        EXPECT_EQ(still.StoredBytes(), bytes) << depth.name;
    }
}

TEST(Puzzle, SeedsAndTheTickCount) {
    auto run = [](uint32_t seed, uint32_t ticks) {
        TestBitmap b = TestBitmap::Card(30, 20, {"bgr24", 24, PLAT_ORDER_BGR});
        // The clock has to be pinned before the effect runs, because seed 0 reads the tick count.
        fxtest::PinnedClock clock(1700000000, ticks);
        EXPECT_EQ(Fx_PuzzleEffectBitmap(b.get(), 5, 5, seed, kPixels | kShuffle, 0), RC_SUCCESS);
        return b.StoredBytes();
    };
    EXPECT_EQ(run(42, 1), run(42, 2));
    EXPECT_NE(run(42, 1), run(43, 1));
    // Seed 0 with a tick count of 321 gives the picture of seed 321, whatever the ticks are in the
    // second run.
    EXPECT_EQ(run(0, 321), run(321, 9));
    EXPECT_NE(run(0, 321), run(0, 322));
}

} // namespace
