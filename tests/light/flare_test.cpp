// Lens flare: checks in order, brightness 0, the rays' draws and progress
// on narrow rectangles, regions, depths, the fourth sample, and the reduced
// copy for large rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32;

namespace {

TEST(LensFlare, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        POINT centre;
        int32_t type;
        int expected;
    };
    // 12 x 8 stored, seen in orientation 6 as 8 x 12: the centre is checked in orientation 1.
    const Case cases[] = {
        {"size first", 32, 2, 100, 0x200, {3, 3}, 0, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, {3, 3}, 0, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, {3, 3}, 0, RC_STORAGE_NOT_SUPPORTED},
        {"left and top edges", 24, 1, 168, 0, {0, 0}, 0, RC_SUCCESS},
        {"last column and row", 24, 1, 168, 0, {11, 7}, 1, RC_SUCCESS},
        {"right edge", 24, 1, 168, 0, {12, 3}, 0, RC_BAD_PARAMETER},
        {"bottom edge", 24, 1, 168, 0, {3, 8}, 0, RC_BAD_PARAMETER},
        {"left of it", 24, 1, 168, 0, {-1, 3}, 0, RC_BAD_PARAMETER},
        {"type 3", 24, 1, 168, 0, {3, 3}, 3, RC_BAD_PARAMETER},
        {"type -1", 24, 1, 168, 0, {3, 3}, -1, RC_BAD_PARAMETER},
        {"type 2", 24, 1, 168, 0, {3, 3}, 2, RC_SUCCESS},
    };
    EXPECT_EQ(Fx_LensFlareBitmap(nullptr, POINT{0, 0}, 100, 0, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const fxtest::Damaged d{12, 8, Depth{"", c.bits, c.order}, 4, c.structSize, c.extraFlags, 6};
        const auto call = [&](BitmapRecord *b) { return Fx_LensFlareBitmap(b, c.centre, 100, c.type, 0xFFFFFF); };
        const fxtest::DamagedCall r = fxtest::CallDamaged(d, call, c.what);
        EXPECT_EQ(r.code, c.expected) << c.what;
        if (c.expected == RC_SUCCESS) {
            EXPECT_FALSE(r.pixelsKept) << c.what;
        }
    }
}

TEST(LensFlare, BrightnessZeroChangesNothing) {
    for (const Depth &d : {kGray8, kGray16, kBgr24}) {
        for (int32_t type : {0, 1, 2}) {
            TestBitmap b = TestBitmap::Card(60, 40, d);
            const auto before = b.StoredBytes();
            ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{20, 15}, 0, type, 0xFFFFFF), RC_SUCCESS);
            EXPECT_EQ(b.StoredBytes(), before) << d.name << " type " << type;
        }
    }
}

// n values of a freshly seeded generator, then the next.
int NthDraw(uint32_t seed, int32_t n) {
    PlatSrand(seed);
    for (int32_t i = 0; i < n; ++i) PlatRand();
    return PlatRand();
}

// Rectangles under 6 pixels wide make rays of length 0: no ray pixel
// changes, yet every ray draws (when the length limit is 1) and steps the
// progress, which ends at 100 exactly. Type 1's 156 rays overrun the 154
// steps its rectangle counts: the report stops at 100.
TEST(LensFlare, NarrowRectanglesDrawNoRaysButStepEveryOne) {
    struct Case {
        int32_t width;
        int32_t type;
        int32_t draws; // rays that draw a length
    };
    const Case cases[] = {{5, 0, 216}, {3, 1, 156}, {4, 2, 144}, {2, 0, 0}};
    for (const Case &c : cases) {
        TestBitmap b = TestBitmap::Card(c.width, 30, kBgr24);
        fxtest::ProgressRecorder recorder;
        PlatSrand(77);
        ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{1, 10}, 0, c.type, 0xFFFFFF), RC_SUCCESS);
        const int next = PlatRand();
        EXPECT_EQ(next, NthDraw(77, c.draws)) << c.width;
        const auto &p = recorder.percents();
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.back(), 100) << c.width;
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_LE(*std::max_element(p.begin(), p.end()), 100);
    }
    // With light, still no ray pixel: the flare stage alone, the same for any generator state.
    TestBitmap a = TestBitmap::Card(5, 30, kBgr24), b = TestBitmap::Card(5, 30, kBgr24);
    PlatSrand(1);
    ASSERT_EQ(Fx_LensFlareBitmap(a.get(), POINT{2, 10}, 300, 0, 0xFFFFFF), RC_SUCCESS);
    PlatSrand(999);
    ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{2, 10}, 300, 0, 0xFFFFFF), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

