// The functional light models: argument checks, each model's identity, its
// weight at the light and beyond its reach, the spot's turn, regions,
// depths, the fourth sample and progress.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::Flat;

namespace {

using Model = int(FX_API *)(BitmapRecord *, const FunctionalLightParams *);
// Rules shared by the models are tested in a loop over this table. The weights differ from model
// to model and are checked one model at a time.
const Model kModels[] = {&PlatFunctionalLight1, &PlatFunctionalLight2, &PlatFunctionalLight3};

FunctionalLightParams Params(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t angle, uint32_t intensity,
                             uint32_t ambient, uint32_t falloff, uint32_t color) {
    // The values are matched to the fields by position, so their order must follow the struct. The
    // size comes first because the models check it, and the trailing zeros keep the reserved field
    // valid.
    return {sizeof(FunctionalLightParams), x, y, rx, ry, angle, intensity, ambient, falloff, color, 0, 0};
}

TEST(FunctionalLightModels, FieldsOutOfRangeChangeNothing) {
    // A valid set of values. Since a case below changes one field of it, a refusal can be put down
    // to that field.
    const FunctionalLightParams ok = Params(3, 3, 5, 5, 0, 100, 100, 0, 0xFFFFFF);
    const std::vector<std::pair<const char *, std::function<void(FunctionalLightParams &)>>> bad = {
        {"radiusX 0", [](FunctionalLightParams &p) { p.radiusX = 0; }},
        {"radiusY -1", [](FunctionalLightParams &p) { p.radiusY = -1; }},
        {"angle 36001", [](FunctionalLightParams &p) { p.angle = 36001; }},
        {"angle -36001", [](FunctionalLightParams &p) { p.angle = -36001; }},
        {"intensity 1001", [](FunctionalLightParams &p) { p.intensity = 1001; }},
        {"ambient 201", [](FunctionalLightParams &p) { p.ambient = 201; }},
        {"falloff 101", [](FunctionalLightParams &p) { p.falloff = 101; }},
        {"reserved 1", [](FunctionalLightParams &p) { p.reserved = 1; }},
    };
    for (Model model : kModels) {
        TestBitmap b = TestBitmap::Card(8, 6, {"bgr24", 24, PLAT_ORDER_BGR});
        const auto before = b.StoredBytes();
        for (const auto &[what, change] : bad) {
            // A fresh copy for each case keeps one bad value from leaking into the next.
            FunctionalLightParams p = ok;
            change(p);
            EXPECT_EQ(model(b.get(), &p), RC_BAD_PARAMETER) << what;
        }
        FunctionalLightParams wrongSize = ok;
        wrongSize.structSize = 44;
        EXPECT_EQ(model(b.get(), &wrongSize), RC_WRONG_STRUCT_SIZE);
        EXPECT_EQ(model(b.get(), nullptr), RC_NULL_ARGUMENT);
        EXPECT_EQ(model(nullptr, &ok), RC_NULL_ARGUMENT);
        // Compared once after all refusals, and before the accepted call below, which may change
        // pixels.
        EXPECT_EQ(b.StoredBytes(), before);
        // The limits themselves are accepted.
        const FunctionalLightParams edge = Params(-50, 900, 1, 1, -36000, 1000, 200, 100, 0);
        EXPECT_EQ(model(b.get(), &edge), RC_SUCCESS);
    }
}

TEST(FunctionalLightModels, AmbientHundredAndNoIntensityKeepThePicture) {
    for (Model model : kModels)
        for (const Depth &d : fxtest::kEffectDepths) {
            TestBitmap b = TestBitmap::Card(20, 14, d);
            const auto before = b.StoredBytes();
            // The result is s x 100 / 100 + w x 0 / 100 x C = s, whatever the weight is. Turn,
            // falloff and colour are set to values that would show in the stored bytes if they had
            // any effect.
            const FunctionalLightParams p = Params(8, 6, 9, 4, 4500, 0, 100, 30, 0xFF8040);
            ASSERT_EQ(model(b.get(), &p), RC_SUCCESS);
            EXPECT_EQ(b.StoredBytes(), before) << d.name;
        }
}

// With ambient 0 and white at 100 %, a grey pixel shows the weight x 255.
TEST(FunctionalLightModels, WeightIsOneAtTheLightAndZeroBeyondItsReach) {
    // Ambient 0 removes the old level 77 altogether, so a sample shows the light alone. Falloff 0
    // gives the exponent 0.5, the square root used below.
    const FunctionalLightParams p = Params(20, 10, 10, 5, 0, 100, 0, 0, 0xFFFFFF); // p = 0.5
    {
        TestBitmap b = Flat(41, 21, kGray8, 77);
        ASSERT_EQ(PlatFunctionalLight1(b.get(), &p), RC_SUCCESS);
        EXPECT_EQ(b.Sample(20, 10), 255u);
        // The offset is 6 across and 8 down, so d = sqrt(36 + 64) = 10, which equals radiusX, and
        // the weight is exactly 0.
        EXPECT_EQ(b.Sample(26, 18), static_cast<uint32_t>(std::pow(1 - 10.0 / 10, 0.5) * 255)); // d = 10
        EXPECT_EQ(b.Sample(30, 10), 0u);
        // At distance 5 of 10 the weight is sqrt(1 - 0.5) = 0.707, and 0.707 x 255 = 180.3 is cut
        // to 180. The pixel 5 to the left must match it.
        EXPECT_EQ(b.Sample(25, 10), static_cast<uint32_t>(std::sqrt(0.5) * 255));
        EXPECT_EQ(b.Sample(15, 10), b.Sample(25, 10));
    }
    {
        // Directional along +x: full at and behind the light, gone from radiusX on.
        TestBitmap b = Flat(41, 21, kGray8, 77);
        ASSERT_EQ(PlatFunctionalLight2(b.get(), &p), RC_SUCCESS);
        EXPECT_EQ(b.Sample(20, 3), 255u);
        EXPECT_EQ(b.Sample(2, 17), 255u);
        // Only the distance along the light's direction counts. Row 0 lies 10 rows above the
        // light, yet 5 columns of 10 give the same 180 as on the light's own row.
        EXPECT_EQ(b.Sample(25, 0), static_cast<uint32_t>(std::sqrt(0.5) * 255));
        EXPECT_EQ(b.Sample(30, 10), 0u);
        EXPECT_EQ(b.Sample(40, 20), 0u);
    }
    {
        // The spot: semi-axes 10 across and 5 down, then turned a quarter.
        TestBitmap b = Flat(41, 21, kGray8, 77);
        ASSERT_EQ(PlatFunctionalLight3(b.get(), &p), RC_SUCCESS);
        EXPECT_EQ(b.Sample(20, 10), 255u);
        EXPECT_EQ(b.Sample(25, 10), static_cast<uint32_t>(std::sqrt(0.5) * 255));
        // 5 down is the end of the short semi-axis, so the weight is 0 there, while 5 across is
        // only half of the long one.
        EXPECT_EQ(b.Sample(20, 15), 0u);
        EXPECT_EQ(b.Sample(30, 10), 0u);
        TestBitmap c = Flat(41, 41, kGray8, 77);
        FunctionalLightParams q = p;
        q.y = 20;
        // Angles are in hundredths of a degree, so 9000 is a quarter turn. The long axis now runs
        // down: 7 below the light is within 10, but 7 beside it is beyond 5. Either sense of turn
        // gives the same ellipse, so this does not fix the direction.
        q.angle = 9000;
        ASSERT_EQ(PlatFunctionalLight3(c.get(), &q), RC_SUCCESS);
        EXPECT_GT(c.Sample(20, 27), 0u);
        EXPECT_EQ(c.Sample(27, 20), 0u);
    }
}

// s x ambient / 100 + w x intensity / 100 x C, clamped; 16 bits alike with
// C x 257; a fourth sample and pixels outside the region stay.
TEST(FunctionalLightModels, ColourDepthsRegionAndFourthSample) {
    const FunctionalLightParams p = Params(10, 7, 6, 6, 0, 150, 50, 0, 0x0080FF); // red 255, green 128
    TestBitmap b = Flat(21, 15, {"bgr32", 32, PLAT_ORDER_BGR}, 100);
    // The fourth sample gets a value of its own. If the ambient factor were applied to it, 33
    // would drop to 16.
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 21; ++x) b.SetSample(x, y, 3, 33);
    // The right edge is exclusive, so column 10 is the last one inside. The edge runs right beside
    // the light, where column 11 would be brightly lit if the region were ignored.
    fxtest::SetRegionRect(b.get(), 0, 0, 11, 15);
    ASSERT_EQ(PlatFunctionalLight1(b.get(), &p), RC_SUCCESS);
    EXPECT_EQ(b.Sample(10, 7, 0), 50u);                                  // blue: 50 + 0
    // 50 + 192 = 242 stays below the limit, so green shows the sum itself, while red would reach
    // 50 + 382.5 and is clamped.
    EXPECT_EQ(b.Sample(10, 7, 1), static_cast<uint32_t>(50 + 1.5 * 128)); // green
    EXPECT_EQ(b.Sample(10, 7, 2), 255u);                                 // red, clamped
    EXPECT_EQ(b.Sample(10, 7, 3), 33u);
    EXPECT_EQ(b.Sample(11, 7, 0), 100u); // outside the region
    // (0, 0) is sqrt(100 + 49) = 12.2 pixels from the light, and the reach is 6.
    EXPECT_EQ(b.Sample(0, 0, 0), 50u);   // beyond the reach: ambient alone

