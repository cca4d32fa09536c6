// Light: checks in order (every record), the ambient and brightness
// identities, spot values at the focus worked out by hand, the rim, the
// rotation, degenerate spots, caller values that would wrap 32 bits, and
// the fourth sample.
#include <gtest/gtest.h>

#include <vector>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr32, fxtest::Flat;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The parameters are not in record order: angle and falloff come last here so that they can
// default, but sit on either side of intensity in LightSource. The closing 0 leaves uniform off.
LightSource Spot(int32_t x, int32_t y, uint32_t w, uint32_t h, int32_t intensity, uint32_t additive,
                 uint32_t color = kWhite, int32_t angle = 0, uint32_t falloff = 0) {
    return {sizeof(LightSource), x, y, w, h, angle, intensity, falloff, color, additive, 0};
}

// Width and height are 0, so any light seen comes from the uniform flag and not from an ellipse.
// The default position lies inside even the 4 x 4 bitmaps used below.
LightSource Uniform(int32_t intensity, uint32_t additive, uint32_t color, int32_t x = 2, int32_t y = 2) {
    LightSource l = Spot(x, y, 0, 0, intensity, additive, color);
    l.uniform = 1;
    return l;
}

// With the defaults, brightness and ambient leave samples as they are, so a difference comes from
// the lights alone. The count is taken from the vector; a test that needs a different count must
// call Fx_LightBitmap itself.
int Relight(TestBitmap &b, const std::vector<LightSource> &lights, uint32_t brightness = 100, uint32_t level = 100,
        uint32_t ambient = kWhite) {
    return Fx_LightBitmap(b.get(), lights.data(), static_cast<int32_t>(lights.size()), brightness, level, ambient);
}

TEST(Light, ChecksInOrderEveryRecordAndChangeNothing) {
    const LightSource good = Spot(3, 3, 6, 4, 50, 50);
    LightSource bad = good;
    bad.structSize = 40;
    // Puts the altered copy behind a good record, so an error proves that the checks go past the
    // first one.
    auto second = [&](auto change) {
        LightSource l = good;
        change(l);
        return std::vector<LightSource>{good, l};
    };
    // The count is kept apart from the vector's size, so a row can pass 0 with a bad record
    // present, or 1 with a bad second record that must be ignored. The good record is 6 wide, so a
    // height of 7 breaks the width rule by one.
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        std::vector<LightSource> lights;
        int32_t count;
        int expected;
    };
    // 10 x 8 bitmap: x in 0 .. 10, y in 0 .. 8.
    const std::vector<Case> cases = {
        {"size first", 32, 2, 100, 0x200, {good}, 1, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, {good}, 1, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, {good}, 1, RC_STORAGE_NOT_SUPPORTED},
        {"first record size before the count", 24, 1, 168, 0, {bad}, 0, RC_WRONG_STRUCT_SIZE},
        {"count 0", 24, 1, 168, 0, {good}, 0, RC_BAD_PARAMETER},
        {"only the first size is read", 24, 1, 168, 0, second([](LightSource &l) { l.structSize = 7; }), 2,
         RC_SUCCESS},
        {"x on the right edge", 24, 1, 168, 0, second([](LightSource &l) { l.x = 10; }), 2, RC_SUCCESS},
        {"x past it", 24, 1, 168, 0, second([](LightSource &l) { l.x = 11; }), 2, RC_BAD_PARAMETER},
        {"y on the bottom edge", 24, 1, 168, 0, second([](LightSource &l) { l.y = 8; }), 2, RC_SUCCESS},
        {"y above", 24, 1, 168, 0, second([](LightSource &l) { l.y = -1; }), 2, RC_BAD_PARAMETER},
        {"angle -36000", 24, 1, 168, 0, second([](LightSource &l) { l.angle = -36000; }), 2, RC_SUCCESS},
        {"angle 36001", 24, 1, 168, 0, second([](LightSource &l) { l.angle = 36001; }), 2, RC_BAD_PARAMETER},
        {"falloff 101", 24, 1, 168, 0, second([](LightSource &l) { l.falloff = 101; }), 2, RC_BAD_PARAMETER},
        {"uniform 2", 24, 1, 168, 0, second([](LightSource &l) { l.uniform = 2; }), 2, RC_BAD_PARAMETER},
        {"additive 101", 24, 1, 168, 0, second([](LightSource &l) { l.additive = 101; }), 2, RC_BAD_PARAMETER},
        {"width below height", 24, 1, 168, 0, second([](LightSource &l) { l.height = 7; }), 2, RC_BAD_PARAMETER},
        {"a later record is not read past count", 24, 1, 168, 0, second([](LightSource &l) { l.uniform = 2; }), 1,
         RC_SUCCESS},
    };
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_LightBitmap(b, c.lights.data(), c.count, 100, 80, kWhite); };
        const fxtest::Damaged d{10, 8, Depth{"", c.bits, c.order}, 9, c.structSize, c.extraFlags};
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
    EXPECT_EQ(Fx_LightBitmap(nullptr, &good, 1, 100, 100, 0), RC_NULL_ARGUMENT);
    TestBitmap b(10, 8, 24);
    EXPECT_EQ(Fx_LightBitmap(b.get(), nullptr, 1, 100, 100, 0), RC_NULL_ARGUMENT);
}

