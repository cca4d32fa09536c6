// What dice and puzzle share: the grid drawn over the moved tiles, regions,
// the fit to whole tiles with and without a region, the turned view, and
// progress.
#include <gtest/gtest.h>

#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

using TileExport = int(FX_API *)(BitmapRecord *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

struct Effect {
    const char *name;
    TileExport call;
    uint32_t move; // the flag that moves tiles (dice always does)
};
const Effect kEffects[] = {
    {"dice", &Fx_DiceEffectBitmap, 0},
    {"puzzle", &Fx_PuzzleEffectBitmap, PUZZLE_SHUFFLE},
};

constexpr uint32_t kPixels = TILE_SIZE_IN_PIXELS;
constexpr uint32_t kFit = TILE_FIT_TO_TILES;

TEST(TileEffects, GridIsDrawnOverTheMovedTiles) {
    // A black picture stays black under any move: what is white is the grid.
    for (const Effect &e : kEffects)
        for (uint32_t tile : {5u, 4u}) {
            TestBitmap b(12, 12, Depth{"bgr32", 32, PLAT_ORDER_BGR});
            ASSERT_EQ(e.call(b.get(), tile, tile, 3, kPixels | e.move | TILE_BORDER, 0xFFFFFF), RC_SUCCESS);
            auto line = [&](int32_t i) { return tile >= 5 && (i == 1 || i % 5 == 0 || i % 5 == 4); };
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 12; ++x)
                    EXPECT_EQ(b.Sample(x, y, 1), line(x) || line(y) ? 255u : 0u) << e.name << " " << x << "," << y;
        }
}

TEST(TileEffects, RegionKeepsOutsidePixelsWithAndWithoutFit) {
    for (const Effect &e : kEffects)
        for (uint32_t fit : {0u, kFit}) {
            TestBitmap b = TestBitmap::Card(40, 30, {"bgr24", 24, PLAT_ORDER_BGR});
            fxtest::SetRegionEllipse(b.get(), 5, 3, 36, 27);
            const TestBitmap before = b.Clone();
            ASSERT_EQ(e.call(b.get(), 7, 7, 11, kPixels | e.move | fit, 0), RC_SUCCESS) << e.name;
            ASSERT_EQ(b.width(), 40);
            ASSERT_EQ(b.height(), 30);
            const tiletest::Image was(before), now(b);
            int changed = 0;
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    const bool same = std::equal(now.At(x, y), now.At(x, y) + now.step, was.At(x, y));
                    if (!fxtest::InRegion(b.get(), x, y)) {
                        EXPECT_TRUE(same) << e.name << " fit " << fit << " at " << x << "," << y;
                    } else {
                        changed += same ? 0 : 1;
                    }
                }
            EXPECT_GT(changed, 300) << e.name << " fit " << fit;
        }
}

TEST(TileEffects, FitResamplesThenWorksOnWholeTiles) {
    // Without a region the bitmap itself takes the fitted size: 20 x 13 with
    // tiles of 6 becomes 18 x 12, and the tiles are then cut from that.
    for (const Effect &e : kEffects) {
        TestBitmap b = TestBitmap::Card(20, 13, {"bgr24", 24, PLAT_ORDER_BGR});
        TestBitmap expected = b.Clone();
        ASSERT_EQ(e.call(b.get(), 6, 6, 5, kPixels | e.move | kFit, 0), RC_SUCCESS);
        ASSERT_EQ(PlatResizeBitmap(expected.get(), 18, 12, 4), RC_SUCCESS);
        ASSERT_EQ(e.call(expected.get(), 6, 6, 5, kPixels | e.move, 0), RC_SUCCESS);
        EXPECT_EQ(b.width(), 18) << e.name;
        EXPECT_EQ(b.height(), 12) << e.name;
        EXPECT_EQ(b.StoredBytes(), expected.StoredBytes()) << e.name;
    }
    // With a region the bounds are copied out, resampled, worked on and
    // pasted back inside the region; the bitmap keeps its size.
    for (const Effect &e : kEffects) {
        TestBitmap b = TestBitmap::Card(30, 24, {"gray8", 8, PLAT_ORDER_GRAY});
        fxtest::SetRegionEllipse(b.get(), 3, 2, 26, 21); // bounds 23 x 19 -> 24 x 18 with tiles of 6
        TestBitmap expected = b.Clone();
        RECT bounds;
        PlatGetRegionBounds(b.get(), nullptr, &bounds);
        ASSERT_EQ(e.call(b.get(), 6, 6, 5, kPixels | e.move | kFit, 0), RC_SUCCESS);

        BitmapRecord work{};
        ASSERT_EQ(PlatCopyBitmapRect(&work, expected.get(), 168, bounds.left, bounds.top, bounds.right - bounds.left,
                                     bounds.bottom - bounds.top),
                  RC_SUCCESS);
        ASSERT_EQ(PlatResizeBitmap(&work, 24, 18, 4), RC_SUCCESS);
        PlatFreeRegion(&work);
        ASSERT_EQ(e.call(&work, 6, 6, 5, kPixels | e.move, 0), RC_SUCCESS);
        ASSERT_EQ(PlatPasteBitmap(expected.get(), bounds.left, bounds.top, 24, 18, &work, 0, 0, 800), RC_SUCCESS);
        PlatFreeBitmap(&work);
        EXPECT_EQ(b.width(), 30);
        EXPECT_EQ(b.StoredBytes(), expected.StoredBytes()) << e.name;
    }
}

