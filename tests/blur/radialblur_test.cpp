// Radial and zoom blur: checks in order, the pixels that keep their values,
// light staying on its own circle or ray in both row forms, the fourth
// sample and the region.
#include <gtest/gtest.h>

#include <cmath>

#include "distort/distort_support.h"

using distorttest::ArgCase;
using fxtest::TestBitmap;

namespace {

// The arguments are captured by value, so the returned call stays valid after this function ends
// and can be run on whatever bitmap a helper passes in.
auto Radial(uint32_t samples, int32_t step, int32_t x, int32_t y) {
    return [=](BitmapRecord *b) { return Fx_RadialBlurBitmap(b, samples, step, POINT{x, y}); };
}
auto Zoom(uint32_t samples, uint32_t stretch, int32_t x, int32_t y) {
    return [=](BitmapRecord *b) { return Fx_ZoomBlurBitmap(b, samples, stretch, POINT{x, y}); };
}

const RECT kOutside{20, 20, 30, 30}; // clipped to nothing on the 9 x 7 card

TEST(RadialBlur, ChecksInOrder) {
    // The step and the centre are both bad here, so a bitmap error can be reported only if the
    // bitmap is checked before them.
    distorttest::ExpectBitmapChecksFirst(Radial(4, -1, 50, 50));
    // The order shows in the pairs: a negative step fails even with one sample, the no-op cases
    // succeed with a centre far off the card, and an empty rectangle is reported before that same
    // centre. On the 9 x 7 card a centre may lie at -1 and at the width or height itself, but x =
    // 10 is refused.
    distorttest::ExpectCodes({
        {"negative step even with one sample", Radial(1, -1, 4, 3), RC_BAD_PARAMETER},
        {"one sample: untouched", Radial(1, 3, 50, 50), RC_SUCCESS},
        {"no samples: untouched", Radial(0, 3, 50, 50), RC_SUCCESS},
        {"step 0: untouched", Radial(8, 0, 50, 50), RC_SUCCESS},
        {"empty rectangle before the centre", Radial(8, 2, 50, 50), RC_EMPTY_REGION, {24, 1, 168, 0, false, kOutside}},
        {"centre on the right and bottom edges", Radial(8, 2, 9, 7), RC_SUCCESS},
        {"centre one left and above", Radial(8, 2, -1, -1), RC_SUCCESS},
        {"centre past the right edge", Radial(8, 2, 10, 3), RC_VALUE_OUT_OF_RANGE},
    });
}

TEST(ZoomBlur, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Zoom(4, 101, 50, 50));
    // Stretch 101 is refused even with no samples, so its check comes before the no-op, while 100
    // is still accepted. The centre at y = 8 is one past the height of 7, which is itself allowed.
    distorttest::ExpectCodes({
        {"stretch 101 even with no samples", Zoom(0, 101, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"one sample: untouched", Zoom(1, 100, 50, 50), RC_SUCCESS},
        {"empty rectangle before the centre", Zoom(8, 0, 50, 50), RC_EMPTY_REGION, {24, 1, 168, 0, false, kOutside}},
        {"centre on the right and bottom edges", Zoom(8, 5, 9, 7), RC_SUCCESS},
        {"centre past the bottom edge", Zoom(8, 5, 3, 8), RC_VALUE_OUT_OF_RANGE},
    });
}

TEST(RadialBlur, SampleCountAboveTheFarthestDistanceActsAsIt) {
    // 21 x 15 with the centre at (10, 7): maxR = trunc(sqrt(11^2 + 8^2)) = 13.
    TestBitmap reference(21, 15, 24);
    // Noise makes neighbouring pixels differ, so a change in the number of samples used would show
    // in the bytes.
    reference.FillNoise(3);
    // 14 is the first count above the limit of 13. The last two would be negative if the count
    // were ever handled as a signed 32-bit number.
    for (uint32_t samples : {14u, 1000u, 0x80000000u, 0xFFFFFFFFu}) {
        TestBitmap a = reference.Clone(), b = reference.Clone();
        ASSERT_EQ(Fx_RadialBlurBitmap(a.get(), 13, 2, POINT{10, 7}), RC_SUCCESS);
        ASSERT_EQ(Fx_RadialBlurBitmap(b.get(), samples, 2, POINT{10, 7}), RC_SUCCESS);
        EXPECT_EQ(a.StoredBytes(), b.StoredBytes()) << samples;
    }
}

// A bright pixel on black: after the blur, light lies only near the pixel's
// own circle (radial) or its own ray (zoom), never elsewhere.
struct SpreadCase {
    const char *what;
    int32_t width, height;
    bool radial;
    // The amount is passed on as the step for the radial blur and as the stretch for the zoom
    // blur.
    uint32_t samples, amount;
};

TEST(Blurs, LightStaysOnItsCircleOrRayInBothRowForms) {
    // Each blur runs once on a tall bitmap and once on one 9 rows high, so that both ways of
    // holding rows named in the labels are covered.
    const SpreadCase cases[] = {
        {"radial, window rows", 41, 41, true, 10, 1},
        {"radial, every row", 41, 9, true, 40, 20},
        {"zoom, window rows", 61, 61, false, 6, 0},
        {"zoom, every row", 41, 9, false, 40, 0},
    };
    for (const SpreadCase &c : cases) {
        TestBitmap b(c.width, c.height, 24);
        const int32_t cx = c.width / 2, cy = c.height / 2;
        // The radial pixel sits at (12, 3) from the centre, a radius of about 12.37, and still
        // fits in 9 rows since 4 + 3 = 7. The zoom pixel sits 15 to the right on the centre's own
        // row, so its ray is horizontal.
        const int32_t px = cx + (c.radial ? 12 : 15), py = cy + (c.radial ? 3 : 0);
        b.SetSample(px, py, 0, 255);
        b.SetSample(px, py, 1, 255);
        b.SetSample(px, py, 2, 255);
        const int rc = c.radial ? Fx_RadialBlurBitmap(b.get(), c.samples, int32_t(c.amount), POINT{cx, cy})
                                : Fx_ZoomBlurBitmap(b.get(), c.samples, c.amount, POINT{cx, cy});
        ASSERT_EQ(rc, RC_SUCCESS) << c.what;
        const double r0 = std::hypot(px - cx, py - cy);
        int lit = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                if (b.Sample(x, y, 1) == 0) continue;
                ++lit;
                // The three samples of the pixel start equal, so the blur has to treat them alike.
                EXPECT_EQ(b.Sample(x, y, 0), b.Sample(x, y, 2)) << c.what;
                if (c.radial) {
                    // Positions on the circle fall between whole pixels, hence the margin of 1.5:
                    // light may lie at radii from about 10.87 to 13.87.
                    EXPECT_LE(std::fabs(std::hypot(x - cx, y - cy) - r0), 1.5) << c.what << " " << x << "," << y;
                } else {
                    EXPECT_EQ(y, cy) << c.what << " " << x << "," << y; // the ray of degree 0
                    // The light has to stay on the pixel's side and may not reach the centre or
                    // cross it to the opposite ray.
                    EXPECT_GT(x, cx) << c.what;
                }
            }
        // Without this, a blur that left the single bright pixel alone would pass the checks
        // above.
        EXPECT_GT(lit, 1) << c.what;
    }
}

