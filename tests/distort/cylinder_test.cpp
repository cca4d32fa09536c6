// Cylinder: checks in order, the fixed centre and edge columns, the
// vertical type as the horizontal one transposed, a one-pixel rectangle.
#include <gtest/gtest.h>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// Captures amount and type by value, which lets the case table keep the call and run it later on a
// bitmap of its own.
auto Cyl(int32_t amount, uint32_t type) {
    return [=](BitmapRecord *b) { return Fx_CylindricalBitmap(b, amount, type); };
}

// Linear in x but squared in y, so the axes cannot be exchanged unnoticed: Value(1, 0, 0) is 29
// and Value(0, 1, 0) is 3.
uint32_t Value(int32_t x, int32_t y, int32_t s) { return static_cast<uint32_t>((x * 29 + y * y * 3 + s * 80) % 256); }

TEST(Cylinder, ChecksInOrder) {
    // Both arguments are out of range here, so the bitmap errors must be reported ahead of either
    // of them.
    distorttest::ExpectBitmapChecksFirst(Cyl(101, 2));
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    distorttest::ExpectCodes({
        {"amount 101", Cyl(101, 2), RC_VALUE_OUT_OF_RANGE},
        {"amount -101", Cyl(-101, 0), RC_VALUE_OUT_OF_RANGE},
        {"amount 0 is a no-op before the type", Cyl(0, 2), RC_SUCCESS},
        {"empty rectangle before the type", Cyl(50, 2), RC_EMPTY_REGION, empty},
        {"type 2", Cyl(50, 2), RC_BAD_PARAMETER},
        {"vertical", Cyl(-100, CYLINDER_VERT), RC_SUCCESS},
    });
}

TEST(Cylinder, CentreColumnStaysAndFullAmountKeepsTheEdges) {
    // 17 wide: centre column 8, hw = 8, and amount 100 maps the edges onto themselves.
    for (int32_t amount : {100, -100, 40}) {
        TestBitmap b = distorttest::Ramp(17, 5, {"", 24, 1}, Value);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(Fx_CylindricalBitmap(b.get(), amount, CYLINDER_HORZ), RC_SUCCESS);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t s = 0; s < 3; ++s) {
                // The centre column has distance 0 from the axis and must stay exact for each
                // amount, whatever its sign.
                EXPECT_EQ(b.Sample(8, y, s), before.Sample(8, y, s)) << amount;
                if (amount != 100) continue;
                for (int32_t x : {0, 16}) {
                    // One level is left for rounding. Reading the neighbouring column instead
                    // would change the sample by 29, or by 227 where the ramp wraps at 256, so the
                    // tolerance cannot hide a shift of a whole column.
                    EXPECT_NEAR(b.Sample(x, y, s), before.Sample(x, y, s), 1) << x;
                }
            }
        // The fixed columns would also match if the call did nothing, so some other byte has to
        // change.
        EXPECT_NE(b.StoredBytes(), before.StoredBytes()) << amount;
    }
    distorttest::ExpectRegionAndFourthSampleKept(Cyl(70, CYLINDER_VERT), 24, 18, {3, 2, 22, 17});
}

TEST(Cylinder, VerticalIsHorizontalTransposed) {
    for (int32_t amount : {65, -65}) {
        TestBitmap b = distorttest::Ramp(13, 21, {"", 24, 1}, Value);
        TestBitmap t = distorttest::Ramp(21, 13, {"", 24, 1}, [](int32_t x, int32_t y, int32_t s) { return Value(y, x, s); });
        // The regions are transposed like the pictures: 11 wide and 17 high in b, 17 wide and 11
        // high in t. The loop below compares whole images, so it also covers the pixels outside
        // the regions.
        fxtest::SetRegionRect(b.get(), 1, 2, 12, 19);
        fxtest::SetRegionRect(t.get(), 2, 1, 19, 12);
        ASSERT_EQ(Fx_CylindricalBitmap(b.get(), amount, CYLINDER_VERT), RC_SUCCESS);
        ASSERT_EQ(Fx_CylindricalBitmap(t.get(), amount, CYLINDER_HORZ), RC_SUCCESS);
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 13; ++x)
                for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(x, y, s), t.Sample(y, x, s)) << x << "," << y;
    }
}

TEST(Cylinder, OnePixelAcrossIsLeftAsItIs) {
    // Each region is one pixel wide along the axis its type works on. The half width is then 0,
    // where 17 columns gave 8, and even amount 100 must leave the bytes alone.
    for (auto [region, type] : {std::pair{RECT{4, 0, 5, 7}, CYLINDER_HORZ}, std::pair{RECT{0, 3, 9, 4}, CYLINDER_VERT}}) {
        TestBitmap b(9, 7, 24);
        b.FillNoise(6);
        fxtest::SetRegionRect(b.get(), region.left, region.top, region.right, region.bottom);
        const auto before = b.StoredBytes();
        ASSERT_EQ(Fx_CylindricalBitmap(b.get(), 100, type), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before);
    }
}

TEST(Cylinder, SixteenBitAgreesWithEightBit) {
    // Both types run for each depth pair, since rows and columns may be handled by separate code.
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t type : {CYLINDER_HORZ, CYLINDER_VERT})
            distorttest::ExpectDepthsAgree(Cyl(-80, type), 19, 13, narrow, deep, order);
}

} // namespace