// A spot in one corner that reaches none of the pixels looked at.
const LightSource kFarSpot = Spot(0, 0, 2, 2, 100, 50);

TEST(Light, AmbientAndBrightnessIdentities) {
    for (const Depth &d : {kGray8, kGray16, kBgr32}) {
        TestBitmap b = TestBitmap::Card(16, 12, d);
        const auto before = b.Samples();
        // The spot is the only thing that can alter a sample here: brightness 100, level 100 and
        // white ambient map each level to itself at every depth.
        ASSERT_EQ(Relight(b, {kFarSpot}), RC_SUCCESS);
        const auto after = b.Samples();
        // The corner pixel the spot's focus sits on is lit; the rest stays.
        for (size_t i = static_cast<size_t>(b.PixelStep()); i < after.size(); ++i)
            ASSERT_EQ(after[i], before[i]) << d.name << " sample " << i;
    }
    {
        TestBitmap b = Flat(16, 12, kGray8, 200);
        // The fourth argument is the ambient level. At 0 it takes 200 to black, and the spot does
        // not reach the pixel read at 8, 8.
        ASSERT_EQ(Relight(b, {kFarSpot}, 100, 0), RC_SUCCESS);
        EXPECT_EQ(b.Sample(8, 8), 0u);
    }
    {
        // Two lights apply the brightness table twice: 200 -> 100 -> 50; 201 -> 100 -> 50.
        TestBitmap b = Flat(16, 12, kGray8, 201);
        // A single pass of the table would leave 100, so 50 shows that it runs once per light,
        // even for a light that misses the pixel.
        ASSERT_EQ(Relight(b, {kFarSpot, kFarSpot}, 50), RC_SUCCESS);
        EXPECT_EQ(b.Sample(8, 8), 50u);
    }
    {
        // Uniform light with additive 0: the formula reduces to s.
        TestBitmap b = TestBitmap::Card(16, 12, {"bgr24", 24, PLAT_ORDER_BGR});
        const auto before = b.StoredBytes();
        ASSERT_EQ(Relight(b, {Uniform(90, 0, 0x00FF00)}), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before);
    }
    {
        // Uniform, additive 100, intensity 50, white: s + 255 x 50 / 100 = s + 127.5, truncated.
        TestBitmap b = Flat(4, 4, kGray8, 60);
        ASSERT_EQ(Relight(b, {Uniform(50, 100, kWhite)}), RC_SUCCESS);
        EXPECT_EQ(b.Sample(2, 2), 187u);
    }
}

// A circle's focus is its centre: there H = 0, M = L = 1000, so
// P = 10 trunc(u (100 - g) / 100) and Q = 10 trunc(u g / 100); with white,
// s' = s + P s / 1000 + Q 255 / 1000.
TEST(Light, SpotAtItsFocusAndOnItsRim) {
    struct Case {
        int32_t intensity;
        uint32_t additive;
        uint32_t expected8; // from 60
    };
    // For intensity 50 and additive 100, P = 0 and Q = 10 x 50 = 500, so 60 + 500 x 255 / 1000 =
    // 187.5, stored as 187. For -100 and 0, P = -1000 and Q = 0, so 60 - 60 = 0. INT32_MAX makes P
    // about 2.1e10, which needs more than 32 bits before the result is clamped to 255.
    const Case cases[] = {
        {100, 0, 120},   // doubled
        {50, 0, 90},     // half again
        {100, 100, 255}, // 60 + 255, clamped
        {50, 100, 187},  // 60 + 127
        {-100, 0, 0},    // darkened to black
        {INT32_MAX, 0, 255}, // no 32-bit product wraps
        {INT32_MIN, 50, 0},
    };
    for (const Case &c : cases) {
        TestBitmap b = Flat(31, 31, kGray8, 60);
        ASSERT_EQ(Relight(b, {Spot(15, 15, 21, 21, c.intensity, c.additive)}), RC_SUCCESS);
        EXPECT_EQ(b.Sample(15, 15), c.expected8) << c.intensity << " " << c.additive;
        // A width of 21 reaches 10.5 pixels from the centre, so the pixel 11 away is just outside
        // and the one 10 away just inside.
        EXPECT_EQ(b.Sample(15 + 11, 15), 60u) << "rim: H = 1000";
        EXPECT_EQ(b.Sample(15, 15 - 11), 60u) << "rim: H = 1000";
        // Negative intensities darken, so only the positive rows can be brighter inside the rim.
        if (c.intensity > 0) {
            EXPECT_GT(b.Sample(15 + 10, 15), 60u) << "inside the rim";
        }
    }
    // 16 bits: the same doubling in double precision.
    TestBitmap b = Flat(31, 31, kGray16, 6000);
    // 6000 doubles to 12000 without coming near the 16-bit limit, so no clamp can hide a wrong
    // factor.
    ASSERT_EQ(Relight(b, {Spot(15, 15, 21, 21, 100, 0)}), RC_SUCCESS);
    EXPECT_EQ(b.Sample(15, 15), 12000u);
    EXPECT_EQ(b.Sample(26, 15), 6000u);
}

