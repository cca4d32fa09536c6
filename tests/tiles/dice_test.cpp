// Dice: argument checks, each tile thrown as its draw says, in the draw
// order, and seeds.
#include <gtest/gtest.h>

#include "support/effect_checks.h"
#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using tiletest::Image;
using tiletest::Lcg;
using tiletest::Rect;

namespace {

// The two size arguments are pixels per tile under kPixels and numbers of tiles under kTiles: 3 by
// 2 tiles on 23 x 17 gives tiles of 23 / 3 = 7 by 17 / 2 = 8. Exactly one of the two flags must be
// set.
constexpr uint32_t kPixels = TILE_SIZE_IN_PIXELS;
constexpr uint32_t kTiles = TILE_SIZE_IN_TILES;

// The early rows keep later faults in place, such as size a 0 and flags 0 behind the storage kind,
// to fix the order of the checks. Tile counts obey the same bounds as pixel sizes, so 9 rows of
// tiles in a height of 8 fail.
TEST(Dice, ChecksInOrderAndChangeNothing) {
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
        {"flags 0", 24, 1, 168, 0, 4, 4, 1, 0, RC_BAD_PARAMETER},
        {"no size flag", 24, 1, 168, 0, 4, 4, 1, TILE_BORDER | TILE_FIT_TO_TILES, RC_BAD_PARAMETER},
        {"both size flags", 24, 1, 168, 0, 4, 4, 1, 0x31, RC_BAD_PARAMETER},
        {"flags above 0x121", 24, 1, 168, 0, 4, 4, 1, 0x122, RC_BAD_PARAMETER},
        {"flags 0x121", 24, 1, 168, 0, 4, 4, 1, 0x121, RC_SUCCESS},
        {"size a 0", 24, 1, 168, 0, 0, 4, 1, kPixels, RC_BAD_PARAMETER},
        {"size a over the width", 24, 1, 168, 0, 13, 4, 1, kPixels, RC_BAD_PARAMETER},
        {"size a the width", 24, 1, 168, 0, 12, 8, 1, kPixels, RC_SUCCESS},
        {"size b over the height", 24, 1, 168, 0, 4, 9, 1, kTiles, RC_BAD_PARAMETER},
        {"size b 0", 24, 1, 168, 0, 4, 0, 1, kTiles, RC_BAD_PARAMETER},
        {"seed 501", 24, 1, 168, 0, 4, 4, 501, kPixels, RC_BAD_PARAMETER},
        {"seed 500", 24, 1, 168, 0, 4, 4, 500, kPixels, RC_SUCCESS},
    };
    EXPECT_EQ(Fx_DiceEffectBitmap(nullptr, 4, 4, 1, kPixels, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_DiceEffectBitmap(b, c.a, c.b, c.seed, c.flags, 0); };
        const fxtest::Damaged d{12, 8, Depth{"", c.bits, c.order}, 3, c.structSize, c.extraFlags, 6};
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
}

// Where output pixel (x, y) of a w x h tile comes from, for each face.
std::pair<int32_t, int32_t> Source(int face, bool square, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Only a square tile can take a quarter turn in its own place, because x and y change roles
    // and w must equal h. In a 3 x 3 tile face 1 fills output (0, 0) from (0, 2): the bottom left
    // corner moves to the top left.
    if (square) {
        switch (face) {
        case 1: return {y, w - 1 - x};         // quarter turn clockwise
        case 2: return {w - 1 - x, h - 1 - y}; // half turn
        case 3: return {w - 1 - y, x};         // quarter turn counter-clockwise
        default: return {x, y};
        }
    }
    // Faces 1 and 3 become mirrors here, so a w x h tile stays w x h; faces 0 and 2 act as they do
    // on a square.
    switch (face) {
    case 1: return {x, h - 1 - y}; // mirrored top-bottom
    case 2: return {w - 1 - x, h - 1 - y};
    case 3: return {w - 1 - x, y}; // mirrored left-right
    default: return {x, y};
    }
}

// One tile and the way its face is read. DrawOrder sets square to false for strip tiles whatever
// their sides, so they are mirrored and not quarter turned.
struct Thrown {
    Rect tile;
    bool square;
};

// The tiles in draw order: whole tiles row by row, the right-hand strip
// (tiles of th, the last one taking the rest), then the bottom strip.
std::vector<Thrown> DrawOrder(int32_t width, int32_t height, int32_t tw, int32_t th) {
    std::vector<Thrown> tiles;
    const int32_t fullW = width - width % tw, fullH = height - height % th;
    for (int32_t y = 0; y < fullH; y += th)
        for (int32_t x = 0; x < fullW; x += tw) tiles.push_back({{x, y, tw, th}, tw == th});
    if (fullW != width)
        for (int32_t y = 0; y < height;) {
            // When fewer than two tile heights are left they become one tile: at height 25 and th
            // 10 the strip is 10, then 15, as 15 is below 20. This strip runs over the full height
            // and so owns the bottom right corner, which is why the bottom strip stops at fullW.
            const int32_t n = height - y < 2 * th ? height - y : th;
            tiles.push_back({{fullW, y, width - fullW, n}, false});
            y += n;
        }
    if (fullH != height)
        for (int32_t x = 0; x < fullW; x += tw) tiles.push_back({{x, fullH, tw, height - fullH}, false});
    return tiles;
}

TEST(Dice, EveryTileThrownByItsDrawInOrder) {
    struct Case {
        const char *what;
        int32_t width, height;
        uint32_t a, b, flags;
        int32_t tw, th;
        size_t tiles; // draws
    };
    // The last number adds whole tiles, right strip and bottom strip: 23 x 25 in tiles of 7 x 10
    // has 3 x 2, then 2, then 3, which makes 11 draws.
    const Case cases[] = {
        {"3 x 2 whole square tiles", 15, 10, 5, 5, kPixels, 5, 5, 6},
        {"right strip of 10 and 15 rows, bottom strip", 23, 25, 7, 10, kPixels, 7, 10, 3 * 2 + 2 + 3},
        {"square tiles with both strips", 17, 13, 4, 4, kPixels, 4, 4, 4 * 3 + 3 + 4},
        {"one tile, the whole rectangle", 9, 9, 9, 9, kPixels, 9, 9, 1},
        {"one tile, not square", 9, 6, 9, 6, kPixels, 9, 6, 1},
        {"sizes in tiles", 23, 17, 3, 2, kTiles, 7, 8, 3 * 2 + 2 + 3},
    };
    for (const Depth &depth : fxtest::kEffectDepths)
        for (const Case &c : cases)
            for (uint32_t seed : {1u, 77u, 500u}) {
                TestBitmap b(c.width, c.height, depth);
                b.FillNoise(seed + 1);
                const Image before(b);
                ASSERT_EQ(Fx_DiceEffectBitmap(b.get(), c.a, c.b, seed, c.flags, 0), RC_SUCCESS) << c.what;
                // Drawn right after the call, before other code can move the generator. It equals
                // the model's next number only if the call used as many draws as there are tiles.
                const int followingDraw = PlatRand();

                const std::vector<Thrown> order = DrawOrder(c.width, c.height, c.tw, c.th);
                ASSERT_EQ(order.size(), c.tiles) << c.what;
                Image expected = before;
                Lcg g{seed};
                for (const Thrown &t : order) {
                    const int face = g.Next() % 4;
                    for (int32_t y = 0; y < t.tile.h; ++y)
                        for (int32_t x = 0; x < t.tile.w; ++x) {
                            // Pixels are read from the untouched copy, since a turn within one
                            // image would read pixels it has already replaced.
                            const auto [sx, sy] = Source(face, t.square, x, y, t.tile.w, t.tile.h);
                            expected.CopyPixel(before, t.tile.x0 + sx, t.tile.y0 + sy, t.tile.x0 + x,
                                               t.tile.y0 + y);
                        }
                }
                EXPECT_EQ(Image(b).samples, expected.samples) << c.what << ", " << depth.name << ", seed " << seed;
                EXPECT_EQ(followingDraw, g.Next()) << c.what << ": one draw per tile";
            }
}

// Comparing sorted pixels leaves the face open, so only the content of each tile counts. The loops
// stop at whole tiles: 6 x 6 on a 40 x 30 card covers 36 columns and skips the last 4.
TEST(Dice, WholeTilesKeepTheirPixels) {
    // The test card at every depth and a spread of tile sizes: a turned or
    // mirrored tile holds the same pixels it held before.
    for (const Depth &depth : fxtest::kEffectDepths)
        for (auto [a, b] : {std::pair{6u, 6u}, std::pair{5u, 8u}, std::pair{13u, 13u}, std::pair{1u, 1u}}) {
            TestBitmap card = TestBitmap::Card(40, 30, depth);
            const Image before(card);
            ASSERT_EQ(Fx_DiceEffectBitmap(card.get(), a, b, 33, kPixels, 0), RC_SUCCESS);
            const Image after(card);
            for (int32_t y = 0; y + static_cast<int32_t>(b) <= 30; y += b)
                for (int32_t x = 0; x + static_cast<int32_t>(a) <= 40; x += a) {
                    const Rect t{x, y, static_cast<int32_t>(a), static_cast<int32_t>(b)};
                    EXPECT_EQ(after.SortedPixels(t), before.SortedPixels(t)) << depth.name << " " << a << "x" << b;
                }
        }
}

// Seed 0 takes the tick count as its seed, so ticks 321 must match seed 321. With another seed the
// ticks must make no difference.
TEST(Dice, SeedsAndTheTickCount) {
    auto run = [](uint32_t seed, uint32_t ticks) {
        TestBitmap b = TestBitmap::Card(30, 20, {"bgr24", 24, PLAT_ORDER_BGR});
        fxtest::PinnedClock clock(1700000000, ticks);
        // The two runs with seed 42 start from generator seeds 4 and 7, so their equal results
        // show that the call does not carry on from the earlier state.
        PlatSrand(ticks * 3 + 1); // overridden by the call's own seed
        EXPECT_EQ(Fx_DiceEffectBitmap(b.get(), 5, 5, seed, kPixels, 0), RC_SUCCESS);
        return b.StoredBytes();
    };
    EXPECT_EQ(run(42, 1), run(42, 2));
    EXPECT_NE(run(42, 1), run(43, 1));
    EXPECT_EQ(run(0, 321), run(321, 9));
    EXPECT_NE(run(0, 321), run(0, 322));
}

} // namespace

namespace {

// Allocations of one dice call, by the platform's call counter.
int64_t DiceAllocations(int32_t size, uint32_t tileW, uint32_t tileH) {
    // Made before the counter is reset, so the bitmap's own allocations stay out of the count.
    TestBitmap b = TestBitmap::Card(size, size, Depth{"bgr24", 24, PLAT_ORDER_BGR});
    fx::diag::ResetCalls();
    EXPECT_EQ(Fx_DiceEffectBitmap(b.get(), tileW, tileH, 9, kPixels, 0), RC_SUCCESS);
    return fx::diag::Calls(fx::diag::Fault::Alloc);
}

// Top-bottom mirrors share one row buffer per call: many mirrored tiles
// cost no more allocations than a few.
TEST(Dice, MirrorBufferIsTakenOncePerCall) {
    // 48 divides evenly by all four sizes, so there are no strips: 12 x 24 makes 4 x 2 = 8 tiles
    // and 3 x 2 makes 16 x 24 = 384. None is square, so face 1 is a top-bottom mirror. A buffer
    // taken for each mirrored tile would raise the second count.
    const int64_t few = DiceAllocations(48, 12, 24), many = DiceAllocations(48, 3, 2);
    EXPECT_EQ(many, few);
}

} // namespace
