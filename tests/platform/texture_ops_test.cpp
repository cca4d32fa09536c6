// The texture filter and the nearest and coverage resampling modes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

// A box mean over equal samples must give back that same sample, so any rounding drift or wrong
// divisor shows up as changed bytes.
TEST(TextureFilter, FlatStaysFlatAndSizeZeroChangesNothing) {
    for (const Depth &d : fxtest::kEffectDepths) {
        TestBitmap b(9, 6, d);
        ASSERT_EQ(PlatFillBitmap(b.get(), 0x00A05030), RC_SUCCESS);
        const auto flat = b.StoredBytes();
        // Size 40 asks for an 81 x 81 box on a 9 x 6 bitmap, so nearly all of the box lies past
        // the edges and is filled by repeated edge pixels.
        for (int32_t size : {1, 3, 40}) {
            ASSERT_EQ(PlatTextureFilter(b.get(), size), RC_SUCCESS) << d.name;
            EXPECT_EQ(b.StoredBytes(), flat) << d.name << " size " << size;
        }
        // Noise is needed from here on: a flat bitmap would look unchanged even if size 0 did
        // filter.
        b.FillNoise(5);
        const auto noisy = b.StoredBytes();
        EXPECT_EQ(PlatTextureFilter(b.get(), 0), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), noisy);
        EXPECT_EQ(PlatTextureFilter(b.get(), -1), PLAT_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(PlatTextureFilter(b.get(), 65536), PLAT_ERR_INVALID_ARGUMENT);
        // The refused sizes must leave the pixels alone too, so the range check has to come before
        // any write.
        EXPECT_EQ(b.StoredBytes(), noisy);
    }
    EXPECT_EQ(PlatTextureFilter(nullptr, 1), RC_NULL_ARGUMENT);
}

// One bright pixel away from the edges spreads into a (2s + 1)^2 box of
// round(v / n); at a corner the repeated edges count it several times.
TEST(TextureFilter, BrightPixelBecomesABox) {
    for (const Depth &d : {kGray8, kGray16, kBgr24, kBgr48}) {
        for (int32_t s : {1, 2}) {
            TestBitmap b(11, 9, d);
            const uint32_t full = d.bitsPerPixel == 16 || d.bitsPerPixel == 48 ? 65535 : 255;
            const int32_t step = b.PixelStep();
            for (int32_t i = 0; i < step; ++i) b.SetSample(5, 4, i, full);
            // Opened once the bitmap exists and read while it is still alive, so the check spans
            // just the filter call.
            fxtest::MemoryCheck memory;
            ASSERT_EQ(PlatTextureFilter(b.get(), s), RC_SUCCESS);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
            const uint32_t n = static_cast<uint32_t>((2 * s + 1) * (2 * s + 1));
            // Adding n / 2 rounds to nearest. At size 1 a 16-bit sample gives (65535 + 4) / 9 =
            // 7282, where plain division would give 7281.
            const uint32_t expected = (full + n / 2) / n;
            for (int32_t y = 0; y < 9; ++y)
                for (int32_t x = 0; x < 11; ++x) {
                    const bool inBox = std::abs(x - 5) <= s && std::abs(y - 4) <= s;
                    EXPECT_EQ(b.Sample(x, y, step - 1), inBox ? expected : 0u) << d.name << " " << x << "," << y;
                }
        }
    }
    // The corner pixel of a 3 x 3 bitmap at size 1: the corner counts four
    // times in its own box (two repeated rows by two repeated columns).
    TestBitmap c(3, 3, kGray8);
    c.SetSample(0, 0, 0, 90);
    ASSERT_EQ(PlatTextureFilter(c.get(), 1), RC_SUCCESS);
    EXPECT_EQ(c.Sample(0, 0), 40u);  // 360 / 9, rounded
    // Only the row above is repeated here, so the corner counts twice: 2 x 90 = 180.
    EXPECT_EQ(c.Sample(1, 0), 20u);  // 180 / 9
    EXPECT_EQ(c.Sample(1, 1), 10u);
    // This box covers columns and rows 1 to 3, with 3 repeating 2, and never reaches the corner.
    EXPECT_EQ(c.Sample(2, 2), 0u);
}

