// Diffuse glow: argument checks, the threshold ends, the blur's reach, the
// one draw per pixel, repeatable grain, a kept fourth sample and regions.
#include <gtest/gtest.h>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

using fxtest::Lcg;

// The first three rows also carry threshold 2000, which fixes that structSize, depth and storage
// kind are checked before the ranges. The single-fault rows go one step past 1000, and the last
// row runs at the ends themselves to show that they are inclusive.
TEST(DiffuseGlow, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags;
        int32_t threshold;
        uint32_t clear, size, grain;
        int expected;
    };
    const Case cases[] = {
        {"size first", kBgr24, 100, 0x200, 2000, 0, 0, 0, RC_WRONG_STRUCT_SIZE},
        {"grey 32", {"", 32, 2}, 168, 0x200, 2000, 0, 0, 0, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", kBgr24, 168, 0x200, 2000, 0, 0, 0, RC_STORAGE_NOT_SUPPORTED},
        {"threshold 1001", kBgr24, 168, 0, 1001, 0, 0, 0, RC_BAD_PARAMETER},
        {"threshold -1001", kBgr24, 168, 0, -1001, 0, 0, 0, RC_BAD_PARAMETER},
        {"clear amount 1001", kBgr24, 168, 0, 0, 1001, 0, 0, RC_BAD_PARAMETER},
        {"glow size 1001", kBgr24, 168, 0, 0, 0, 1001, 0, RC_BAD_PARAMETER},
        {"grain 1001", kBgr24, 168, 0, 0, 0, 0, 1001, RC_BAD_PARAMETER},
        {"the range ends run", kBgr24, 168, 0, -1000, 1000, 1000, 1000, RC_SUCCESS},
    };
    EXPECT_EQ(Fx_DiffuseGlowBitmap(nullptr, 0, 0, 0, 0, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_DiffuseGlowBitmap(b, c.threshold, c.clear, c.size, c.grain, 0xFFFFFF); };
        EXPECT_EQ(fxtest::CallDamaged({6, 5, c.depth, 3, c.structSize, c.extraFlags}, call, c.what).code, c.expected) << c.what;
    }
}

// Without grain every pixel is blended by the same weight when the mask is flat.
std::vector<uint32_t> Blended(const std::vector<uint32_t> &in, int32_t step, int32_t j, const uint32_t colour[3],
                              bool wide) {
    // Starting from a copy of the input is what keeps the fourth sample, since the loop skips it.
    std::vector<uint32_t> out = in;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto s = static_cast<int32_t>(i % static_cast<size_t>(step));
        if (s == 3) continue;
        const uint32_t c = colour[step == 1 ? 0 : s];
        // Each product is divided on its own, and the order matters: colour 240 over 100 at weight
        // 77 gives 72 + 69 = 141, while one division of the sum would give 142. At 16 bits the
        // largest product is 65535 * 255, which still fits in 32 bits.
        const uint32_t v = c * j / 255 + in[i] * (255 - j) / 255;
        out[i] = wide ? std::min<uint32_t>(v, 65535) : std::min<uint32_t>(v, 255);
    }
    return out;
}