// Type 1 on a wide rectangle: progress from 0 to 80 for the glows, 81 to
// 100 for the rays and their rows, never past 100.
TEST(LensFlare, ProgressRunsThroughBothStages) {
    TestBitmap b = TestBitmap::Card(200, 60, kBgr24);
    fxtest::ProgressRecorder recorder;
    ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{60, 30}, 100, 1, 0xFFFFFF), RC_SUCCESS);
    const auto &p = recorder.percents();
    EXPECT_EQ(p.front(), 0);
    EXPECT_NE(std::find(p.begin(), p.end(), 80), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), 81), p.end());
    EXPECT_EQ(p.back(), 100);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_EQ(std::count(p.begin(), p.end(), 100), 1);
}

TEST(LensFlare, SameGeneratorStateSameFlare) {
    TestBitmap a = TestBitmap::Card(90, 60, kBgr24), b = TestBitmap::Card(90, 60, kBgr24),
               c = TestBitmap::Card(90, 60, kBgr24);
    PlatSrand(5);
    ASSERT_EQ(Fx_LensFlareBitmap(a.get(), POINT{30, 20}, 100, 2, 0x80C0FF), RC_SUCCESS);
    PlatSrand(5);
    ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{30, 20}, 100, 2, 0x80C0FF), RC_SUCCESS);
    ASSERT_EQ(Fx_LensFlareBitmap(c.get(), POINT{30, 20}, 100, 2, 0x80C0FF), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
    EXPECT_NE(a.StoredBytes(), c.StoredBytes());
}

// The glows change only pixels inside the region; the rays are clipped to
// its bounding rectangle (and may touch the column right of it).
TEST(LensFlare, RegionKeepsTheFlareInside) {
    TestBitmap b = TestBitmap::Card(80, 60, kBgr24);
    fxtest::SetRegionEllipse(b.get(), 20, 10, 60, 50);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{35, 25}, 200, 0, 0xFFFFFF), RC_SUCCESS);
    int32_t inside = 0, changedInside = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const bool same = b.Sample(x, y, 0) == before.Sample(x, y, 0) && b.Sample(x, y, 1) == before.Sample(x, y, 1) &&
                              b.Sample(x, y, 2) == before.Sample(x, y, 2);
            if (x < 20 || x > 61 || y < 10 || y >= 50) {
                EXPECT_TRUE(same) << x << "," << y;
            } else if (fxtest::InRegion(b.get(), x, y)) {
                ++inside;
                changedInside += same ? 0 : 1;
            }
        }
    EXPECT_GT(changedInside, inside / 2);
}

