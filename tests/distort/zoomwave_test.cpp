// Zoom wave: checks in order, the row right of the centre at phase 0, the
// centre amount, a huge amplitude, regions and depths.
#include <gtest/gtest.h>

#include <cmath>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

auto Zoom(int32_t amplitude, int32_t waves, int32_t phase, uint32_t centreAmount, int32_t x, int32_t y,
          uint32_t edge = EDGE_REPEAT, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_ZoomWaveBitmap(b, amplitude, waves, phase, centreAmount, POINT{x, y}, fill, edge); };
}

TEST(ZoomWave, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Zoom(0, 0, 99999, 101, 50, 50, 3), fx::checks::kN2_S_G_T);
    distorttest::ExpectCodes({
        {"amplitude 0", Zoom(0, 3, 0, 0, 4, 3), RC_BAD_PARAMETER},
        {"amplitude -1", Zoom(-1, 3, 0, 0, 4, 3), RC_BAD_PARAMETER},
        {"waves 0", Zoom(3, 0, 0, 0, 4, 3), RC_BAD_PARAMETER},
        {"phase 36001", Zoom(3, 3, 36001, 0, 4, 3), RC_BAD_PARAMETER},
        {"centre amount 101", Zoom(3, 3, 0, 101, 4, 3), RC_BAD_PARAMETER},
        {"edge mode 3", Zoom(3, 3, 0, 0, 4, 3, 3), RC_BAD_PARAMETER},
        {"edge mode 0x10 (the whole value)", Zoom(3, 3, 0, 0, 4, 3, 0x10), RC_BAD_PARAMETER},
        {"centre two pixels right", Zoom(3, 3, 0, 0, 11, 3), RC_BAD_PARAMETER},
        {"centre before the no-op", Zoom(1, 1, 0, 0, 11, 3), RC_BAD_PARAMETER},
        {"centre one pixel below the far edge", Zoom(3, 3, 0, 0, 9, 7), RC_SUCCESS},
        {"negative waves", Zoom(3, -4, -36000, 100, 4, 3), RC_SUCCESS},
        {"empty region", Zoom(3, 3, 0, 0, 0, 0), RC_SUCCESS, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(Zoom(1, 1, 9000, 50, 4, 3)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(Zoom(1, 2, 9000, 50, 4, 3)(b.get()), RC_SUCCESS);
    EXPECT_NE(b.StoredBytes(), before);
}

TEST(ZoomWave, RowRightOfTheCentreStaysAtPhaseZero) {
    // theta = 0 there: no push; the bitmap's last column takes its left
    // neighbour (the blend's columns stop at W - 2).
    for (const fxtest::Depth &depth : {fxtest::Depth{"", 8, PLAT_ORDER_GRAY}, fxtest::Depth{"", 48, 1}}) {
        TestBitmap b(27, 19, depth);
        b.FillNoise(4);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(Zoom(6, 5, 0, 40, 8, 9)(b.get()), RC_SUCCESS);
        for (int32_t x = 8; x < 27; ++x)
            for (int32_t s = 0; s < b.PixelStep(); ++s) {
                const uint64_t was = before.Sample(x == 26 ? 25 : x, 9, s);
                const uint64_t expected = b.SampleBits() == 8 ? std::min<uint64_t>(was * 10000 / 9990, 255) : was;
                EXPECT_EQ(b.Sample(x, 9, s), expected) << x;
            }
        EXPECT_NE(b.StoredBytes(), before.StoredBytes());
    }
}

TEST(ZoomWave, CentreAmountSetsThePushNearTheCentre) {
    // On a plane ramp the change of a pixel tells its push: with centreAmount
    // 100 a pixel next to the centre moves as far as one near the corner, with
    // 0 it hardly moves.
    auto plane = [](int32_t x, int32_t y, int32_t) { return static_cast<uint32_t>(1000 + 900 * x + 500 * y); };
    auto pushNear = [&](uint32_t centreAmount, int32_t dx) {
        TestBitmap b = distorttest::Ramp(41, 41, {"", 16, PLAT_ORDER_GRAY}, plane);
        EXPECT_EQ(Zoom(4, 1, 9000, centreAmount, 20, 20)(b.get()), RC_SUCCESS);
        // theta = 0: w = 1, the push is along +x
        return (double(b.Sample(20 + dx, 20)) - plane(20 + dx, 20, 0)) / 900.0;
    };
    // D = trunc(sqrt(21^2 + 21^2)) = 29 (the corner at (41, 41)).
    EXPECT_NEAR(pushNear(100, 1), 4.0, 0.05); // E = D: the push is the amplitude everywhere
    EXPECT_NEAR(pushNear(100, 15), 4.0, 0.05);
    EXPECT_NEAR(pushNear(0, 1), 4.0 / 29, 0.05); // E = 0: it grows with the distance
    EXPECT_NEAR(pushNear(0, 14), 4.0 * 14 / 29, 0.05);
}

TEST(ZoomWave, HugeAmplitudeShowsTheBitmapsRows) {
    // A window of 2^32 + 1 rows: the bitmap's rows are held instead.
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_REPEAT, EDGE_NO_CHANGE}) {
        TestBitmap b = TestBitmap::Card(13, 9, {"", 24, 1});
        fxtest::MemoryCheck memory;
        ASSERT_EQ(Zoom(0x7FFFFFFF, 3, 1000, 50, 6, 4, edge, 0x0000FF)(b.get()), RC_SUCCESS);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
}

TEST(ZoomWave, RegionFourthSampleAndDepths) {
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_NO_CHANGE, EDGE_REPEAT})
        distorttest::ExpectRegionAndFourthSampleKept(Zoom(4, 3, 4500, 30, 12, 9, edge, 0x00FF00), 24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (int32_t amplitude : {3, 30}) // a window, then the bitmap's rows
            distorttest::ExpectDepthsAgree(Zoom(amplitude, 4, 9000, 20, 9, 6, EDGE_FILL_COLOR, 0x808080), 19, 13, narrow,
                                           deep, order);
}

} // namespace
