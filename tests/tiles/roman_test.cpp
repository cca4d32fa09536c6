// Roman mosaic: checks by type, the idle types, stones of the picture's
// colour in grout, the grid's placement, colours from under each stone's
// own corner with a region, the disc without rings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24;
using tiletest::Image;

namespace {

constexpr uint32_t kGrout = 0x102030; // blue 0x10, green 0x20, red 0x30

int Roman(TestBitmap &b, uint32_t sw, uint32_t sh, uint32_t gap, uint32_t flags, uint32_t shA = 0, uint32_t shB = 0) {
    return Fx_RomanMosaicBitmap(b.get(), sw, sh, gap, shA, shB, kGrout, flags);
}

void FillFlat(TestBitmap &b, uint32_t blue, uint32_t green, uint32_t red) {
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            b.SetSample(x, y, 0, blue);
            b.SetSample(x, y, 1, green);
            b.SetSample(x, y, 2, red);
        }
}

TEST(RomanMosaic, ChecksByTypeAndChangeNothing) {
    EXPECT_EQ(Fx_RomanMosaicBitmap(nullptr, 4, 4, 2, 0, 0, 0, 0), RC_NULL_ARGUMENT);
    struct Case {
        const char *what;
        int32_t width, height, bits, order;
        uint32_t structSize;
        uint32_t sw, sh, gap, shA, shB, flags;
        int expected;
    };
    // 60 x 40: hw 30, hh 20, R = trunc(sqrt(900 + 400) + 1) / 2 = 18.
    const Case cases[] = {
        {"size before grey 32", 60, 40, 32, 2, 100, 4, 4, 2, 0, 0, 0, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 60, 40, 32, 2, 168, 0, 4, 2, 0, 0, 0x99, RC_GRAY32_NOT_SUPPORTED},
        {"flags 0x23", 60, 40, 24, 1, 168, 4, 4, 2, 0, 0, 0x23, RC_BAD_PARAMETER},
        {"flags 0x22", 60, 40, 24, 1, 168, 4, 4, 2, 0, 0, 0x22, RC_SUCCESS},
        {"type 0: width 1", 60, 40, 24, 1, 168, 1, 4, 2, 0, 0, 0, RC_BAD_PARAMETER},
        {"type 0: width hw", 60, 40, 24, 1, 168, 30, 4, 2, 0, 0, 0, RC_SUCCESS},
        {"type 0: width hw + 1", 60, 40, 24, 1, 168, 31, 4, 2, 0, 0, 0, RC_BAD_PARAMETER},
        {"type 0: height hh + 1", 60, 40, 24, 1, 168, 4, 21, 2, 0, 0, 0, RC_BAD_PARAMETER},
        {"type 1: width R", 60, 40, 24, 1, 168, 18, 0, 2, 0, 0, 1, RC_SUCCESS},
        {"type 1: width R + 1", 60, 40, 24, 1, 168, 19, 0, 2, 0, 0, 1, RC_BAD_PARAMETER},
        {"type 2: height checked", 60, 40, 24, 1, 168, 4, 1, 2, 0, 0, 2, RC_BAD_PARAMETER},
        {"type 2: width R + 1", 60, 40, 24, 1, 168, 19, 4, 2, 0, 0, 2, RC_BAD_PARAMETER},
        {"gap 0", 60, 40, 24, 1, 168, 4, 4, 0, 0, 0, 0, RC_BAD_PARAMETER},
        {"gap 16", 60, 40, 24, 1, 168, 4, 4, 16, 0, 0, 3, RC_BAD_PARAMETER},
        {"gap 15", 60, 40, 24, 1, 168, 4, 4, 15, 0, 0, 0, RC_SUCCESS},
        {"shadow direction 8", 60, 40, 24, 1, 168, 4, 4, 2, 8, 0, 0x10, RC_BAD_PARAMETER},
        {"shadow threshold 256", 60, 40, 24, 1, 168, 4, 4, 2, 0, 256, 0x21, RC_BAD_PARAMETER},
        {"no shadow: its arguments unread", 60, 40, 24, 1, 168, 4, 4, 2, 99, 999, 0, RC_SUCCESS},
        // W 40: W / 2 - 15 = 5 and a stone of 5 with a gap of 5 would step by 0.
        {"step of 0", 40, 40, 24, 1, 168, 5, 4, 5, 0, 0, 0, RC_BAD_PARAMETER},
        {"step of 0, type 2", 40, 40, 24, 1, 168, 5, 4, 5, 0, 0, 2, RC_BAD_PARAMETER},
        {"step of 0 for rings only: fine", 40, 40, 24, 1, 168, 5, 4, 5, 0, 0, 1, RC_SUCCESS},
        {"step of 1", 40, 40, 24, 1, 168, 6, 4, 5, 0, 0, 0, RC_SUCCESS},
    };
    for (const Case &c : cases) {
        TestBitmap b(c.width, c.height, Depth{"", c.bits, c.order});
        b.FillNoise(3);
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 3, 0), RC_SUCCESS);
        const auto before = b.StoredBytes();
        b->structSize = c.structSize;
        EXPECT_EQ(Fx_RomanMosaicBitmap(b.get(), c.sw, c.sh, c.gap, c.shA, c.shB, kGrout, c.flags), c.expected) << c.what;
        b->structSize = 168;
        EXPECT_EQ(b->viewOrientation, 3) << c.what;
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
}