    TestBitmap c = Flat(21, 15, {"bgr48", 48, PLAT_ORDER_BGR}, 100 * 257);
    ASSERT_EQ(PlatFunctionalLight1(c.get(), &p), RC_SUCCESS);
    // 12850 + 49344 = 62194, which is 242 x 257, the 8-bit result scaled up.
    EXPECT_EQ(c.Sample(10, 7, 1), static_cast<uint32_t>(50 * 257 + 1.5 * 128 * 257));
    EXPECT_EQ(c.Sample(10, 7, 2), 65535u);
}

TEST(FunctionalLightModels, ProgressOverTheRectangleAndCancel) {
    TestBitmap b = TestBitmap::Card(10, 30, {"bgr24", 24, PLAT_ORDER_BGR});
    fxtest::SetRegionRect(b.get(), 0, 5, 10, 25);
    const FunctionalLightParams p = Params(5, 15, 8, 8, 0, 100, 80, 10, 0xFFFFFF);
    {
        fxtest::ProgressRecorder recorder;
        ASSERT_EQ(PlatFunctionalLight2(b.get(), &p), RC_SUCCESS);
        EXPECT_EQ(recorder.percents().front(), 0);
        EXPECT_EQ(recorder.percents().back(), 100);
        // The region covers rows 5 to 24. That makes 20 rows and one more call for the opening 0;
        // the ten rows outside do not count.
        EXPECT_EQ(recorder.calls(), 21);
    }
    fxtest::MemoryCheck memory;
    fxtest::ProgressRecorder recorder(4, -9);
    // The recorder's own code must come back unchanged as the result, and buffers taken before the
    // cancel must be freed.
    EXPECT_EQ(PlatFunctionalLight3(b.get(), &p), -9);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

} // namespace
