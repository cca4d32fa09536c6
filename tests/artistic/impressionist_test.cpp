// Impressionist: checks, the reach of both passes (every distance in it
// occurs, none beyond), the number of draws, seeds, regions, the fourth
// sample and a one-row bitmap.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/diagnostics.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kGray16{"gray16", 16, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};

TEST(Impressionist, ChecksAndTheNoOp) {
    EXPECT_EQ(Fx_ImpressionistBitmap(nullptr, 0, 0), RC_BITMAP_NOT_ALLOCATED);
    // Amounts 0, 0 are refused at 24 bits in the table below, so the depth code expected here
    // shows that the depth is checked before the amounts.
    TestBitmap g32(4, 4, Depth{"g32", 32, 2});
    EXPECT_EQ(Fx_ImpressionistBitmap(g32.get(), 0, 0), RC_GRAY32_NOT_SUPPORTED);
    struct Case {
        uint32_t h, v;
        int expected;
        bool changes;
    };
    // One amount may be 0 but not both, and 1, 1 succeeds without a change. 0x80000000 and
    // 0xFFFFFFFC are negative as signed 32-bit numbers and are refused as parameters. 0x7FFFFFFF
    // is the largest positive value, so it passes that check and fails on memory instead.
    for (const Case &c : {Case{0, 0, RC_BAD_PARAMETER, false}, Case{1, 1, RC_SUCCESS, false},
                          Case{0x80000000u, 3, RC_BAD_PARAMETER, false}, Case{3, 0xFFFFFFFCu, RC_BAD_PARAMETER, false},
                          Case{0, 1, RC_SUCCESS, true}, Case{1, 0, RC_SUCCESS, true},
                          Case{2, 0x7FFFFFFF, RC_OUT_OF_MEMORY, false}}) {
        TestBitmap b(12, 9, kBgr24);
        b.FillNoise(1);
        // A view orientation of 3 is set first, so that each call, failed or not, can be shown to
        // leave it as it was. The reference bytes are read after this step.
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 3, 0), RC_SUCCESS);
        const auto before = b.StoredBytes();
        fxtest::MemoryCheck memory;
        const int64_t unchanged = fx::diag::UnchangedSignals();
        EXPECT_EQ(Fx_ImpressionistBitmap(b.get(), c.h, c.v), c.expected) << c.h << "," << c.v;
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        EXPECT_EQ(b->viewOrientation, 3);
        EXPECT_EQ(b.StoredBytes() != before, c.changes) << c.h << "," << c.v;
        if (c.h == 1 && c.v == 1) {
            EXPECT_EQ(fx::diag::UnchangedSignals(), unchanged + 1);
        }
    }
}

// Rows of distinct values: the vertical scatter takes row y + k for k in
// -((m - 1) div 2) .. m div 2 + 1 (clamped), each of them somewhere.
// Columns of distinct values: the same along the rows.
TEST(Impressionist, ReachOfBothPasses) {
    // For m = 7 the offsets run from -3 to 4. With 12 rows, rows 3 to 7 have their full reach
    // inside the bitmap, which gives 5 * 160 = 800 pixels to show 8 offsets.
    const int32_t w = 160, h = 12;
    for (uint32_t m : {1u, 2u, 3u, 4u, 7u}) {
        for (bool vertical : {true, false}) {
            TestBitmap b(w, h, kGray16);
            // The values are constant across the direction under test, so the other pass, which
            // also moves pixels, can't change what is read back.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) b.SetSample(x, y, 0, static_cast<uint32_t>(vertical ? y : x));
            // A fixed seed makes the run repeatable; otherwise the demand that each offset occurs
            // could fail by chance.
            PlatSrand(m);
            // The other amount 0 counts as 1 (and keeps (1, 1) from being the no-op).
            const uint32_t other = m == 1 ? 0 : 1;
            ASSERT_EQ(Fx_ImpressionistBitmap(b.get(), vertical ? other : m, vertical ? m : other), RC_SUCCESS);
            // Amount 1 is not inert: it gives lo = 0 and hi = 1, so a pixel may still take its
            // next neighbour.
            const int32_t lo = -static_cast<int32_t>((m - 1) / 2), hi = static_cast<int32_t>(m / 2 + 1);
            std::set<int32_t> seen;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t at = vertical ? y : x, limit = vertical ? h : w;
                    const auto got = static_cast<int32_t>(b.Sample(x, y));
                    EXPECT_GE(got, std::max(at + lo, 0)) << m << " at " << x << "," << y;
                    EXPECT_LE(got, std::min(at + hi, limit - 1)) << m << " at " << x << "," << y;
                    // Near the edges clamping shortens the distances, so offsets are collected
                    // just from positions whose whole reach lies inside the bitmap.
                    if (at + lo >= 0 && at + hi < limit) seen.insert(got - at);
                }
            for (int32_t k = lo; k <= hi; ++k) EXPECT_TRUE(seen.count(k)) << m << (vertical ? " down " : " across ") << k;
        }
    }
}

