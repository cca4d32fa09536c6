// Ripple: checks in order, the huge amplitude, the mirrored phase, the
// centre's shift, damping, depths.
#include <gtest/gtest.h>

#include <climits>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// The edge mode comes before the fill, the reverse of Fx_RippleBitmap, so that cases using the
// default fill can leave it out.
auto Ripple(int32_t amplitude, int32_t period, int32_t phase, uint32_t damping, int32_t x, int32_t y,
            uint32_t edge = EDGE_REPEAT, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_RippleBitmap(b, amplitude, period, phase, damping, POINT{x, y}, fill, edge); };
}

TEST(Ripple, ChecksInOrder) {
    // Edge mode 3 is refused even with amplitude 0, so these arguments would fail on their own if
    // the bitmap were not checked first.
    distorttest::ExpectBitmapChecksFirst(Ripple(0, 0, 0, 0, 50, 50, 3));
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    // The cases fix the order: edge mode, the return for amplitude 0, the ranges, the empty
    // rectangle, then the centre. Amplitude 0 succeeds with a bad period, phase, damping and
    // centre because none of them is reached. Twice 0x7FFFFFFE is 0xFFFFFFFC, so adding 4 more
    // would wrap a 32-bit count.
    distorttest::ExpectCodes({
        {"edge mode 3 even with amplitude 0", Ripple(0, 0, 0, 0, 50, 50, 3), RC_BAD_PARAMETER},
        {"edge mode 0x10", Ripple(2, 1, 0, 0, 4, 3, 0x10), RC_BAD_PARAMETER},
        {"amplitude 0 with period 0", Ripple(0, 0, 99999, 5000, 50, 50), RC_SUCCESS},
        {"amplitude -1", Ripple(-1, 1, 0, 0, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"period 0", Ripple(2, 0, 0, 0, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"period -1", Ripple(2, -1, 0, 0, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"phase 36001", Ripple(2, 1, 36001, 0, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"phase -36000", Ripple(2, 1, -36000, 0, 4, 3), RC_SUCCESS},
        {"damping 1001", Ripple(2, 1, 0, 1001, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"ranges before the empty rectangle", Ripple(2, 0, 0, 0, 4, 3), RC_VALUE_OUT_OF_RANGE, empty},
        {"empty rectangle before the centre", Ripple(2, 1, 0, 0, 50, 50), RC_EMPTY_REGION, empty},
        {"centre two pixels below", Ripple(2, 1, 0, 0, 4, 8), RC_VALUE_OUT_OF_RANGE},
        {"largest amplitude: the window is the rectangle", Ripple(INT32_MAX, 3, 0, 0, 4, 3, EDGE_FILL_COLOR), RC_SUCCESS},
        {"amplitude whose window would wrap to 32 bits", Ripple(0x7FFFFFFE, 3, 100, 10, 4, 3), RC_SUCCESS},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(Ripple(0, 0, 0, 0, 4, 3)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
}

// A 16-bit image linear in x and y: the bilinear sample of a shifted
// position tells the shift.
TestBitmap Plane(int32_t w, int32_t h) {
    // One column is worth 900 and one row 700. The 41 by 35 bitmap peaks at 1000 + 36000 + 23800 =
    // 60800; a larger one must stay below 65536 or the ramp is no longer linear.
    return distorttest::Ramp(w, h, {"", 16, PLAT_ORDER_GRAY},
                             [](int32_t x, int32_t y, int32_t) { return static_cast<uint32_t>(1000 + 900 * x + 700 * y); });
}

TEST(Ripple, HalfATurnOfPhaseMirrorsTheShift) {
    const int32_t w = 41, h = 35, amplitude = 3;
    TestBitmap zero = Plane(w, h), half = Plane(w, h);
    const TestBitmap before = Plane(w, h);
    ASSERT_EQ(Fx_RippleBitmap(zero.get(), amplitude, 3, 0, 0, POINT{20, 17}, 0, EDGE_REPEAT), RC_SUCCESS);
    ASSERT_EQ(Fx_RippleBitmap(half.get(), amplitude, 3, 18000, 0, POINT{20, 17}, 0, EDGE_REPEAT), RC_SUCCESS);
    int moved = 0;
    // The border of amplitude + 1 = 4 pixels keeps the edge mode out: column 36 shifted by 3
    // reaches 39, and its bilinear neighbour 40 is the last column.
    for (int32_t y = amplitude + 1; y < h - amplitude - 1; ++y)
        for (int32_t x = amplitude + 1; x < w - amplitude - 1; ++x) {
            const int64_t a = int64_t{zero.Sample(x, y)} - before.Sample(x, y);
            const int64_t b = int64_t{half.Sample(x, y)} - before.Sample(x, y);
            // Opposite shifts on a linear ramp cancel, so the sum is 0 apart from the rounding of
            // the two samples.
            EXPECT_LE(std::llabs(a + b), 2) << x << "," << y;
            // Without any wave both differences would be 0 and the check above would pass, so more
            // than 200 of the 33 * 27 = 891 pixels must move clearly.
            moved += std::llabs(a) > 500;
        }
    EXPECT_GT(moved, 200);
}

TEST(Ripple, CentreShiftsRightBySinePhase) {
    // The centre has r = 0 and angle 0: it samples amplitude * sin(phase) pixels to its right.
    struct Case {
        int32_t phase;
        double shift;
    };
    // A full turn is 36000, so 3000 is 30 degrees and shifts by 2 * 0.5 = 1 column, giving 1000 +
    // 900 * 8 + 3500 = 11700. Negative phases sample to the left.
    for (const Case &c : {Case{9000, 2.0}, Case{-9000, -2.0}, Case{3000, 1.0}, Case{0, 0.0}}) {
        TestBitmap b = Plane(15, 11);
        ASSERT_EQ(Fx_RippleBitmap(b.get(), 2, 4, c.phase, 0, POINT{7, 5}, 0, EDGE_NO_CHANGE), RC_SUCCESS);
        EXPECT_NEAR(double(b.Sample(7, 5)), 1000 + 900 * (7 + c.shift) + 700 * 5, 1.0) << c.phase;
    }
}

TEST(Ripple, DampingShrinksTheWaveTowardsTheCorner) {
    // Along the centre row the shift is horizontal; compare the largest shift
    // near the far end without and with full damping.
    auto largestShift = [](uint32_t damping) {
        TestBitmap b = Plane(61, 5);
        const TestBitmap before = Plane(61, 5);
        // EXPECT_EQ and not ASSERT_EQ, since a fatal assertion returns without a value and this
        // lambda returns a double.
        EXPECT_EQ(Fx_RippleBitmap(b.get(), 6, 6, 0, damping, POINT{0, 2}, 0, EDGE_REPEAT), RC_SUCCESS);
        double largest = 0;
        // Column 53 shifted by the amplitude 6 reaches 59, still short of the last column 60, so
        // the edge mode does not distort the measure. Dividing by 900 turns levels into columns.
        for (int32_t x = 45; x < 54; ++x)
            largest = std::max(largest, std::abs((double(b.Sample(x, 2)) - before.Sample(x, 2)) / 900.0));
        return largest;
    };
    const double flat = largestShift(0), damped = largestShift(1000);
    EXPECT_GT(flat, 4.5);
    // The first bound shows that there is a wave to damp; without it two flat results could not be
    // told from damping.
    EXPECT_LT(damped, flat / 40);
}

TEST(Ripple, RegionFourthSampleAndDepths) {
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_NO_CHANGE})
        distorttest::ExpectRegionAndFourthSampleKept(Ripple(3, 3, 4500, 50, 12, 9, edge, 0x00FF00), 24, 18, {3, 2, 22, 17});
    // Amplitude 30 exceeds both sides of the 19 by 13 bitmap, so many samples fall outside and
    // take the grey fill.
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (int32_t amplitude : {2, 30}) // a window, then the whole rectangle
            distorttest::ExpectDepthsAgree(Ripple(amplitude, 2, 9000, 100, 9, 6, EDGE_FILL_COLOR, 0x808080), 19, 13,
                                           narrow, deep, order);
}

} // namespace
