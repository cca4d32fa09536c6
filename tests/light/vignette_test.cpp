// Vignette: checks in order, the weights of each shape and mode worked out
// by hand on flat pictures, symmetry, regions, depths and the mends for
// fractional inner outlines and zero ellipse axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr32, fxtest::Flat;

namespace {

VignetteParams Params(int32_t cx, int32_t cy, int32_t amount, uint32_t softness, uint32_t sx, uint32_t sy,
                      uint32_t color, uint32_t shape) {
    return {sizeof(VignetteParams), cx, cy, amount, softness, sx, sy, color, shape};
}

double Exponent(uint32_t softness) { return (softness == 0 ? 50 : softness * 451 / 101 + 50) / 100.0; }

TEST(Vignette, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        VignetteParams p;
        int expected;
    };
    const VignetteParams ok = Params(5, 4, 50, 50, 3, 3, 0, VIGNETTE_CIRCLE | VIGNETTE_OUTWARD);
    auto with = [&](auto change) { return fxtest::Edited(ok, change); };
    const Case cases[] = {
        {"size first", 32, 2, 100, 0, ok, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0, ok, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind is not tested", 24, 1, 168, 0x200, ok, RC_SUCCESS},
        {"record size", 24, 1, 168, 0, with([](VignetteParams &p) { p.structSize = 40; }), RC_WRONG_STRUCT_SIZE},
        {"shape 20 before the centre", 24, 1, 168, 0, with([](VignetteParams &p) { p.shape = 20, p.centerX = -1; }),
         RC_BAD_PARAMETER},
        {"shape 19", 24, 1, 168, 0, with([](VignetteParams &p) { p.shape = 19; }), RC_SUCCESS},
        {"centre x at W", 24, 1, 168, 0, with([](VignetteParams &p) { p.centerX = 10; }), RC_SUCCESS},
        {"centre x past W", 24, 1, 168, 0, with([](VignetteParams &p) { p.centerX = 11; }), RC_BAD_PARAMETER},
        {"centre x below 0", 24, 1, 168, 0, with([](VignetteParams &p) { p.centerX = -1; }), RC_BAD_PARAMETER},
        {"centre y at H", 24, 1, 168, 0, with([](VignetteParams &p) { p.centerY = 8; }), RC_SUCCESS},
        {"centre y past H", 24, 1, 168, 0, with([](VignetteParams &p) { p.centerY = 9; }), RC_BAD_PARAMETER},
        {"amount -101", 24, 1, 168, 0, with([](VignetteParams &p) { p.amount = -101; }), RC_BAD_PARAMETER},
        {"amount 100", 24, 1, 168, 0, with([](VignetteParams &p) { p.amount = 100; }), RC_SUCCESS},
        {"softness 101", 24, 1, 168, 0, with([](VignetteParams &p) { p.softness = 101; }), RC_BAD_PARAMETER},
    };
    EXPECT_EQ(Fx_VignetteBitmap(nullptr, &ok), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_VignetteBitmap(b, &c.p); };
        const fxtest::Damaged d{10, 8, Depth{"", c.bits, c.order}, 5, c.structSize, c.extraFlags};
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
    TestBitmap b(10, 8, 24);
    EXPECT_EQ(Fx_VignetteBitmap(b.get(), nullptr), RC_BAD_PARAMETER);
}

// The classic vignette: radius 10, amount 50 outward: within 10 the picture,
// past 15 the colour, between them the curve r^p.
TEST(Vignette, OutwardCircleFadesAcrossTheBand) {
    for (uint32_t softness : {0u, 50u, 100u}) {
        TestBitmap b = Flat(41, 41, kGray8, 200);
        const VignetteParams p = Params(20, 20, 50, softness, 10, 0, 0x000000, VIGNETTE_CIRCLE | VIGNETTE_OUTWARD);
        ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS);
        const double e = Exponent(softness);
        for (int32_t x = 20; x < 41; ++x) {
            const int32_t k = x - 20 - 10;
            uint32_t expected = 200;
            if (k > 5) expected = 0;
            else if (k >= 0) expected = static_cast<uint32_t>((1 - std::pow(k / 5.0, e)) * 200);
            EXPECT_EQ(b.Sample(x, 20), expected) << "softness " << softness << " x " << x;
        }
        // The corner is far beyond: full colour.
        EXPECT_EQ(b.Sample(0, 0), 0u);
    }
    EXPECT_EQ(Exponent(0), 0.5);
    EXPECT_EQ(Exponent(100), 4.96);
}

