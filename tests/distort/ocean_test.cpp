// Ocean: checks in order, the mirror rows for even and odd heights, the
// upper half, one-row and one-column rectangles, huge amplitudes, regions
// and depths.
#include <gtest/gtest.h>

#include <cmath>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

auto Ocean(uint32_t amplitude, uint32_t frequency, uint32_t fade) {
    return [=](BitmapRecord *b) { return Fx_OceanBitmap(b, amplitude, frequency, fade); };
}

TEST(Ocean, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Ocean(3, 4, 1), fx::checks::kN814_S_G_T_A);
    distorttest::ExpectCodes({
        {"any amplitude, frequency and fade", Ocean(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), RC_SUCCESS},
        {"empty region", Ocean(3, 4, 1), RC_BAD_PARAMETER, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
    });
}

TEST(Ocean, LowerRowsMirrorTheUpperHalf) {
    // Without waves row v shows row 2 * axis - v mixed with itself by m = f /
    // count: H = 10 mirrors rows 5..9 onto 4..0 (f = v - 5), H = 11 (count 6,
    // parity 1) has row 5 as its axis (f = v - 5, row 6 shows row 4).
    for (int32_t h : {10, 11})
        for (uint32_t fade : {0u, 1u}) {
            TestBitmap b(7, h, 24);
            b.FillNoise(static_cast<uint32_t>(h));
            const TestBitmap before = b.Clone();
            ASSERT_EQ(Ocean(0, 5, fade)(b.get()), RC_SUCCESS);
            const int32_t count = (h + 1) / 2;
            for (int32_t v = 0; v < h; ++v)
                for (int32_t x = 0; x < 7; ++x)
                    for (int32_t s = 0; s < 3; ++s) {
                        if (v < count) {
                            ASSERT_EQ(b.Sample(x, v, s), before.Sample(x, v, s)) << "upper half " << v;
                            continue;
                        }
                        const int32_t f = v - 5;
                        const double m = double(f) / count;
                        const double own = before.Sample(x, v, s), mirror = before.Sample(x, 10 - v - (h == 10 ? 1 : 0), s);
                        const double value = fade ? own * m + mirror * (1 - m) : own * (1 - m) + mirror * m;
                        ASSERT_EQ(b.Sample(x, v, s), static_cast<uint32_t>(value)) << h << " fade " << fade << " row " << v;
                    }
        }
}

TEST(Ocean, WavesMoveTheReflectionButNotTheUpperHalf) {
    TestBitmap b(33, 24, 24);
    b.FillNoise(2);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Ocean(6, 3, 1)(b.get()), RC_SUCCESS);
    const auto changed = distorttest::Changed(b, before);
    int lower = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 33; ++x) {
            if (y < 12) EXPECT_FALSE(changed[static_cast<size_t>(y * 33 + x)]) << x << "," << y;
            else lower += changed[static_cast<size_t>(y * 33 + x)];
        }
    EXPECT_GT(lower, 33 * 12 / 2);
}

TEST(Ocean, NarrowRectanglesAndHugeAmplitudes) {
    // One row: no lower half. One column: no horizontal wave (W - 1 = 0), the
    // mirror still works. A huge amplitude holds its sources inside the upper half.
    struct Case {
        const char *what;
        int32_t w, h;
        uint32_t amplitude;
        bool changes;
    };
    for (const Case &c : {Case{"one row", 9, 1, 5, false}, Case{"one column", 1, 9, 5, true},
                          Case{"amplitude 2^32 - 1", 9, 9, 0xFFFFFFFFu, true}}) {
        TestBitmap b(c.w, c.h, 24);
        b.FillNoise(5);
        const auto before = b.StoredBytes();
        fxtest::MemoryCheck memory;
        ASSERT_EQ(Ocean(c.amplitude, 3, 1)(b.get()), RC_SUCCESS) << c.what;
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        EXPECT_EQ(b.StoredBytes() != before, c.changes) << c.what;
    }
}

TEST(Ocean, RegionReflectsItsWholeRectangle) {
    // The row access is not started for the region: pixels of the bounding
    // rectangle outside the ellipse change too; outside the rectangle, and in
    // every fourth sample, nothing changes.
    TestBitmap b(24, 18, {"", 32, PLAT_ORDER_BGR});
    b.FillNoise(11);
    fxtest::SetRegionEllipse(b.get(), 3, 2, 22, 17);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Ocean(3, 2, 0)(b.get()), RC_SUCCESS);
    int changedOutsideRegion = 0;
    for (int32_t y = 0; y < 18; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const auto now = b.Row(y), was = before.Row(y);
            const size_t i = static_cast<size_t>(x) * 4;
            EXPECT_EQ(now[i + 3], was[i + 3]);
            const bool same = now[i] == was[i] && now[i + 1] == was[i + 1] && now[i + 2] == was[i + 2];
            if (x < 3 || x >= 22 || y < 2 || y >= 17) EXPECT_TRUE(same) << x << "," << y;
            else if (!fxtest::InRegion(b.get(), x, y)) changedOutsideRegion += !same;
        }
    EXPECT_GT(changedOutsideRegion, 0);
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t fade : {0u, 1u})
            distorttest::ExpectDepthsAgree(Ocean(4, 3, fade), 19, 13, narrow, deep, order);
}

} // namespace
