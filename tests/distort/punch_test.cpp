// Punch: checks in order, the no-op cases, the centre, the direction of the
// pull, clipped inner pixels, degenerate rectangles, depths.
#include <gtest/gtest.h>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// A positive amount is a punch, a negative one a pull. Flags come before fill here, the reverse of
// Fx_PunchBitmap, so that most cases can leave the fill out.
auto Punch(int32_t amount, uint32_t falloff, int32_t x, int32_t y, uint32_t flags = 0, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_PunchBitmap(b, amount, falloff, POINT{x, y}, fill, flags); };
}

TEST(Punch, ChecksInOrder) {
    // Amount, falloff, centre and flags are all bad at once, so a bitmap's code has to win over
    // each of them.
    distorttest::ExpectBitmapChecksFirst(Punch(501, 1001, 50, 50, 0x20));
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    // The centre (50, 50) lies outside and works as a probe: amount 0 and a punch with falloff 0
    // succeed because they return before the centre is checked, while a pull with falloff 0 goes
    // on and is refused for it.
    distorttest::ExpectCodes({
        {"amount 501", Punch(501, 0, 50, 50, 0x20), RC_VALUE_OUT_OF_RANGE},
        {"falloff 1001", Punch(0, 1001, 50, 50, 0x20), RC_VALUE_OUT_OF_RANGE},
        {"flags 0x20 even with amount 0", Punch(0, 0, 50, 50, 0x20), RC_BAD_PARAMETER},
        {"edge mode 3", Punch(100, 100, 50, 50, 0x03), RC_BAD_PARAMETER},
        {"amount 0", Punch(0, 100, 50, 50), RC_SUCCESS},
        {"falloff 0 with a punch", Punch(100, 0, 50, 50), RC_SUCCESS},
        {"falloff 0 with a pull runs", Punch(-100, 0, 50, 50), RC_VALUE_OUT_OF_RANGE},
        {"empty rectangle before the centre", Punch(-100, 0, 50, 50), RC_EMPTY_REGION, empty},
        {"centre one pixel outside", Punch(-500, 1000, -1, 7, PUNCH_CLIP_INNER | EDGE_REPEAT), RC_SUCCESS},
    });
    // The no-op leaves the picture; a pull with falloff 0 does not.
    TestBitmap a = TestBitmap::Card(9, 7, {"", 24, 1}), b = a.Clone();
    const auto before = a.StoredBytes();
    ASSERT_EQ(Punch(300, 0, 4, 3)(a.get()), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), before);
    ASSERT_EQ(Punch(-300, 0, 4, 3, EDGE_REPEAT)(b.get()), RC_SUCCESS);
    EXPECT_NE(b.StoredBytes(), before);
}

TEST(Punch, PunchSamplesFromFartherOutAlongTheSameDirection) {
    // A ramp rising with the distance from the centre: a punch only ever
    // shows content from farther out, so no value drops; the centre stays.
    TestBitmap b = distorttest::Ramp(23, 17, {"", 16, PLAT_ORDER_GRAY}, [](int32_t x, int32_t y, int32_t) {
        // The farthest corner is 11 columns and 8 rows away, giving 200 * 185 + 1000 = 38000,
        // which fits in 16 bits. A larger bitmap or a steeper ramp must stay below 65536.
        return static_cast<uint32_t>(200 * ((x - 11) * (x - 11) + (y - 8) * (y - 8)) + 1000);
    });
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Fx_PunchBitmap(b.get(), 400, 600, POINT{11, 8}, 0, EDGE_REPEAT), RC_SUCCESS);
    EXPECT_EQ(b.Sample(11, 8), before.Sample(11, 8));
    int rose = 0;
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 23; ++x) {
            // The 1 allows for a sample rounded down.
            EXPECT_GE(b.Sample(x, y) + 1, before.Sample(x, y)) << x << "," << y;
            // A rise counts only above 100 levels, well clear of rounding, so an effect that
            // leaves the picture alone fails the count below.
            rose += b.Sample(x, y) > before.Sample(x, y) + 100;
        }
    EXPECT_GT(rose, 100);
    distorttest::ExpectRegionAndFourthSampleKept(Punch(250, 500, 12, 9, EDGE_FILL_COLOR, 0xFF0000), 24, 18, {3, 2, 22, 17});
}

