// Free-hand shear: checks in order, the linear curve, whole and half
// shifts, the vertical direction as the horizontal one on the turned view,
// edge modes, regions and depths.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// Repeat is the default edge mode, so the cases that test only the order of checks need no fill
// colour.
auto Shear(std::vector<int32_t> curve, uint32_t amount, uint32_t flags = EDGE_REPEAT, uint32_t fill = 0,
           int32_t length = -1) {
    return [=](BitmapRecord *b) {
        const int32_t n = length < 0 ? static_cast<int32_t>(curve.size()) : length;
        // An empty curve is sent as a null pointer, with whatever length was given: a null curve
        // of 4 values is an error, one of 0 values is not.
        return Fx_FreeHandShearBitmap(b, curve.empty() ? nullptr : curve.data(), n, amount, fill, flags);
    };
}

TEST(FreeShear, ChecksInOrder) {
    // Amount 101 and curve value 5000 are both out of range, so a bitmap error must be found
    // before either.
    distorttest::ExpectBitmapChecksFirst(Shear({5000}, 101), fx::checks::kN814_S_G_T);
    // Read downwards, the cases give the order: the amount's range, then the null curve, then the
    // early success for amount 0, and last the range of the curve values. That is why 1001 passes
    // with amount 0 and fails with 50.
    distorttest::ExpectCodes({
        {"amount 101", Shear({500}, 101), RC_BAD_PARAMETER},
        {"amount before a null curve", Shear({}, 101, EDGE_REPEAT, 0, 4), RC_BAD_PARAMETER},
        {"null curve even with amount 0", Shear({}, 0, EDGE_REPEAT, 0, 4), RC_BAD_PARAMETER},
        {"null curve of no values", Shear({}, 50, EDGE_REPEAT, 0, 0), RC_SUCCESS},
        {"amount 0 before a value of 1001", Shear({1001}, 0), RC_SUCCESS},
        {"value 1001", Shear({0, 1001}, 50), RC_BAD_PARAMETER},
        {"value -1001", Shear({-1001, 0}, 50), RC_BAD_PARAMETER},
        {"INT_MIN, whose magnitude needs 64 bits", Shear({INT_MIN, 0}, 50), RC_BAD_PARAMETER},
        {"curve of zeros", Shear({0, 0, 0}, 50), RC_SUCCESS},
        {"negative length: no values", Shear({700}, 50, EDGE_REPEAT, 0, -5), RC_SUCCESS},
        {"edge mode 7 repeats", Shear({700, -700}, 50, 0x07), RC_SUCCESS},
        {"direction 0x20 keeps the caller's view", Shear({700, -700}, 50, 0x20), RC_SUCCESS},
        {"empty region", Shear({700}, 50), RC_SUCCESS, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(Shear({0, 0}, 100)(b.get()), RC_SUCCESS);
    // Runs on the bitmap the zero curve has just been through; the single comparison afterwards
    // covers both calls.
    EXPECT_EQ(Shear({1000, -1000}, 0)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
}

// 16-bit grey, rising by 900 per column: a row's shift shows in its change.
TestBitmap Columns(int32_t w, int32_t h) {
    // Column 39 holds 1000 + 900 * 39 = 36100, so 40 columns fit 16 bits without wrapping and stay
    // clear of the white fill, 65535.
    return distorttest::Ramp(w, h, {"", 16, PLAT_ORDER_GRAY},
                             [](int32_t x, int32_t, int32_t) { return static_cast<uint32_t>(1000 + 900 * x); });
}

TEST(FreeShear, LinearCurveShearsFromOneSideToTheOther) {
    // rw = 40, rh = 10: row j moves by (-1 + 2 j / 10) * 20 pixels: -20 at
    // the top, 16 at the bottom (row 10 would wrap to the curve's start).
    // Shifts that come out whole in double move pixels unmixed.
    const int32_t w = 40, h = 10;
    TestBitmap b = Columns(w, h);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Shear({-1000, 1000}, 100, EDGE_FILL_COLOR, 0xFFFFFF)(b.get()), RC_SUCCESS);
    int wholeRows = 0;
    for (int32_t j = 0; j < h; ++j) {
        const double f = j / 10.0;
        // The same steps in double as the shift described above: the curve value at f, times the
        // amount as a fraction, times half the width, over 1000. Row 3 gives -400 * 20 / 1000 =
        // -8, up to rounding.
        const double d = (-1000 * (1 - f) + 1000 * f) * 1.0 * 20 / 1000;
        EXPECT_NEAR(d, -20 + 4 * j, 1e-9);
        // Tenths are not exact in binary, so a shift may land just beside a whole number. Such a
        // row is mixed from two neighbours and gets the tolerance below instead of the exact test.
        const bool whole = std::floor(d) == d;
        wholeRows += whole;
        for (int32_t i = 0; i < w; ++i) {
            // A row moved right by d shows at column i what stood at i - d. In row 9, d is 16, so
            // columns 0 to 15 have a source left of the picture and take the fill.
            const int32_t from = i - (-20 + 4 * j);
            if (from < 0) {
                EXPECT_EQ(b.Sample(i, j), 65535u) << i << "," << j; // the fill, x 257
            } else if (from <= w - 2) {
                // The tolerance is 9.9 levels, about a hundredth of the 900 between two columns.
                if (whole) EXPECT_EQ(b.Sample(i, j), before.Sample(from, j)) << i << "," << j;
                else EXPECT_NEAR(double(b.Sample(i, j)), double(before.Sample(from, j)), 900 * 0.011) << i << "," << j;
            }
        }
    }
    // Rows 0 and 5 come out as exactly -20 and 0, so the exact comparison is sure to have run for
    // at least two rows.
    EXPECT_GE(wholeRows, 2);
}

TEST(FreeShear, HalfShiftMixesNeighboursEqually) {
    // A curve of one value: every row moves by 350 / 1000 * 20 = 7 pixels,
    // then 25 / 1000 * 20 = 0.5 pixels.
    TestBitmap whole = Columns(40, 6), half = Columns(40, 6);
    const TestBitmap before = Columns(40, 6);
    ASSERT_EQ(Shear({350}, 100)(whole.get()), RC_SUCCESS);
    ASSERT_EQ(Shear({25}, 100)(half.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t i = 8; i < 39; ++i) {
            EXPECT_EQ(whole.Sample(i, y), before.Sample(i - 7, y));
            // At column 8 the neighbours are 7300 and 8200, and the half shift must give exactly
            // 7750.
            EXPECT_EQ(half.Sample(i, y), (before.Sample(i - 1, y) + before.Sample(i, y)) / 2);
        }
}

TEST(FreeShear, VerticalIsHorizontalOnTheTurnedView) {
    TestBitmap a = TestBitmap::Card(23, 17, {"", 24, 1});
    // While a is in view 8, its rows are copied to b, so b holds the turned picture as an ordinary
    // one. The size of b must be read here too, before a goes back to view 1.
    ASSERT_EQ(PlatChangeOrientation(nullptr, a.get(), 168, 8, 0), RC_SUCCESS);
    TestBitmap b(a.width(), a.height(), {"", 24, 1});
    for (int32_t y = 0; y < a.height(); ++y) b.SetRow(y, a.Row(y));
    ASSERT_EQ(PlatChangeOrientation(nullptr, a.get(), 168, 1, 0), RC_SUCCESS);
    const std::vector<int32_t> curve = {300, -800, 1000, 0};
    ASSERT_EQ(Shear(curve, 70, EDGE_FILL_COLOR | SHEAR_VERTICAL, 0x123456)(a.get()), RC_SUCCESS);
    // The vertical shear must give the bitmap back in the view it came in.
    ASSERT_EQ(a->viewOrientation, 1);
    ASSERT_EQ(Shear(curve, 70, EDGE_FILL_COLOR | SHEAR_HORIZONTAL, 0x123456)(b.get()), RC_SUCCESS);
    // Turned again only for reading, so that row y of a lines up with row y of b.
    ASSERT_EQ(PlatChangeOrientation(nullptr, a.get(), 168, 8, 0), RC_SUCCESS);
    for (int32_t y = 0; y < a.height(); ++y) EXPECT_EQ(a.Row(y), b.Row(y)) << y;
}

TEST(FreeShear, NoChangeKeepsPixelsWhoseSourceIsOutside) {
    TestBitmap b(30, 8, 24);
    b.FillNoise(7);
    const TestBitmap before = b.Clone();
    // The width is 30, so curve value 1000 at amount 100 moves each row by 30 / 2 = 15. Columns 0
    // to 14 have no source and keep their pixels; column 15 shows column 0.
    ASSERT_EQ(Shear({1000}, 100, EDGE_NO_CHANGE)(b.get()), RC_SUCCESS); // every row moves right by 15
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t i = 0; i < 30; ++i)
            for (int32_t s = 0; s < 3; ++s) {
                // 8-bit samples are divided by 9990: a whole-pixel move may gain a level.
                const uint32_t from = before.Sample(i < 15 ? i : i - 15, y, s);
                EXPECT_EQ(b.Sample(i, y, s), std::min<uint32_t>(from * 10000 / 9990, 255)) << i << "," << y;
            }
}

TEST(FreeShear, RegionFourthSampleAndDepths) {
    const std::vector<int32_t> curve = {-600, 900, -200};
    // Both directions and three edge modes run on a region with pixels around it on all sides,
    // none of which may change.
    for (uint32_t flags : {EDGE_FILL_COLOR | SHEAR_HORIZONTAL, EDGE_NO_CHANGE | SHEAR_VERTICAL, EDGE_REPEAT | SHEAR_VERTICAL})
        distorttest::ExpectRegionAndFourthSampleKept(Shear(curve, 90, flags, 0x00FF00), 24, 18, {3, 2, 22, 17});
    // Only the fill mode is used here, so the fill colour has to be converted to both depths and
    // still agree.
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t flags : {EDGE_FILL_COLOR | SHEAR_HORIZONTAL, EDGE_FILL_COLOR | SHEAR_VERTICAL})
            distorttest::ExpectDepthsAgree(Shear(curve, 75, flags, 0x808080), 19, 13, narrow, deep, order);
}

} // namespace
