// Swirl: checks in order, the pixels that never move, the direction of the
// turn, depths agreeing.
#include <gtest/gtest.h>

#include "distort_support.h"

using distorttest::ArgCase;
using fxtest::TestBitmap;

namespace {

// Checks Fx_SwirlBitmap through its return codes, the pixels that must stay, a mirror symmetry and
// agreement between sample depths. Swirl binds the angle and centre into a callable taking only
// the bitmap, which the tests call directly or hand to the shared helpers. The picture tests
// compare against a clone, or against a second swirl with the opposite angle, so no expected
// picture is stored.
auto Swirl(int32_t angle, int32_t x, int32_t y) {
    return [=](BitmapRecord *b) { return Fx_SwirlBitmap(b, angle, POINT{x, y}); };
}

TEST(Swirl, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Swirl(900, 50, 50));
    const RECT outside{20, 20, 30, 30}; // clipped to nothing
    // The accepted centre range reaches one pixel left of and above the bounds, and up to right
    // and bottom themselves: x = 9 passes on the plain bitmap, x = 10 does not. With a region set,
    // its rectangle is what counts, so x = 8 is refused when the right bound is 6. An empty
    // rectangle gives success here, unlike in Spherize.
    distorttest::ExpectCodes({
        {"angle 0 is a no-op before the centre is looked at", Swirl(0, 50, 50), RC_SUCCESS},
        {"centre one pixel above and left", Swirl(900, -1, -1), RC_SUCCESS},
        {"centre on the right and bottom edges", Swirl(900, 9, 7), RC_SUCCESS},
        {"centre two pixels left", Swirl(900, -2, 3), RC_VALUE_OUT_OF_RANGE},
        {"centre past the right edge", Swirl(900, 10, 0), RC_VALUE_OUT_OF_RANGE},
        {"centre inside a region's bounds", Swirl(900, 3, 2), RC_SUCCESS, {24, 1, 168, 0, false, {2, 1, 6, 5}}},
        {"centre outside a region's bounds", Swirl(900, 8, 2), RC_VALUE_OUT_OF_RANGE, {24, 1, 168, 0, false, {2, 1, 6, 5}}},
        {"empty rectangle: nothing to do", Swirl(900, 0, 0), RC_SUCCESS, {24, 1, 168, 0, false, outside}},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(Swirl(0, 4, 3)(b.get()), RC_SUCCESS);
    // The success code alone would not show that angle 0 leaves the bytes alone.
    EXPECT_EQ(b.StoredBytes(), before);
}

TEST(Swirl, CentreAndOutsideTheEllipseStay) {
    // 21 x 15, centre (7, 6): the ellipse has semi-axes 10 and 7.
    TestBitmap b(21, 15, 24);
    b.FillNoise(5);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Fx_SwirlBitmap(b.get(), 2000, POINT{7, 6}), RC_SUCCESS);
    const auto changed = distorttest::Changed(b, before);
    EXPECT_FALSE(changed[6 * 21 + 7]);
    int moved = 0;
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 21; ++x) {
            const double dx = x - 7, dy = y - 6, r2 = dx * dx + dy * dy;
            // Radius of the ellipse in this direction, squared.
            const double R2 = r2 == 0 ? 0 : (100.0 * dx * dx + 49.0 * dy * dy) / r2;
            // Pixels on the edge itself, where r2 equals R2, are left unjudged because of the
            // margin.
            if (r2 > R2 + 1e-9) {
                EXPECT_FALSE(changed[y * 21 + x]) << x << "," << y;
            }
            moved += changed[y * 21 + x];
        }
    // Guards against a swirl that does nothing, which would pass the checks above.
    EXPECT_GT(moved, 100);
    distorttest::ExpectRegionAndFourthSampleKept(Swirl(1500, 12, 9), 24, 18, {3, 2, 22, 17});
}

TEST(Swirl, OppositeAnglesTurnOppositeWays) {
    // Mirroring the picture top to bottom through the centre turns the
    // swirl the other way: swirl(+a) mirrored equals swirl(-a) of the mirror.
    const int32_t n = 21;
    // The squared x makes the steps between columns uneven, and the modulo keeps values within 8
    // bits.
    auto value = [](int32_t x, int32_t y, int32_t s) { return static_cast<uint32_t>((x * x * 7 + y * 13 + s * 50) % 256); };
    TestBitmap plain = distorttest::Ramp(n, n, {"", 24, 1}, value);
    TestBitmap mirrored = distorttest::Ramp(n, n, {"", 24, 1},
                                            [&](int32_t x, int32_t y, int32_t s) { return value(x, n - 1 - y, s); });
    ASSERT_EQ(Fx_SwirlBitmap(plain.get(), 700, POINT{10, 10}), RC_SUCCESS);
    ASSERT_EQ(Fx_SwirlBitmap(mirrored.get(), -700, POINT{10, 10}), RC_SUCCESS);
    int differ = 0;
    for (int32_t y = 0; y < n; ++y) {
        // Row y of one result belongs to row 20 - y of the other. With 21 rows and the centre at
        // 10, the centre row maps onto itself.
        const auto a = plain.Row(y), b = mirrored.Row(n - 1 - y);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_LE(std::abs(int(a[i]) - int(b[i])), 1) << i / 3 << "," << y;
            differ += a[i] != b[i];
        }
    }
    EXPECT_LT(differ, 20); // only where truncation lands on the other side
}

TEST(Swirl, SixteenBitAgreesWithEightBit) {
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        distorttest::ExpectDepthsAgree(Swirl(1200, 9, 6), 19, 13, narrow, deep, order);
}

} // namespace