// One row across the centre of a flat grey 100 picture, white faded in, for
// each mode and sign: the centre, the inner outline (r = 0), the outer
// outline (r = 1) and a pixel beyond it.
TEST(Vignette, ModesAndSignsPickTheZoneThatTakesTheColour) {
    struct Case {
        const char *what;
        uint32_t shape;
        int32_t amount;
        int32_t inner, outer; // distances of the outlines
        uint32_t centre, atInner, atOuter, beyond;
    };
    // Size 10, amount +-50: plain mode inner 5, outer 10; outward inner 10, outer 15.
    const Case cases[] = {
        {"plain +: only the band", VIGNETTE_CIRCLE, 50, 5, 10, 100, 100, 255, 100},
        {"plain -: inside and band", VIGNETTE_CIRCLE, -50, 5, 10, 255, 255, 100, 100},
        {"outward +: band and beyond", VIGNETTE_CIRCLE | VIGNETTE_OUTWARD, 50, 10, 15, 100, 100, 255, 255},
        {"outward -: band from the colour", VIGNETTE_CIRCLE | VIGNETTE_OUTWARD, -50, 10, 15, 100, 255, 100, 100},
        {"square plain +", VIGNETTE_SQUARE, 50, 5, 10, 100, 100, 255, 100},
        {"square outward +", VIGNETTE_SQUARE | VIGNETTE_OUTWARD, 50, 10, 15, 100, 100, 255, 255},
        {"rectangle plain -", VIGNETTE_RECTANGLE, -50, 5, 10, 255, 255, 100, 100},
        {"square plain 0 runs on to the clamp", VIGNETTE_SQUARE, 0, 10, 10, 255, 255, 255, 0},
        {"circle plain 0: the inside takes the colour", VIGNETTE_CIRCLE, 0, 10, 10, 255, 255, 255, 100},
    };
    for (const Case &c : cases) {
        TestBitmap b = Flat(61, 3, kGray8, 100);
        const VignetteParams p = Params(30, 1, c.amount, 0, 10, 10, 0xFFFFFF, c.shape);
        ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS) << c.what;
        EXPECT_EQ(b.Sample(30, 1), c.centre) << c.what;
        EXPECT_EQ(b.Sample(30 + c.inner, 1), c.atInner) << c.what;
        EXPECT_EQ(b.Sample(30 - c.outer, 1), c.atOuter) << c.what;
        EXPECT_EQ(b.Sample(30 + 16, 1), c.beyond) << c.what;
    }
}

// The ellipse: e = dx^2/a^2 + dy^2/b^2; amount 0 gives R = e^p everywhere;
// its outer outline counts as beyond; a zero semi-axis counts as 1.
TEST(Vignette, EllipseWeights) {
    {
        TestBitmap b = Flat(41, 21, kGray8, 100);
        const VignetteParams p = Params(20, 10, 0, 0, 10, 5, 0xFFFFFF, VIGNETTE_ELLIPSE);
        ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS);
        for (int32_t x : {20, 25, 30, 35, 40}) {
            const double e = (x - 20) * (x - 20) / 100.0, R = std::pow(e, 0.5);
            const double t = std::clamp((1 - R) * 255 + R * 100, 0.0, 255.0);
            EXPECT_EQ(b.Sample(x, 10), static_cast<uint32_t>(t)) << x;
        }
    }
    {
        // Outward, amount 50: the band is 0.5 <= e < 1; e = 1 itself takes the colour.
        TestBitmap b = Flat(41, 21, kGray8, 100);
        const VignetteParams p = Params(20, 10, 50, 0, 10, 5, 0, VIGNETTE_ELLIPSE | VIGNETTE_OUTWARD);
        ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS);
        EXPECT_EQ(b.Sample(27, 10), 100u); // e = 0.49
        const double r = (0.64 - 0.5) / 0.5;
        EXPECT_EQ(b.Sample(28, 10), static_cast<uint32_t>((1 - std::pow(r, 0.5)) * 100));
        EXPECT_EQ(b.Sample(30, 10), 0u); // e = 1
        EXPECT_EQ(b.Sample(20, 15), 0u); // e = 1 down the short axis
    }
    {
        // Zero semi-axes: no 0 / 0 at the centre's row and column.
        TestBitmap b = Flat(9, 9, kGray8, 100);
        const VignetteParams p = Params(4, 4, -50, 0, 0, 0, 0xFFFFFF, VIGNETTE_ELLIPSE);
        ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS);
        EXPECT_EQ(b.Sample(4, 4), 255u); // e = 0: inside, the colour
        EXPECT_EQ(b.Sample(5, 4), 100u); // e = 1: beyond, unchanged
        EXPECT_EQ(b.Sample(0, 0), 100u);
    }
}

// Size 11, amount 50, plain: inner 5.5, so a pixel 5 away is not inside
// (5 < trunc(5.5) fails) and lies before the band: it counts as r = 0.
TEST(Vignette, FractionalInnerOutlineCountsAsTheBandStart) {
    for (uint32_t shape : {VIGNETTE_SQUARE, VIGNETTE_RECTANGLE}) {
        for (int32_t amount : {50, -50}) {
            TestBitmap b = Flat(31, 31, kGray8, 100);
            const VignetteParams p = Params(15, 15, amount, 30, 11, 11, 0xFFFFFF, shape);
            ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS);
            const uint32_t expected = amount > 0 ? 100u : 255u; // R = 0
            EXPECT_EQ(b.Sample(20, 15), expected) << shape << " " << amount;
            EXPECT_EQ(b.Sample(15, 10), expected) << shape << " " << amount;
        }
    }
}