TEST(TileEffects, WorkInOrientationOne) {
    // A turned view is processed as the stored picture and handed back turned.
    for (const Effect &e : kEffects) {
        TestBitmap upright = TestBitmap::Card(21, 15, {"bgr24", 24, PLAT_ORDER_BGR});
        TestBitmap turned = upright.Clone();
        ASSERT_EQ(PlatChangeOrientation(nullptr, turned.get(), 168, 6, 0), RC_SUCCESS);
        ASSERT_EQ(e.call(upright.get(), 5, 4, 8, kPixels | e.move | TILE_BORDER, 0x00FF00), RC_SUCCESS);
        ASSERT_EQ(e.call(turned.get(), 5, 4, 8, kPixels | e.move | TILE_BORDER, 0x00FF00), RC_SUCCESS);
        EXPECT_EQ(turned->viewOrientation, 6);
        EXPECT_EQ(turned.StoredBytes(), upright.StoredBytes()) << e.name;
    }
}

TEST(TileEffects, ProgressRunsToOneHundredAndACallbackStopsTheWork) {
    struct Case {
        int32_t width, height;
        uint32_t a, b, flags;
    };
    // Every layout of the puzzle: whole tiles, a partial column, a partial row, both.
    const Case cases[] = {
        {24, 12, 6, 6, kPixels}, {27, 12, 6, 6, kPixels}, {24, 15, 6, 6, kPixels}, {27, 15, 6, 6, kPixels},
        {27, 15, 4, 3, TILE_SIZE_IN_TILES},
    };
    for (const Effect &e : kEffects)
        for (const Case &c : cases) {
            TestBitmap b = TestBitmap::Card(c.width, c.height, {"bgr24", 24, PLAT_ORDER_BGR});
            fxtest::ProgressRecorder recorder;
            ASSERT_EQ(e.call(b.get(), c.a, c.b, 9, c.flags | e.move, 0), RC_SUCCESS);
            const auto &p = recorder.percents();
            ASSERT_FALSE(p.empty());
            EXPECT_EQ(p.front(), 0) << e.name;
            EXPECT_EQ(p.back(), 100) << e.name << " " << c.width << "x" << c.height;
            EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << e.name;
        }
    // A stop asked for before the working copy goes back: the picture is untouched.
    for (const Effect &e : kEffects) {
        TestBitmap b = TestBitmap::Card(24, 12, {"bgr24", 24, PLAT_ORDER_BGR});
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 3, 0), RC_SUCCESS);
        const auto before = b.StoredBytes();
        fxtest::MemoryCheck memory;
        fxtest::ProgressRecorder recorder(3, -555);
        EXPECT_EQ(e.call(b.get(), 6, 6, 9, kPixels | e.move, 0), -555) << e.name;
        EXPECT_EQ(b.StoredBytes(), before) << e.name;
        EXPECT_EQ(b->viewOrientation, 3);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
}

} // namespace