// Rows computed on workers from copies of the column sums: the same bytes
// as in turn on the calling thread, for boxes smaller and larger than the
// bitmap and a region.
TEST(TextureFilter, SameOnWorkers) {
    struct Case {
        Depth depth;
        int32_t width, height, size, workers;
        bool region;
    };
    // The last two cases have fewer rows than workers, and the 9 x 6 one also has a box far larger
    // than the bitmap.
    const Case cases[] = {
        {kGray8, 37, 120, 1, 2, false},  {kBgr24, 41, 90, 3, 7, false},   {kBgr32, 23, 64, 2, 3, true},
        {kGray16, 19, 75, 5, 4, false},  {kBgr48, 17, 50, 10, 7, false},  {kBgr24, 9, 6, 40, 7, false},
        {kBgr24, 30, 2, 1, 7, false},
    };
    for (const Case &c : cases) {
        TestBitmap alone(c.width, c.height, c.depth);
        alone.FillNoise(11);
        if (c.region) fxtest::SetRegionEllipse(alone.get(), 2, 3, c.width - 2, c.height - 5);
        // The filter works in place, so the copy is taken after the noise and region are set but
        // before the first run; both runs then start from the same input.
        TestBitmap shared = alone.Clone();
        ASSERT_EQ(PlatTextureFilter(alone.get(), c.size), RC_SUCCESS);
        {
            // The reference run above finished before this pool existed, and the pool ends with
            // the block, before the bytes are compared.
            fxtest::WorkerThreads pool(c.workers);
            fxtest::MemoryCheck memory;
            ASSERT_EQ(PlatTextureFilter(shared.get(), c.size), RC_SUCCESS);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
        }
        EXPECT_EQ(shared.StoredBytes(), alone.StoredBytes())
            << c.depth.name << " " << c.width << "x" << c.height << " size " << c.size << " workers " << c.workers;
    }
}

TEST(TextureFilter, ReadsEverythingWritesTheRegionKeepsTheFourthSample) {
    TestBitmap b(12, 8, kBgr32);
    b.FillNoise(3);
    // Copied before the region is set, so this one is filtered everywhere and supplies the
    // expected values inside the region.
    TestBitmap whole = b.Clone();
    const TestBitmap original = b.Clone();
    ASSERT_EQ(PlatTextureFilter(whole.get(), 2), RC_SUCCESS);
    fxtest::SetRegionEllipse(b.get(), 2, 1, 10, 7);
    ASSERT_EQ(PlatTextureFilter(b.get(), 2), RC_SUCCESS);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x)
            for (int32_t s = 0; s < 4; ++s) {
                // Matching the whole-bitmap result right up to the region's border shows that
                // neighbours outside the region still enter the mean. Sample 3 is expected
                // unchanged even inside.
                const TestBitmap &want = fxtest::InRegion(b.get(), x, y) && s < 3 ? whole : original;
                EXPECT_EQ(b.Sample(x, y, s), want.Sample(x, y, s)) << x << "," << y << " " << s;
            }
}

TEST(ResizeModes, NearestTakesOnlySourceValues) {
    for (const Depth &d : {kGray8, kGray16, kBgr24, kBgr32, kBgr48}) {
        TestBitmap b(7, 5, d);
        b.FillNoise(8);
        std::set<std::vector<uint32_t>> pixels;
        const int32_t step = b.PixelStep();
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                std::vector<uint32_t> p;
                for (int32_t s = 0; s < step; ++s) p.push_back(b.Sample(x, y, s));
                pixels.insert(p);
            }
        const TestBitmap original = b.Clone();
        // One call enlarges across (7 to 17) and shrinks down (5 to 3), so both directions of the
        // mapping are covered.
        ASSERT_EQ(PlatResizeBitmap(b.get(), 17, 3, 0), RC_SUCCESS);
        ASSERT_EQ(b.width(), 17);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 17; ++x) {
                // trunc((i + 0.5) x from / to)
                const auto sx = static_cast<int32_t>((x + 0.5) * 7 / 17), sy = static_cast<int32_t>((y + 0.5) * 5 / 3);
                // For example, x = 16 gives 16.5 x 7 / 17 = 6.79, so column 6, the last one. Rows
                // 0, 1 and 2 take source rows 0, 2 and 4.
                for (int32_t s = 0; s < step; ++s)
                    EXPECT_EQ(b.Sample(x, y, s), original.Sample(sx, sy, s)) << d.name << " " << x << "," << y;
            }
    }
}