TEST(Blurs, FlatImagesStayFlatAndTheCentreKeepsItsValue) {
    for (bool radial : {true, false}) {
        for (int32_t h : {40, 6}) { // a window, and every row
            TestBitmap flat(30, h, {"", 48, PLAT_ORDER_BGR});
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < 30; ++x)
                    for (int32_t s = 0; s < 3; ++s) flat.SetSample(x, y, s, 1000u + 7000u * s);
            const int rc = radial ? Fx_RadialBlurBitmap(flat.get(), 30, 4, POINT{11, h / 2})
                                  : Fx_ZoomBlurBitmap(flat.get(), 30, 50, POINT{11, h / 2});
            ASSERT_EQ(rc, RC_SUCCESS);
            // The comparison is exact, because an average of equal values must return that value
            // whatever the number of samples.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < 30; ++x)
                    for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(flat.Sample(x, y, s), 1000u + 7000u * s) << x << "," << y;
        }
        TestBitmap noise(25, 25, 24);
        noise.FillNoise(8);
        const TestBitmap before = noise.Clone();
        const int rc = radial ? Fx_RadialBlurBitmap(noise.get(), 16, 3, POINT{12, 12})
                              : Fx_ZoomBlurBitmap(noise.get(), 16, 0, POINT{12, 12});
        ASSERT_EQ(rc, RC_SUCCESS);
        const auto changed = distorttest::Changed(noise, before);
        // Index 12 * 25 + 12 is the pixel at (12, 12), the centre of both blurs, which has no
        // circle or ray of its own to be smeared along.
        EXPECT_FALSE(changed[12 * 25 + 12]);
    }
}

TEST(ZoomBlur, TwoOrThreeSamplesChangeNothing) {
    for (uint32_t samples : {2u, 3u}) {
        TestBitmap b(23, 17, 24);
        b.FillNoise(2);
        const auto before = b.StoredBytes();
        // The stretch is the largest one accepted, so the lack of change can't be put down to a
        // small amount.
        ASSERT_EQ(Fx_ZoomBlurBitmap(b.get(), samples, 100, POINT{4, 5}), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before) << samples;
    }
}

TEST(ZoomBlur, StraightBelowTheCentreSmearsDownTheColumn) {
    TestBitmap b(41, 41, 8);
    // The pixel lies 15 rows below the centre in the same column. The horizontal distance is 0
    // there, the case in which a slope taken as dy / dx would break down.
    b.SetSample(20, 35, 0, 255);
    ASSERT_EQ(Fx_ZoomBlurBitmap(b.get(), 10, 0, POINT{20, 20}), RC_SUCCESS);
    int lit = 0;
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 41; ++x)
            if (b.Sample(x, y) != 0) {
                ++lit;
                EXPECT_EQ(x, 20) << y;
            }
    // More than one lit pixel shows that the light really was spread along the column.
    EXPECT_GT(lit, 1);
}

TEST(Blurs, RegionAndFourthSampleKept) {
    // The centre (12, 9) lies inside the rectangle, which leaves a margin on each side of the 26 x
    // 20 picture where a stray write could be seen.
    distorttest::ExpectRegionAndFourthSampleKept(Radial(20, 3, 12, 9), 26, 20, {3, 2, 22, 17});
    distorttest::ExpectRegionAndFourthSampleKept(Zoom(20, 20, 12, 9), 26, 20, {3, 2, 22, 17});
}

TEST(Blurs, SixteenBitAgreesWithEightBit) {
    // Each tuple pairs a layout of 8 bits per sample with its counterpart of 16: 8 with 16 for
    // grey, and 24 with 48 for three samples.
    for (auto [narrow, deep, order] : {std::tuple{8, 16, PLAT_ORDER_GRAY}, std::tuple{24, 48, 1}}) {
        distorttest::ExpectDepthsAgree(Radial(12, 2, 9, 6), 19, 13, narrow, deep, order);
        distorttest::ExpectDepthsAgree(Zoom(12, 30, 9, 6), 19, 13, narrow, deep, order);
    }
}

} // namespace