// 16-bit samples follow the 8-bit result x 257 within a few levels; a
// fourth sample keeps its value.
TEST(LensFlare, DepthsAgreeAndTheFourthSampleStays) {
    TestBitmap b8 = TestBitmap::Card(70, 50, kGray8);
    TestBitmap b16(70, 50, kGray16);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 70; ++x) b16.SetSample(x, y, 0, b8.Sample(x, y) * 257);
    PlatSrand(3);
    ASSERT_EQ(Fx_LensFlareBitmap(b8.get(), POINT{25, 20}, 120, 0, 0x60C0FF), RC_SUCCESS);
    PlatSrand(3);
    ASSERT_EQ(Fx_LensFlareBitmap(b16.get(), POINT{25, 20}, 120, 0, 0x60C0FF), RC_SUCCESS);
    // The 8-bit lighting truncates once per element, so a pixel lit by many
    // elements may end a few levels lower; on average they agree closely.
    double total = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 70; ++x) {
            const double d = static_cast<double>(b16.Sample(x, y)) - b8.Sample(x, y) * 257.0;
            ASSERT_NEAR(d, 0.0, 12 * 257.0) << x << "," << y;
            total += std::abs(d);
        }
    EXPECT_LT(total / (70 * 50), 1.5 * 257);

    TestBitmap c = TestBitmap::Card(40, 30, kBgr32);
    const TestBitmap before = c.Clone();
    ASSERT_EQ(Fx_LensFlareBitmap(c.get(), POINT{15, 12}, 300, 1, 0xFFFFFF), RC_SUCCESS);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(c.Sample(x, y, 3), before.Sample(x, y, 3));
}

// Past 520 pixels the glows go on a reduced black copy, screened back: the
// result brightens, lies inside the region, and a copy one pixel high (the
// reduced side of 2100 x 2 is trunc(0.995) -> at least 1) still works. With
// every fault the call cleans up.
TEST(LensFlare, LargeRectanglesGoThroughAReducedCopy) {
    struct Case {
        int32_t width, height;
        POINT centre;
    };
    const Case cases[] = {{521, 10, {100, 5}}, {600, 700, {200, 300}}, {2100, 2, {300, 1}}, {3, 1100, {1, 500}}};
    for (const Case &c : cases) {
        TestBitmap b = TestBitmap::Card(c.width, c.height, kBgr24);
        const TestBitmap before = b.Clone();
        fxtest::ProgressRecorder recorder;
        fxtest::MemoryCheck memory;
        ASSERT_EQ(Fx_LensFlareBitmap(b.get(), c.centre, 150, 0, 0xFFFFFF), RC_SUCCESS) << c.width;
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        EXPECT_EQ(recorder.percents().back(), 100);
        EXPECT_TRUE(recorder.Installed());
        int64_t brighter = 0;
        for (int32_t y = 0; y < c.height; y += 1)
            for (int32_t x = 0; x < c.width; x += 7)
                for (int32_t s = 0; s < 3; ++s) {
                    ASSERT_GE(b.Sample(x, y, s), before.Sample(x, y, s)) << c.width << " " << x << "," << y;
                    brighter += b.Sample(x, y, s) > before.Sample(x, y, s);
                }
        EXPECT_GT(brighter, 0) << c.width;
    }
    // A region on a large picture: only its pixels take the glows.
    TestBitmap b = TestBitmap::Card(640, 80, kGray8);
    fxtest::SetRegionEllipse(b.get(), 10, 5, 630, 75);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Fx_LensFlareBitmap(b.get(), POINT{300, 40}, 300, 2, 0xFFFFFF), RC_SUCCESS);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 640; ++x)
            if (x < 10 || x > 631 || y < 5 || y >= 75) {
                ASSERT_EQ(b.Sample(x, y), before.Sample(x, y)) << x << "," << y;
            }
    // Every allocation failing in turn (the copy's record, its storage, the tables...).
    for (int64_t n = 1; n < 40; ++n) {
        TestBitmap d = TestBitmap::Card(530, 12, kBgr24);
        fxtest::ProgressRecorder recorder;
        fxtest::MemoryCheck memory;
        int rc;
        {
            fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
            rc = Fx_LensFlareBitmap(d.get(), POINT{100, 6}, 100, 1, 0xFFFFFF);
        }
        EXPECT_TRUE(rc == RC_OUT_OF_MEMORY || rc == RC_SUCCESS) << n << " " << rc;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << n;
        EXPECT_TRUE(recorder.Installed()) << n;
    }
}

} // namespace
