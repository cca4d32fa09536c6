// Polar: checks in order; wrapping and unwrapping radial and angular test
// patterns; the centre pixel, the first unwrapped row, thin rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

auto Polar(uint32_t flags, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_PolarBitmap(b, fill, flags); };
}

const fxtest::Depth kGrey16{"", 16, PLAT_ORDER_GRAY};

TEST(Polar, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Polar(0x23));
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    distorttest::ExpectCodes({
        {"direction 0x20 before the edge mode", Polar(0x23), RC_VALUE_OUT_OF_RANGE},
        {"edge mode 3", Polar(0x03), RC_BAD_PARAMETER},
        {"edge mode 15 with unwrap", Polar(0x1F), RC_BAD_PARAMETER},
        {"empty rectangle after the flags", Polar(0x10), RC_EMPTY_REGION, empty},
        {"flags before the empty rectangle", Polar(0x03), RC_BAD_PARAMETER, empty},
        {"bits above 0xFF are ignored", Polar(0x112), RC_SUCCESS},
    });
    TestBitmap a = TestBitmap::Card(9, 7, {"", 24, 1}), b = a.Clone();
    ASSERT_EQ(Polar(0x110)(a.get()), RC_SUCCESS);
    ASSERT_EQ(Polar(0x10)(b.get()), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

TEST(Polar, WrapTurnsRowsIntoRingsAndColumnsIntoRays) {
    // 41 x 31: middle (20, 15), rw1 = 40, rh1 = 30, m = 30.
    TestBitmap rows = distorttest::Ramp(41, 31, kGrey16, [](int32_t, int32_t y, int32_t) { return 1000u + 2000u * y; });
    TestBitmap cols = distorttest::Ramp(41, 31, kGrey16, [](int32_t x, int32_t, int32_t) { return 1000u + 1500u * x; });
    ASSERT_EQ(Fx_PolarBitmap(rows.get(), 0, EDGE_FILL_COLOR), RC_SUCCESS);
    ASSERT_EQ(Fx_PolarBitmap(cols.get(), 0, EDGE_FILL_COLOR), RC_SUCCESS);
    // The centre samples row 0, column 0 (angle 0, radius 0).
    EXPECT_EQ(rows.Sample(20, 15), 1000u);
    EXPECT_EQ(cols.Sample(20, 15), 1000u);
    // Rows become rings: the same value at the same distance in four directions.
    for (int32_t d = 1; d <= 14; ++d) {
        const uint32_t v = rows.Sample(20 + d, 15);
        EXPECT_EQ(rows.Sample(20 - d, 15), v) << d;
        EXPECT_EQ(rows.Sample(20, 15 + d), v) << d;
        EXPECT_EQ(rows.Sample(20, 15 - d), v) << d;
        // Distance d reaches row d * 2 * 30 / 30 = 2d.
        EXPECT_EQ(v, 1000u + 2000u * 2 * d) << d;
    }
    // Columns become rays: along the diagonal the angle, and so the value, stays.
    for (int32_t d = 2; d <= 7; ++d) EXPECT_NEAR(cols.Sample(20 + d, 15 + d), cols.Sample(21, 16), 1) << d;
    // Beyond (rh1 + 1) * m / (2 rh1) = 15.5 pixels from the middle the source is outside: filled.
    EXPECT_EQ(rows.Sample(0, 0), 0u);
    EXPECT_EQ(rows.Sample(20 + 16, 15), 0u);
}

TEST(Polar, UnwrapTurnsRingsIntoRowsAndRaysIntoColumns) {
    // Rings: a value that depends only on the distance from the middle.
    const auto ring = [](int32_t x, int32_t y, int32_t) {
        return static_cast<uint32_t>(3000.0 * std::sqrt(double((x - 20) * (x - 20) + (y - 15) * (y - 15))));
    };
    TestBitmap rings = distorttest::Ramp(41, 31, kGrey16, ring);
    const uint32_t centre = rings.Sample(20, 15);
    ASSERT_EQ(Fx_PolarBitmap(rings.get(), 0, EDGE_FILL_COLOR | POLAR_UNWRAP), RC_SUCCESS);
    // Row y is radius 15 y / 30 = y / 2: nearly the same value along it; the first repeats the centre.
    for (int32_t x = 0; x < 41; ++x) EXPECT_EQ(rings.Sample(x, 0), centre);
    for (int32_t y = 2; y < 31; y += 4) {
        const double expected = 3000.0 * y / 2;
        for (int32_t x = 0; x < 41; ++x) EXPECT_NEAR(rings.Sample(x, y), expected, 600.0) << x << "," << y;
    }
    // Rays: a value that depends only on the angle becomes constant down each column.
    TestBitmap rays = distorttest::Ramp(41, 31, kGrey16, [](int32_t x, int32_t y, int32_t) {
        return static_cast<uint32_t>(x >= 20 && y >= 15 ? 60000 : 0); // a quarter: angles 0 .. pi/2
    });
    ASSERT_EQ(Fx_PolarBitmap(rays.get(), 0, EDGE_REPEAT | POLAR_UNWRAP), RC_SUCCESS);
    // Angle i * 2 pi / 40: columns 1..9 lie inside the quarter, 11..39
    // outside; away from its edges, where bilinear sampling blends, they
    // take its value or none of it.
    for (int32_t y = 6; y < 31; ++y) {
        for (int32_t i = 2; i <= 8; ++i) EXPECT_EQ(rays.Sample(i, y), 60000u) << i << "," << y;
        for (int32_t i = 13; i <= 37; ++i) EXPECT_EQ(rays.Sample(i, y), 0u) << i << "," << y;
    }
}

TEST(Polar, ThinRectanglesAreLeftAsTheyAre) {
    for (uint32_t flags : {EDGE_FILL_COLOR, POLAR_UNWRAP | EDGE_FILL_COLOR})
        for (RECT region : {RECT{4, 0, 5, 7}, RECT{0, 3, 9, 4}}) {
            TestBitmap b(9, 7, 24);
            b.FillNoise(1);
            fxtest::SetRegionRect(b.get(), region.left, region.top, region.right, region.bottom);
            const auto before = b.StoredBytes();
            ASSERT_EQ(Fx_PolarBitmap(b.get(), 0xFFFFFF, flags), RC_SUCCESS);
            EXPECT_EQ(b.StoredBytes(), before) << flags;
        }
}

TEST(Polar, RegionFourthSampleAndDepths) {
    for (uint32_t flags : {EDGE_FILL_COLOR, POLAR_UNWRAP | EDGE_NO_CHANGE})
        distorttest::ExpectRegionAndFourthSampleKept(Polar(flags, 0x00FFFF), 24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t flags : {EDGE_REPEAT, POLAR_UNWRAP | EDGE_FILL_COLOR})
            distorttest::ExpectDepthsAgree(Polar(flags, 0x808080), 19, 13, narrow, deep, order);
}

} // namespace