TEST(RomanMosaic, TypesThreeToFifteenDrawNothing) {
    for (uint32_t flags : {0x03u, 0x0Fu, 0x13u, 0x1Fu}) {
        TestBitmap b(30, 20, kBgr24);
        b.FillNoise(4);
        const auto before = b.StoredBytes();
        EXPECT_EQ(Roman(b, 999, 999, 3, flags, 1, 1), RC_SUCCESS) << flags;
        EXPECT_EQ(b.StoredBytes(), before) << flags;
    }
}

TEST(RomanMosaic, FlatPictureGivesStonesOfItsColourInGrout) {
    for (uint32_t type : {0u, 1u, 2u})
        for (const Depth &depth : {kBgr24, Depth{"gray8", 8, PLAT_ORDER_GRAY}, Depth{"bgr48", 48, PLAT_ORDER_BGR}}) {
            TestBitmap b(64, 48, depth);
            const uint32_t scale = b.SampleBits() == 16 ? 257 : 1;
            if (b.PixelStep() == 1) {
                for (int32_t y = 0; y < 48; ++y)
                    for (int32_t x = 0; x < 64; ++x) b.SetSample(x, y, 0, 200 * scale);
            } else {
                FillFlat(b, 200 * scale, 150 * scale, 100 * scale);
            }
            ASSERT_EQ(Roman(b, 5, 4, 2, type), RC_SUCCESS);
            const Image out(b);
            const uint32_t groutGrey = (2 * 0x30 + 5 * 0x20 + 0x10 + 4) >> 3;
            size_t stone = 0, grout = 0;
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 64; ++x) {
                    const uint32_t *p = out.At(x, y);
                    const bool isStone = p[0] == 200 * scale && (out.step == 1 || (p[1] == 150 * scale && p[2] == 100 * scale));
                    const bool isGrout = out.step == 1 ? p[0] == groutGrey * scale
                                                       : p[0] == 0x10 * scale && p[1] == 0x20 * scale && p[2] == 0x30 * scale;
                    ASSERT_TRUE(isStone || isGrout) << "type " << type << " " << depth.name << " at " << x << "," << y;
                    stone += isStone;
                    grout += isGrout;
                }
            EXPECT_GT(stone, grout) << "type " << type << " " << depth.name;
            EXPECT_GT(grout, 0u);
        }
}

TEST(RomanMosaic, TwoHundredPixelsOfStonesOfTenStartTwoPixelsIn) {
    // Stones of 10 and a gap of 4: E = 14, 14 columns, a rest of 4 (not
    // more than the columns), so the grid starts 4 / 2 = 2 pixels in; the
    // corners wander 1 or 2 pixels inwards from there.
    TestBitmap b(200, 60, kBgr24);
    FillFlat(b, 250, 250, 250);
    ASSERT_EQ(Roman(b, 10, 6, 4, 0), RC_SUCCESS);
    const Image out(b);
    const auto stoneAt = [&](int32_t x, int32_t y) { return out.At(x, y)[0] == 250; };
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x <= 2; ++x) ASSERT_FALSE(stoneAt(x, y)) << x << "," << y;
    bool fourth = false;
    for (int32_t y = 0; y < 60; ++y) fourth |= stoneAt(4, y);
    EXPECT_TRUE(fourth);
    // The last stone ends at 2 + 14 x 14 = 198, less its wander.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 198; x < 200; ++x) ASSERT_FALSE(stoneAt(x, y)) << x << "," << y;
}

