// Rev: checks in order, where dots land, regions, and the level table on a
// tall 16-bit image.
#include <gtest/gtest.h>

#include "distort/distort_support.h"

using fxtest::TestBitmap;

namespace {

auto Rev(uint32_t spacing, uint32_t height) {
    return [=](BitmapRecord *b) { return Fx_RevEffectBitmap(b, spacing, height); };
}

TEST(Rev, ChecksInOrder) {
    EXPECT_EQ(Fx_RevEffectBitmap(nullptr, 0, 0), RC_NULL_ARGUMENT);
    distorttest::ExpectCodes({
        {"size first", Rev(99, 0), RC_WRONG_STRUCT_SIZE, {24, 1, 100, 0x200}},
        {"grey 32", Rev(99, 0), RC_GRAY32_NOT_SUPPORTED, {32, PLAT_ORDER_GRAY, 168, 0x200}},
        {"height above the bitmap's before the storage kind", Rev(0, 8), RC_BAD_PARAMETER, {24, 1, 168, 0x200}},
        {"spacing above the bitmap's", Rev(8, 0), RC_BAD_PARAMETER},
        {"storage kind", Rev(7, 7), RC_STORAGE_NOT_SUPPORTED, {24, 1, 168, 0x200}},
        {"both at the bitmap height", Rev(7, 7), RC_SUCCESS},
    });
}

TEST(Rev, NoSpacingNoHeightTurnsEveryPixelWhite) {
    for (const fxtest::Depth &d : fxtest::kEffectDepths) {
        TestBitmap b = TestBitmap::Card(11, 9, d);
        ASSERT_EQ(Fx_RevEffectBitmap(b.get(), 0, 0), RC_SUCCESS) << d.name;
        const uint32_t white = b.SampleBits() == 16 ? 0xFFFF : 0xFF;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 11; ++x)
                for (int32_t s = 0; s < std::min(b.PixelStep(), 3); ++s) ASSERT_EQ(b.Sample(x, y, s), white) << d.name;
    }
}

TEST(Rev, DotsRiseWithTheirBrightness) {
    // Columns black, white and 128 on 8-bit grey, a trace every row,
    // height 5: black plots on its own row, white (128 + 255 * 5) / 256 = 5
    // rows up, 128 (128 + 640) / 256 = 3 rows up.
    TestBitmap b(3, 20, 8);
    for (int32_t y = 0; y < 20; ++y) {
        b.SetSample(1, y, 0, 255);
        b.SetSample(2, y, 0, 128);
    }
    ASSERT_EQ(Fx_RevEffectBitmap(b.get(), 0, 5), RC_SUCCESS);
    for (int32_t y = 0; y < 20; ++y) {
        EXPECT_EQ(b.Sample(0, y), 255u) << y;
        EXPECT_EQ(b.Sample(1, y), y < 15 ? 255u : 0u) << y;
        EXPECT_EQ(b.Sample(2, y), y < 17 ? 255u : 0u) << y;
    }
}

TEST(Rev, SpacedTracesScrollThroughTheCanvas) {
    // A white row every third row (spacing 2), height 4 on black: the trace
    // of row y lands on y - 4 (white) and the black rows in between plot
    // nothing of their own.
    TestBitmap b(2, 18, 8);
    for (int32_t y = 0; y < 18; y += 3) b.SetSample(0, y, 0, 255);
    ASSERT_EQ(Fx_RevEffectBitmap(b.get(), 2, 4), RC_SUCCESS);
    for (int32_t y = 0; y < 18; ++y) {
        const bool dot = (y + 4) % 3 == 0 && y + 4 < 18;
        EXPECT_EQ(b.Sample(0, y), dot ? 255u : 0u) << y;
        EXPECT_EQ(b.Sample(1, y), y % 3 == 0 ? 255u : 0u) << y; // black plots on its own traced row
    }
}

TEST(Rev, ARegionGetsOnlyBlackAndWhiteAndRowsAboveItStay) {
    struct Case {
        const char *what;
        RECT region;
        bool ellipse;
        uint32_t spacing, height;
    };
    const Case cases[] = {
        {"ellipse", {3, 2, 22, 17}, true, 1, 6},
        {"a band shorter than the rise", {0, 10, 26, 13}, false, 0, 8},
        {"spaced wider than the band", {4, 5, 20, 7}, false, 9, 3},
    };
    for (const Case &c : cases) {
        TestBitmap b(26, 20, {"", 32, PLAT_ORDER_BGR});
        b.FillNoise(4);
        if (c.ellipse) fxtest::SetRegionEllipse(b.get(), c.region.left, c.region.top, c.region.right, c.region.bottom);
        else fxtest::SetRegionRect(b.get(), c.region.left, c.region.top, c.region.right, c.region.bottom);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(Fx_RevEffectBitmap(b.get(), c.spacing, c.height), RC_SUCCESS) << c.what;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 26; ++x) {
                EXPECT_EQ(b.Sample(x, y, 3), before.Sample(x, y, 3)) << c.what;
                if (!fxtest::InRegion(b.get(), x, y)) {
                    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(b.Sample(x, y, s), before.Sample(x, y, s)) << c.what;
                    continue;
                }
                const uint32_t v = b.Sample(x, y, 0);
                EXPECT_TRUE(v == 0 || v == 255) << c.what << " " << x << "," << y;
                EXPECT_EQ(b.Sample(x, y, 1), v);
                EXPECT_EQ(b.Sample(x, y, 2), v);
            }
    }
}

TEST(Rev, TallSixteenBitLevelsInSixtyFourBits) {
    // White at 16 bits with height 70000 rises (32768 + 65535 * 70000) /
    // 65536 = 69999 rows: only the last row's dot lands, on row 0.
    const int32_t h = 70000;
    TestBitmap b(1, h, {"", 16, PLAT_ORDER_GRAY});
    for (int32_t y = 0; y < h; ++y) b.SetSample(0, y, 0, 0xFFFF);
    ASSERT_EQ(Fx_RevEffectBitmap(b.get(), 0, h), RC_SUCCESS);
    EXPECT_EQ(b.Sample(0, 0), 0xFFFFu);
    int whites = 0;
    for (int32_t y = 1; y < h; ++y) whites += b.Sample(0, y) != 0;
    EXPECT_EQ(whites, 0);
}

} // namespace