TEST(Punch, PullClipsInnerPixels) {
    // s = 4: r' = r (1 + 4 (r / R - 1)) <= 0 for r <= 3R/4.
    TestBitmap plain(21, 21, 24);
    plain.FillNoise(12);
    TestBitmap clipped = plain.Clone(), mirrored = plain.Clone();
    // The two calls differ only in PUNCH_CLIP_INNER, so the flag alone accounts for what sets the
    // results apart.
    ASSERT_EQ(Fx_PunchBitmap(clipped.get(), -400, 0, POINT{10, 10}, 0x0000FF, EDGE_FILL_COLOR | PUNCH_CLIP_INNER), RC_SUCCESS);
    ASSERT_EQ(Fx_PunchBitmap(mirrored.get(), -400, 0, POINT{10, 10}, 0x0000FF, EDGE_FILL_COLOR), RC_SUCCESS);
    // With R = 10, distance 7 gives 7 * (1 + 4 * (0.7 - 1)) = -1.4 and is clipped, while 8 gives
    // 1.6 and is not; the loop therefore ends at 7.
    for (int32_t d = 1; d <= 7; ++d) { // r <= 7.5: clipped
        EXPECT_EQ(clipped.Sample(10 + d, 10, 2), 255u) << d; // red
        EXPECT_EQ(clipped.Sample(10, 10 - d, 0), 0u) << d;
    }
    EXPECT_EQ(clipped.Sample(10, 10, 2), 255u); // filled by its neighbours
    // Without the flag (14, 10) samples the mirrored point at r' = -5.6, column 4.4.
    for (int32_t s = 0; s < 3; ++s) {
        // Column 4.4 blends columns 4 and 5, so the result must lie between them; bounds keep the
        // test free of the exact rounding.
        const uint32_t lo = std::min(plain.Sample(4, 10, s), plain.Sample(5, 10, s));
        const uint32_t hi = std::max(plain.Sample(4, 10, s), plain.Sample(5, 10, s));
        EXPECT_GE(mirrored.Sample(14, 10, s), lo);
        EXPECT_LE(mirrored.Sample(14, 10, s), hi);
    }
}

TEST(Punch, DegenerateRectanglesKeepTheirAxisPixels) {
    // One column, two rows and a single pixel. For the last, the centre (3, 4) falls one pixel
    // below the rectangle, which is still an accepted centre.
    for (RECT region : {RECT{4, 0, 5, 7}, RECT{0, 2, 9, 4}, RECT{3, 3, 4, 4}}) {
        TestBitmap b(9, 7, 24);
        b.FillNoise(4);
        fxtest::SetRegionRect(b.get(), region.left, region.top, region.right, region.bottom);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(Fx_PunchBitmap(b.get(), -500, 0, POINT{region.left, region.top + 1}, 0, EDGE_REPEAT | PUNCH_CLIP_INNER),
                  RC_SUCCESS);
        EXPECT_EQ(b.Sample(region.left, region.top + 1, 0), before.Sample(region.left, region.top + 1, 0));
    }
}

TEST(Punch, SixteenBitAgreesWithEightBit) {
    for (auto [narrow, deep, order] : distorttest::kDepthPairs) {
        distorttest::ExpectDepthsAgree(Punch(300, 400, 9, 6, EDGE_REPEAT), 19, 13, narrow, deep, order);
        // The clipped inner pixels bring the fill into the comparison; its equal bytes make it the
        // same grey in any sample order.
        distorttest::ExpectDepthsAgree(Punch(-300, 0, 9, 6, EDGE_FILL_COLOR | PUNCH_CLIP_INNER, 0x808080), 19, 13,
                                       narrow, deep, order);
    }
}

} // namespace