TEST(Impressionist, DrawsSeedsRegionAndFourthSample) {
    for (const auto &[hAmount, vAmount] : {std::pair{4u, 4u}, std::pair{9u, 0u}, std::pair{0u, 6u}}) {
        TestBitmap b = TestBitmap::Card(20, 14, kBgr32);
        const TestBitmap original = b.Clone();
        fxtest::SetRegionEllipse(b.get(), 3, 2, 17, 12);
        PlatSrand(8);
        // W x (H + 2 half) + W x H draws over the region's bounds (14 x 10).
        const int32_t half = static_cast<int32_t>(std::max(vAmount, 1u) / 2 + 1);
        for (int i = 0; i < 14 * (10 + 2 * half) + 14 * 10; ++i) PlatRand();
        // This is the value that follows the expected number of draws. If the effect drew one more
        // or one fewer, the generator would stand elsewhere after the call and the comparison
        // would fail.
        const int next = PlatRand();
        PlatSrand(8);
        ASSERT_EQ(Fx_ImpressionistBitmap(b.get(), hAmount, vAmount), RC_SUCCESS);
        EXPECT_EQ(PlatRand(), next);
        int changed = 0;
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                EXPECT_EQ(b.Sample(x, y, 3), original.Sample(x, y, 3));
                if (!fxtest::InRegion(b.get(), x, y)) {
                    for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(x, y, s), original.Sample(x, y, s));
                } else {
                    // A pixel can draw itself or an equal neighbour, so changes are counted and no
                    // single pixel is required to differ.
                    changed += b.Sample(x, y, 1) != original.Sample(x, y, 1);
                }
            }
        EXPECT_GT(changed, 0);
        // The same seed, region and amounts must give the same bytes again.
        TestBitmap again = original.Clone();
        fxtest::SetRegionEllipse(again.get(), 3, 2, 17, 12);
        PlatSrand(8);
        ASSERT_EQ(Fx_ImpressionistBitmap(again.get(), hAmount, vAmount), RC_SUCCESS);
        EXPECT_EQ(again.StoredBytes(), b.StoredBytes());
    }
}

TEST(Impressionist, OneRowBitmap) {
    TestBitmap b(50, 1, kGray8);
    // Steps of 5 keep the largest value at 49 * 5 = 245, within 8 bits, and dividing by 5 recovers
    // the source column.
    for (int32_t x = 0; x < 50; ++x) b.SetSample(x, 0, 0, static_cast<uint32_t>(x * 5));
    // With one row, vertical offsets clamp back to row 0, so just the horizontal amount 3 shows,
    // with a reach of -1 to +2. No seed is needed, because the bounds hold for any draws.
    ASSERT_EQ(Fx_ImpressionistBitmap(b.get(), 3, 5), RC_SUCCESS);
    for (int32_t x = 0; x < 50; ++x) {
        const auto got = static_cast<int32_t>(b.Sample(x, 0)) / 5;
        EXPECT_GE(got, std::max(x - 1, 0));
        EXPECT_LE(got, std::min(x + 2, 49));
    }
}

} // namespace