TEST(Light, RotationTurnsTheEllipse) {
    // Angles are in hundredths of a degree: 9000 is a quarter turn, and -27000 gives the same
    // ellipse.
    for (int32_t angle : {0, 9000, -27000, 36000}) {
        TestBitmap b = Flat(41, 41, kGray8, 60);
        ASSERT_EQ(Relight(b, {Spot(20, 20, 41, 11, 100, 0, kWhite, angle)}), RC_SUCCESS);
        // An ellipse looks the same after each half turn, so multiples of 18000 leave the long
        // axis level. The remainder may be negative, as -27000 gives -9000, but it is only
        // compared with 0.
        const bool across = angle % 18000 == 0;
        // The half axes are 20.5 and 5.5 pixels, so a point 15 from the centre is lit along the
        // long axis and not along the short one. The two points therefore swap roles with a
        // quarter turn.
        EXPECT_EQ(b.Sample(35, 20) > 60, across) << angle;
        EXPECT_EQ(b.Sample(20, 35) > 60, !across) << angle;
    }
}

TEST(Light, DegenerateSpotsLightNothingButBrightnessFollows) {
    // Neither spot has a width below its height, so both pass the checks and the call succeeds.
    // The high intensity would show at once if any light got through.
    for (const LightSource &l : {Spot(8, 6, 10, 0, 500, 50), Spot(8, 6, 0xFFFFFFFFu, 4, 500, 50)}) {
        TestBitmap b = Flat(16, 12, kGray8, 100);
        ASSERT_EQ(Relight(b, {l}), RC_SUCCESS);
        EXPECT_EQ(b.Sample(8, 6), 100u);
        // This runs on the result of the first call, which must still be 100 for the halving to
        // give 50.
        ASSERT_EQ(Relight(b, {l}, 50), RC_SUCCESS);
        EXPECT_EQ(b.Sample(8, 6), 50u);
        EXPECT_EQ(b.Sample(0, 0), 50u);
    }
}

// Tables in 64 bits: an ambient level of 70000 % saturates every level
// above 0 (255 x 70000 x 255 wraps 32 bits), a 16-bit brightness of 65537 %
// saturates 65535 (65535 x 65537 wraps).
TEST(Light, CallerValuesThatWouldWrapSaturate) {
    TestBitmap b = Flat(4, 4, kGray8, 255);
    b.SetSample(0, 0, 0, 0);
    b.SetSample(1, 0, 0, 1);
    ASSERT_EQ(Relight(b, {kFarSpot}, 100, 70000), RC_SUCCESS);
    // Level 1 becomes 1 x 70000 / 100 = 700, clamped to 255.
    EXPECT_EQ(b.Sample(1, 0), 255u);
    EXPECT_EQ(b.Sample(2, 2), 255u);
    TestBitmap c = Flat(4, 4, kGray16, 65535);
    c.SetSample(2, 2, 0, 1);
    ASSERT_EQ(Relight(c, {kFarSpot}, 65537), RC_SUCCESS);
    EXPECT_EQ(c.Sample(3, 3), 65535u);
    // 1 x 65537 / 100 = 655.37, truncated to 655. This unclamped value shows that the factor
    // itself is right, which the saturated pixel cannot.
    EXPECT_EQ(c.Sample(2, 2), 655u);
}

TEST(Light, FourthSampleAndPixelsOutsideTheRegionStay) {
    TestBitmap b = TestBitmap::Card(20, 14, kBgr32);
    fxtest::SetRegionEllipse(b.get(), 3, 2, 17, 12);
    const TestBitmap before = b.Clone();
    // A spot and a uniform light are combined with brightness, level and ambient colour all away
    // from their neutral values, so each stage has a chance to touch a sample it should leave.
    ASSERT_EQ(Relight(b, {Spot(10, 7, 12, 8, 200, 30, 0x4080FF), Uniform(30, 60, 0xFF0000, 10, 7)}, 140, 50, 0x808080), RC_SUCCESS);
    bool changed = false;
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // Tested before the region is looked at, so the fourth sample must stay inside it too.
            EXPECT_EQ(b.Sample(x, y, 3), before.Sample(x, y, 3));
            for (int32_t s = 0; s < 3; ++s) {
                if (!fxtest::InRegion(b.get(), x, y)) {
                    EXPECT_EQ(b.Sample(x, y, s), before.Sample(x, y, s));
                } else {
                    changed |= b.Sample(x, y, s) != before.Sample(x, y, s);
                }
            }
        }
    // Without this the test would also pass if the call did nothing at all.
    EXPECT_TRUE(changed);
}

} // namespace