// A flat mask stays flat when blurred, so the glow size of 300 drops out and the whole image can
// be predicted from a single weight. Noise is used as input so that a wrong weight shows on many
// different levels.
TEST(DiffuseGlow, ThresholdEndsGiveFlatMasks) {
    for (const Depth &depth : {kGray8, kGray16, kBgr24, kBgr32, kBgr48}) {
        const bool wide = depth.bitsPerPixel == 16 || depth.bitsPerPixel == 48;
        const uint32_t scale = wide ? 257 : 1;
        TestBitmap probe(1, 1, depth);
        const bool grey = probe.PixelStep() == 1;
        // Colour 0x00BBGGRR = (red 0x20, green 0x80, blue 0xF0), as samples blue, green, red.
        const uint32_t colourArg = 0xF08020;
        // A grey bitmap gets one level from the colour: (2 * 32 + 5 * 128 + 240) / 8 = 118, scaled
        // after the division, so 30326 at 16 bits.
        const uint32_t colour[3] = {grey ? (2 * 0x20 + 5 * 0x80 + 0xF0) / 8 * scale : 0xF0 * scale, 0x80 * scale,
                                    0x20 * scale};
        // Threshold 0: no sources; the weight is 255 - 255 * 700 / 1000 = 77 everywhere.
        TestBitmap b(9, 7, depth);
        b.FillNoise(12);
        const auto before = b.Samples();
        ASSERT_EQ(Fx_DiffuseGlowBitmap(b.get(), 0, 700, 300, 0, colourArg), RC_SUCCESS);
        EXPECT_EQ(b.Samples(), Blended(before, b.PixelStep(), 77, colour, wide)) << depth.name;

        // Threshold 1000: every pixel a source, the whole rectangle the colour.
        TestBitmap all(9, 7, depth);
        all.FillNoise(13);
        const auto allBefore = all.Samples();
        // With every pixel a source the weight is 255, so the input's share is zero and the clear
        // amount of 700 no longer has a say.
        ASSERT_EQ(Fx_DiffuseGlowBitmap(all.get(), 1000, 700, 300, 0, colourArg), RC_SUCCESS);
        EXPECT_EQ(all.Samples(), Blended(allBefore, all.PixelStep(), 255, colour, wide)) << depth.name;
    }
    // Threshold -1000: only white is clear. A white image has no sources, a black one is all source.
    TestBitmap white(8, 6, kBgr24), black(8, 6, kBgr24);
    PlatFillBitmap(white.get(), 0xFFFFFF);
    // The glow colour is black so that any weight above zero would darken the white. Clear amount
    // 1000 makes the weight 255 - 255 = 0.
    ASSERT_EQ(Fx_DiffuseGlowBitmap(white.get(), -1000, 1000, 0, 0, 0x000000), RC_SUCCESS);
    for (uint32_t v : white.Samples()) EXPECT_EQ(v, 255u) << "clear amount 1000 keeps what is far from sources";
    ASSERT_EQ(Fx_DiffuseGlowBitmap(black.get(), -1000, 1000, 0, 0, 0x0000FF), RC_SUCCESS);
    // Colour 0x0000FF is red, the third sample of a blue, green, red pixel, hence the + 2.
    // Starting from black, 255 is reached only at full weight.
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(black.Row(3)[static_cast<size_t>(x) * 3 + 2], 255u);
}

TEST(DiffuseGlow, SmallestBlurReachesTwelvePixels) {
    // A white dot on black; sources are levels >= 128. With clear amount 1000
    // a pixel turns from black only where the blurred mask drops below 255.
    for (const auto &[size, reach] : {std::pair{0u, 12}, std::pair{500u, 37}}) {
        // The dot sits far enough from the edges for the larger reach: the last pixels read are at
        // y = 78 and x = 12, inside 100 x 90, so the border plays no part.
        TestBitmap b(100, 90, kGray8);
        b.SetSample(50, 40, 0, 255);
        ASSERT_EQ(Fx_DiffuseGlowBitmap(b.get(), 500, 1000, size, 0, 0xFFFFFF), RC_SUCCESS);
        // White glow on black makes the smallest weight visible, as 255 * 1 / 255 = 1. The last
        // pixel reached and the first one beyond it are both read, down and to the left, so a
        // radius off by one fails in either direction.
        EXPECT_GT(b.Sample(50, 40 + reach), 0u) << size;
        EXPECT_EQ(b.Sample(50, 40 + reach + 1), 0u) << size;
        EXPECT_GT(b.Sample(50 - reach, 40), 0u) << size;
        EXPECT_EQ(b.Sample(50 - reach - 1, 40), 0u) << size;
    }
}