TEST(Vignette, SquareAndRectangleAreMirrorSymmetric) {
    for (uint32_t shape : {VIGNETTE_SQUARE, VIGNETTE_RECTANGLE, VIGNETTE_SQUARE | VIGNETTE_OUTWARD,
                           VIGNETTE_RECTANGLE | VIGNETTE_OUTWARD}) {
        TestBitmap b = TestBitmap::Card(41, 31, {"bgr24", 24, PLAT_ORDER_BGR});
        // A picture mirrored left-right about column 20.
        for (int32_t y = 0; y < 31; ++y)
            for (int32_t x = 21; x < 41; ++x)
                for (int32_t s = 0; s < 3; ++s) b.SetSample(x, y, s, b.Sample(40 - x, y, s));
        const VignetteParams p = Params(20, 15, 60, 40, 9, 6, 0x3080F0, shape);
        ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS);
        for (int32_t y = 0; y < 31; ++y)
            for (int32_t x = 0; x < 20; ++x)
                for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(x, y, s), b.Sample(40 - x, y, s)) << shape;
    }
}

// 16-bit samples follow the 8-bit result x 257 within a level; the fourth
// sample and the record stay as they were.
TEST(Vignette, DepthsAgreeAndFourthSampleAndRecordAreKept) {
    TestBitmap b8 = Flat(30, 20, kGray8, 180), b16 = Flat(30, 20, kGray16, 180 * 257);
    const VignetteParams p = Params(12, 9, 40, 60, 6, 4, 0x204080, VIGNETTE_RECTANGLE | VIGNETTE_OUTWARD);
    const VignetteParams copy = p;
    ASSERT_EQ(Fx_VignetteBitmap(b8.get(), &p), RC_SUCCESS);
    ASSERT_EQ(Fx_VignetteBitmap(b16.get(), &p), RC_SUCCESS);
    EXPECT_EQ(std::memcmp(&p, &copy, sizeof p), 0);
    bool changed = false;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const double a = b8.Sample(x, y) * 257.0, c = b16.Sample(x, y);
            EXPECT_NEAR(c, a, 257.0) << x << "," << y;
            changed |= b8.Sample(x, y) != 180;
        }
    EXPECT_TRUE(changed);

    TestBitmap b = TestBitmap::Card(20, 12, kBgr32);
    std::vector<uint32_t> fourth;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x) fourth.push_back(b.Sample(x, y, 3));
    const VignetteParams q = Params(10, 6, 80, 10, 3, 3, 0xFFFFFF, VIGNETTE_CIRCLE | VIGNETTE_OUTWARD);
    ASSERT_EQ(Fx_VignetteBitmap(b.get(), &q), RC_SUCCESS);
    size_t i = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(b.Sample(x, y, 3), fourth[i++]);
}

// With an offset region the centre is still a bitmap column and row: the
// centre is checked against the rectangle's size, distances run in the
// bitmap. Only pixels inside the region change; shapes 4 .. 15 change none.
TEST(Vignette, OffsetRegionAndEmptyShapes) {
    TestBitmap b = Flat(40, 30, kGray8, 100);
    fxtest::SetRegionEllipse(b.get(), 14, 8, 34, 28);
    const VignetteParams p = Params(20, 18, 50, 0, 4, 0, 0, VIGNETTE_CIRCLE | VIGNETTE_OUTWARD);
    ASSERT_EQ(Fx_VignetteBitmap(b.get(), &p), RC_SUCCESS); // 20 <= W = 20, 18 <= H = 20
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const double d = std::floor(std::hypot(x - 20, y - 18));
            const bool coloured = d > 6 && fxtest::InRegion(b.get(), x, y);
            if (coloured) {
                EXPECT_EQ(b.Sample(x, y), 0u) << x << "," << y;
            } else if (!fxtest::InRegion(b.get(), x, y) || d <= 4) {
                EXPECT_EQ(b.Sample(x, y), 100u) << x << "," << y;
            }
        }
    const VignetteParams past = Params(21, 18, 50, 0, 4, 0, 0, VIGNETTE_CIRCLE);
    EXPECT_EQ(Fx_VignetteBitmap(b.get(), &past), RC_BAD_PARAMETER);

    TestBitmap c = TestBitmap::Card(12, 9, kBgr32);
    ASSERT_EQ(PlatChangeOrientation(nullptr, c.get(), 168, 6, 0), RC_SUCCESS);
    const auto before = c.StoredBytes();
    for (uint32_t shape : {4u, 9u, 15u}) {
        const VignetteParams q = Params(1, 1, 50, 0, 4, 4, 0, shape);
        EXPECT_EQ(Fx_VignetteBitmap(c.get(), &q), RC_SUCCESS);
    }
    EXPECT_EQ(c.StoredBytes(), before);
    EXPECT_EQ(c->viewOrientation, 6);
}

} // namespace