TEST(RomanMosaic, EachStoneTakesThePixelUnderItsOwnCornerWithARegion) {
    // Blue and green hold a pixel's column and row.
    TestBitmap b(90, 70, kBgr24);
    for (int32_t y = 0; y < 70; ++y)
        for (int32_t x = 0; x < 90; ++x) {
            b.SetSample(x, y, 0, static_cast<uint32_t>(x));
            b.SetSample(x, y, 1, static_cast<uint32_t>(y));
            b.SetSample(x, y, 2, 200);
        }
    fxtest::SetRegionRect(b.get(), 13, 9, 83, 64);
    ASSERT_EQ(Roman(b, 4, 4, 2, 0), RC_SUCCESS);
    const Image out(b);
    int stones = 0;
    for (int32_t y = 9; y < 64; ++y)
        for (int32_t x = 13; x < 83; ++x) {
            const uint32_t *p = out.At(x, y);
            if (p[2] != 200) continue; // grout
            ++stones;
            // The stone's colour comes from a corner of the stone itself
            // (a step of 6 either way), not from 13, 9 pixels up and left.
            ASSERT_LE(std::abs(static_cast<int32_t>(p[0]) - x), 6) << x << "," << y;
            ASSERT_LE(std::abs(static_cast<int32_t>(p[1]) - y), 6) << x << "," << y;
        }
    EXPECT_GT(stones, 1000);
    // Outside the region nothing changes.
    EXPECT_EQ(out.At(5, 5)[0], 5u);
    EXPECT_EQ(out.At(85, 66)[1], 66u);
}

TEST(RomanMosaic, DiscWithoutRingsIsTheFieldAlone) {
    // 16 x 16: half the shorter side (8) is less than a ring's pitch
    // 5 + 2 x 2, so no ring fits and no disc is pasted.
    TestBitmap disc(16, 16, kBgr24), field(16, 16, kBgr24);
    disc.FillNoise(6);
    field.FillNoise(6);
    PlatSrand(3);
    ASSERT_EQ(Roman(disc, 5, 4, 2, 2), RC_SUCCESS);
    PlatSrand(3);
    ASSERT_EQ(Roman(field, 5, 4, 2, 0), RC_SUCCESS);
    EXPECT_EQ(disc.Samples(), field.Samples());
}

TEST(RomanMosaic, DiscIsRound) {
    // 161 x 101, stones of 4, gap 3: rings fitted to the shorter side (101):
    // g 3, pitch 10, 5 rings, the last reaching s = 47 + 4 + 3 = 54 from
    // the centre (80, 50); the disc is the circle of radius 57 around it.
    TestBitmap b(161, 101, kBgr24);
    FillFlat(b, 250, 250, 250);
    ASSERT_EQ(Roman(b, 4, 4, 3, 2), RC_SUCCESS);
    const Image out(b);
    const auto grout = [&](int32_t x, int32_t y) { return out.At(x, y)[0] == 0x10; };
    int band = 0, cornerStones = 0;
    for (int32_t y = 0; y < 101; ++y)
        for (int32_t x = 0; x < 161; ++x) {
            const double d = std::hypot(x - 80.0, y - 50.0);
            // The band of grout around the outer ring, all the way round.
            if (d > 54.9 && d < 56.1) {
                ++band;
                ASSERT_TRUE(grout(x, y)) << x << "," << y;
            }
            // Inside the square around the disc but outside its circle the
            // field's stones show: the disc is no square.
            if (d > 59 && std::abs(x - 80) < 55 && std::abs(y - 50) < 55) cornerStones += !grout(x, y);
        }
    EXPECT_GT(band, 300);
    EXPECT_GT(cornerStones, 100);
}

} // namespace