// Callers can repeat a result by seeding the generator, which holds only while the number of draws
// depends on the rectangle and not on the grain or the pixels. A draw skipped for speed would
// break it.
TEST(DiffuseGlow, OneDrawPerPixelAndRepeatableGrain) {
    TestBitmap b = TestBitmap::Card(14, 10, kBgr32);
    fxtest::SetRegionRect(b.get(), 2, 1, 11, 8); // 9 x 7 pixels
    PlatSrand(77);
    ASSERT_EQ(Fx_DiffuseGlowBitmap(b.get(), 300, 500, 100, 0, 0x00FF00), RC_SUCCESS);
    // A second generator with the same seed is advanced by 63 steps; the next values agree only if
    // the effect drew exactly that often, neither more nor less.
    Lcg lcg{77};
    for (int i = 0; i < 9 * 7; ++i) lcg.Next();
    EXPECT_EQ(PlatRand(), lcg.Next()) << "grain 0 still draws once per pixel of the rectangle";

    TestBitmap first = TestBitmap::Card(14, 10, kBgr32), second = TestBitmap::Card(14, 10, kBgr32);
    PlatSrand(5);
    ASSERT_EQ(Fx_DiffuseGlowBitmap(first.get(), 300, 500, 100, 600, 0x00FF00), RC_SUCCESS);
    PlatSrand(5);
    ASSERT_EQ(Fx_DiffuseGlowBitmap(second.get(), 300, 500, 100, 600, 0x00FF00), RC_SUCCESS);
    EXPECT_EQ(first.StoredBytes(), second.StoredBytes());
    TestBitmap third = TestBitmap::Card(14, 10, kBgr32);
    PlatSrand(6);
    ASSERT_EQ(Fx_DiffuseGlowBitmap(third.get(), 300, 500, 100, 600, 0x00FF00), RC_SUCCESS);
    // A different seed must give a different picture, or the equality above could come from grain
    // that is never applied.
    EXPECT_NE(first.StoredBytes(), third.StoredBytes());
}

TEST(DiffuseGlow, FourthSampleAndRegionKept) {
    TestBitmap b = TestBitmap::Card(24, 18, kBgr32);
    fxtest::SetRegionEllipse(b.get(), 4, 3, 20, 15);
    // The view is changed before the samples are saved, so both snapshots are read in view 6 and
    // can be compared index by index. The loops take width and height from the bitmap for the same
    // reason.
    PlatChangeOrientation(nullptr, b.get(), 168, 6, 0);
    const auto before = b.Samples();
    // Threshold 1000 makes each pixel a source, so colour is applied throughout the ellipse and a
    // missing mask or an overwritten fourth sample could not go unnoticed.
    ASSERT_EQ(Fx_DiffuseGlowBitmap(b.get(), 1000, 300, 200, 300, 0xFF0000), RC_SUCCESS);
    EXPECT_EQ(b->viewOrientation, 6);
    const auto after = b.Samples();
    int changed = 0;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            for (int32_t s = 0; s < 4; ++s) {
                const size_t i = (static_cast<size_t>(y) * b.width() + x) * 4 + s;
                if (s == 3 || !fxtest::InRegion(b.get(), x, y)) EXPECT_EQ(after[i], before[i]) << x << "," << y << "," << s;
                else changed += after[i] != before[i];
            }
    EXPECT_GT(changed, 0);
}

// The source mask's columns blurred on workers, many in flight, over a
// region and a turned view: the pixels and the draws of one thread.
TEST(DiffuseGlow, WorkersGiveThePixelsOfOneThread) {
    struct Case {
        Depth depth;
        int32_t width, height, orientation;
        bool region;
    };
    const Case cases[] = {{kBgr24, 70, 9, 1, false}, {kGray8, 90, 5, 1, true}, {kBgr48, 40, 30, 6, true},
                          {kBgr32, 33, 64, 1, false}, {kGray16, 80, 3, 3, false}};
    for (const Case &c : cases) {
        TestBitmap source = TestBitmap::Card(c.width, c.height, c.depth);
        if (c.region) fxtest::SetRegionEllipse(source.get(), 2, 0, c.width - 3, c.height);
        PlatChangeOrientation(nullptr, source.get(), 168, c.orientation, 0);
        std::vector<uint8_t> alone;
        int32_t drawAfter = 0;
        for (int32_t workers : {1, 2, 7}) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = source.Clone();
            PlatSrand(31);
            ASSERT_EQ(Fx_DiffuseGlowBitmap(b.get(), 400, 700, 500, 300, 0xC0F0FF), RC_SUCCESS);
            if (workers == 1) {
                alone = b.StoredBytes();
                drawAfter = PlatRand();
            } else {
                EXPECT_EQ(b.StoredBytes(), alone) << c.depth.name << " " << c.width << "x" << c.height << " workers " << workers;
                EXPECT_EQ(PlatRand(), drawAfter) << c.depth.name << " workers " << workers;
            }
        }
    }
}

} // namespace