// Halving gives the rounded mean of each 2 x 2 block; a third of the way
// between block means when the blocks do not align, the weights still sum.
TEST(ResizeModes, CoverageGivesExactBlockMeans) {
    for (const Depth &d : {kGray8, kGray16, kBgr24, kBgr48}) {
        TestBitmap b(8, 6, d);
        b.FillNoise(2);
        const TestBitmap original = b.Clone();
        ASSERT_EQ(PlatResizeBitmap(b.get(), 4, 3, 2), RC_SUCCESS);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                for (int32_t s = 0; s < b.PixelStep(); ++s) {
                    const uint32_t sum = original.Sample(2 * x, 2 * y, s) + original.Sample(2 * x + 1, 2 * y, s) +
                                         original.Sample(2 * x, 2 * y + 1, s) +
                                         original.Sample(2 * x + 1, 2 * y + 1, s);
                    // Adding 2 rounds halves up: a sum of 10 has mean 2.5 and gives 12 / 4 = 3.
                    EXPECT_EQ(b.Sample(x, y, s), (sum + 2) / 4) << d.name << " " << x << "," << y;
                }
    }
    // 3 -> 2 pixels: target 0 covers source 0 and half of 1.
    TestBitmap r(3, 1, kGray8);
    r.SetRow(0, {30, 90, 240});
    ASSERT_EQ(PlatResizeBitmap(r.get(), 2, 1, 2), RC_SUCCESS);
    // Each target is 1.5 source pixels wide. Doubling the weights 1 and 0.5 makes them 2 and 1,
    // hence the divisor 3.
    EXPECT_EQ(r.Row(0), (std::vector<uint32_t>{50, 190})); // (2 x 30 + 90) / 3, (90 + 2 x 240) / 3
    // Enlarging repeats values: each target lies inside one source pixel or
    // straddles two.
    TestBitmap e(2, 1, kGray8);
    e.SetRow(0, {10, 100});
    ASSERT_EQ(PlatResizeBitmap(e.get(), 3, 1, 2), RC_SUCCESS);
    // The middle target spans 2/3 to 4/3, an equal share of both sources: (10 + 100) / 2 = 55.
    EXPECT_EQ(e.Row(0), (std::vector<uint32_t>{10, 55, 100}));
}

TEST(ResizeModes, RegionFollowsAndFlatStaysFlat) {
    for (int32_t mode : {0, 2}) {
        TestBitmap b(8, 8, kBgr24);
        ASSERT_EQ(PlatFillBitmap(b.get(), 0x00112233), RC_SUCCESS);
        fxtest::SetRegionRect(b.get(), 0, 0, 4, 8);
        // Read back before resizing, so the expected samples do not depend on how the fill colour
        // maps to sample order.
        const auto pixel = std::vector<uint32_t>{b.Sample(0, 0, 0), b.Sample(0, 0, 1), b.Sample(0, 0, 2)};
        ASSERT_EQ(PlatResizeBitmap(b.get(), 16, 5, mode), RC_SUCCESS);
        RECT bounds;
        ASSERT_EQ(PlatGetRegionBounds(b.get(), nullptr, &bounds), RC_SUCCESS);
        // The region scales with the pixels: its right edge goes from 4 of 8 to 8 of 16, and its
        // full height of 8 becomes 5.
        EXPECT_EQ(bounds, (RECT{0, 0, 8, 5})) << mode;
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 16; ++x)
                for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(x, y, s), pixel[static_cast<size_t>(s)]) << mode;
    }
}

} // namespace
