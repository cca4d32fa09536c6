// Add shadow: check order and threshold limits per depth, the kernels on
// shapes whose relief can be reasoned out, edge repeat, regions, the grey
// source and the depths agreeing.
#include <gtest/gtest.h>

#include <functional>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray12, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48, fxtest::kBgr64;

namespace {

// Every sample set from f(x, y, sample).
void Fill(TestBitmap &b, const std::function<uint32_t(int32_t, int32_t, int32_t)> &f) {
    // A row's samples lie interleaved, so sample s of pixel x goes to x * step + s: with three
    // samples a pixel, the green of column 2 is entry 7. The third argument of f follows the
    // storage order: 0 blue, 1 green, 2 red, 3 the fourth sample. A grey picture only asks for 0.
    const int32_t step = b.PixelStep();
    for (int32_t y = 0; y < b.height(); ++y) {
        std::vector<uint32_t> row(static_cast<size_t>(b.width() * step));
        for (int32_t x = 0; x < b.width(); ++x)
            for (int32_t s = 0; s < step; ++s) row[static_cast<size_t>(x * step + s)] = f(x, y, s);
        b.SetRow(y, row);
    }
}

// Where two things are wrong in one case, the expected code tells which check runs first. The
// struct size is checked before the storage kind, and both the grey 32 check and the storage check
// come before the arguments.
TEST(AddShadow, ChecksInOrderAndThresholdLimitsPerDepth) {
    // The other arguments are valid, so only the null bitmap can cause this code. The call stands
    // outside the table because the table's cases each work on a bitmap.
    EXPECT_EQ(Fx_AddShadowBitmap(nullptr, 0, 0, 0), RC_NULL_ARGUMENT);
    struct Case {
        const char *what;
        Depth depth;
        // In this table 168 is the size that passes and 0x200 the flag that gives
        // RC_STORAGE_NOT_SUPPORTED. A case about an argument has to keep 168 and 0, or it would
        // stop at an earlier check.
        uint32_t structSize, extraFlags;
        uint32_t direction, threshold, graySource;
        int expected;
    };
    const Depth grey32{"grey32", 32, PLAT_ORDER_GRAY};
    // The largest threshold is the largest value of one sample and does not depend on the bits of
    // the whole pixel: 255 at 24 and 32 bits, 4095 at grey 12, 65535 at grey 16, 48 and 64 bits.
    // So 256 fails at 24 bits and passes at 48.
    const Case cases[] = {
        {"size before storage kind", kBgr24, 100, 0x200, 0, 0, 0, RC_WRONG_STRUCT_SIZE},
        {"grey 32 before the arguments", grey32, 168, 0, 9, 0, 0, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", kBgr24, 168, 0x200, 9, 0, 0, RC_STORAGE_NOT_SUPPORTED},
        {"24 bits: 255", kBgr24, 168, 0, 0, 255, 0, RC_SUCCESS},
        {"24 bits: 256", kBgr24, 168, 0, 0, 256, 0, RC_BAD_PARAMETER},
        {"32 bits: 256", kBgr32, 168, 0, 0, 256, 1, RC_BAD_PARAMETER},
        {"grey 8: 256", kGray8, 168, 0, 0, 256, 0, RC_BAD_PARAMETER},
        {"grey 12: 4095", kGray12, 168, 0, 0, 4095, 0, RC_SUCCESS},
        {"grey 12: 4096", kGray12, 168, 0, 0, 4096, 0, RC_BAD_PARAMETER},
        {"grey 16: 65535", kGray16, 168, 0, 0, 65535, 1, RC_SUCCESS},
        {"grey 16: 65536", kGray16, 168, 0, 0, 65536, 0, RC_BAD_PARAMETER},
        {"48 bits: 256", kBgr48, 168, 0, 0, 256, 0, RC_SUCCESS},
        {"48 bits: 65536", kBgr48, 168, 0, 0, 65536, 0, RC_BAD_PARAMETER},
        {"64 bits: 65535", kBgr64, 168, 0, 7, 65535, 1, RC_SUCCESS},
        {"direction 8", kBgr24, 168, 0, 8, 0, 0, RC_BAD_PARAMETER},
        {"grey source 2", kBgr24, 168, 0, 0, 0, 2, RC_BAD_PARAMETER},
    };
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_AddShadowBitmap(b, c.direction, c.threshold, c.graySource); };
        const std::string what = std::string(c.what) + " (the view is left as it is)";
        EXPECT_EQ(fxtest::CallDamaged({9, 7, c.depth, 5, c.structSize, c.extraFlags, 6}, call, what).code, c.expected)
            << c.what;
    }
}

// The effect adds to a pixel the weighted difference between the neighbours on one side and those
// on the opposite side. Direction 2 takes the side above minus the side below, direction 6 the
// reverse. Results are held at 0 and 255, which is why the expected values are all extremes.
TEST(AddShadow, WhiteSquareOnBlackLitFromAboveAndBelow) {
    // Square rows and columns 4 .. 7 of a 12 x 12 grey image.
    const auto square = [](int32_t x, int32_t y, int32_t) -> uint32_t {
        return x >= 4 && x <= 7 && y >= 4 && y <= 7 ? 255 : 0;
    };
    // On a grey bitmap the grey of a pixel is its only sample, so both sources have to give the
    // same picture.
    for (uint32_t graySource : {0u, 1u}) {
        TestBitmap down(12, 12, kGray8), up(12, 12, kGray8);
        Fill(down, square);
        Fill(up, square);
        ASSERT_EQ(Fx_AddShadowBitmap(down.get(), 2, 0, graySource), RC_SUCCESS);
        ASSERT_EQ(Fx_AddShadowBitmap(up.get(), 6, 0, graySource), RC_SUCCESS);
        // With direction 2, row 4 sees black above and white below, a large negative difference
        // that ends at 0. Row 7 sees white above and black below and is held at 255; row 8, black
        // itself, is raised by the white row 7. Direction 6 mirrors this: row 3 is raised by row
        // 4, and row 7 falls to 0.
        for (int32_t x = 4; x <= 7; ++x) {
            EXPECT_EQ(down.Sample(x, 8), 255u) << "direction 2: the row below turns white, x " << x;
            EXPECT_EQ(down.Sample(x, 4), 0u) << "direction 2: the top row turns black, x " << x;
            EXPECT_EQ(down.Sample(x, 7), 255u) << "direction 2: the bottom row stays, x " << x;
            EXPECT_EQ(up.Sample(x, 7), 0u) << "direction 6: the bottom row turns black, x " << x;
            EXPECT_EQ(up.Sample(x, 3), 255u) << "direction 6: the row above turns white, x " << x;
            EXPECT_EQ(up.Sample(x, 4), 255u) << "direction 6: the top row stays, x " << x;
        }
        EXPECT_EQ(down.Sample(0, 0), 0u);
        EXPECT_EQ(down.Sample(5, 10), 0u) << "two rows below: no neighbour in the square";
    }
}

// Samples 120 .. 135: no difference can reach a clamp (|d| <= 4 x 15).
// With sameChannels blue, green and red are equal (a grey picture in
// colour).
uint32_t QuietValue(int32_t x, int32_t y, int32_t s, uint32_t seed) {
    // Unsigned products wrap by definition, so the same x, y, s and seed give the same value at
    // each call. Tests rely on that when they ask for an original sample again after the effect
    // has run.
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u) ^
                       (static_cast<uint32_t>(s) * 83492791u) ^ seed;
    // The product is taken before the shift, so the top four of its 32 bits remain: 0 .. 15,
    // giving 120 .. 135. With a change of at most 60 either way, results stay within 60 .. 195.
    return 120 + (h * 2654435761u >> 28);
}

// With sameChannels, samples 0 to 2 all hash as channel 0, while the fourth keeps its own index. A
// scale of 257 carries an 8-bit value to 16 bits exactly: 255 becomes 65535 and 135 becomes 34695.
void FillQuietNoise(TestBitmap &b, uint32_t seed, uint32_t scale = 1, bool sameChannels = false) {
    Fill(b, [=](int32_t x, int32_t y, int32_t s) { return QuietValue(x, y, sameChannels && s < 3 ? 0 : s, seed) * scale; });
}

// Directions k and k + 4 use the same difference d with opposite signs, so the two results add up
// to twice the original: 130 with d = 17 gives 147 and 113, together 260. That only holds while
// nothing clamps and no sample is held back, hence the quiet noise and threshold 0.
TEST(AddShadow, OppositeDirectionsAreNegativesAndFlatImagesStayFlat) {
    for (const Depth &depth : fxtest::kEffectDepths)
        for (uint32_t graySource : {0u, 1u})
            for (uint32_t k = 0; k < 4; ++k) {
                TestBitmap a(11, 9, depth), b(11, 9, depth);
                const uint32_t scale = a.SampleBits() == 16 ? 257 : 1;
                // Both bitmaps are filled from the same seed, so the samples read from a before
                // the calls stand for b as well.
                FillQuietNoise(a, 7, scale);
                FillQuietNoise(b, 7, scale);
                const auto original = a.Samples();
                ASSERT_EQ(Fx_AddShadowBitmap(a.get(), k, 0, graySource), RC_SUCCESS);
                ASSERT_EQ(Fx_AddShadowBitmap(b.get(), k + 4, 0, graySource), RC_SUCCESS);
                const auto sa = a.Samples(), sb = b.Samples();
                // The sum would also hold if neither call did anything, so at least one sample has
                // to move.
                bool changed = false;
                for (size_t i = 0; i < sa.size(); ++i) {
                    ASSERT_EQ(sa[i] + sb[i], 2 * original[i]) << depth.name << " direction " << k << " sample " << i;
                    changed |= sa[i] != original[i];
                }
                EXPECT_TRUE(changed) << depth.name << " direction " << k;

                TestBitmap flat(11, 9, depth);
                // The channels have different levels, 90, 110, 130 and 150, but each is constant
                // over the picture. A difference taken between channels instead of between pixels
                // would show here.
                Fill(flat, [scale](int32_t, int32_t, int32_t s) { return (90 + 20 * s) * scale; });
                const auto flatBefore = flat.Samples();
                // Adding 4 * graySource makes the flat picture meet all eight directions over the
                // loops: 0 .. 3 with source 0 and 4 .. 7 with source 1.
                ASSERT_EQ(Fx_AddShadowBitmap(flat.get(), k + 4 * graySource, 0, graySource), RC_SUCCESS);
                EXPECT_EQ(flat.Samples(), flatBefore) << depth.name << ": a flat image has no relief";
            }
}

// A sample below the threshold keeps its value. The noise ends at 135, so 136 holds back every
// sample, while 120, the lowest value the noise can take, lets the relief through again.
TEST(AddShadow, ThresholdAboveEverySampleChangesNothing) {
    for (const Depth &depth : fxtest::kEffectDepths)
        for (uint32_t graySource : {0u, 1u}) {
            TestBitmap b(10, 8, depth);
            const uint32_t scale = b.SampleBits() == 16 ? 257 : 1;
            FillQuietNoise(b, 3, scale);
            const auto before = b.Samples();
            // The threshold is given in the bitmap's own sample range, so it needs the same scale
            // as the noise: at 16 bits 136 * 257 = 34952, just above the brightest sample, 34695.
            ASSERT_EQ(Fx_AddShadowBitmap(b.get(), 1, 136 * scale, graySource), RC_SUCCESS);
            EXPECT_EQ(b.Samples(), before) << depth.name;
            // At the lowest sample everything may change again.
            ASSERT_EQ(Fx_AddShadowBitmap(b.get(), 1, 120 * scale, graySource), RC_SUCCESS);
            EXPECT_NE(b.Samples(), before) << depth.name;
        }
}

// Two equal pictures go through direction 0 with threshold 50. Source 0 compares each channel with
// the threshold on its own; source 1 lets the first sample decide for the whole pixel.
TEST(AddShadow, ThresholdKeepsDarkSamplesPerChannelOrByTheFirstSample) {
    // A bright vertical edge: columns 0 .. 3 low, 4 .. 7 high, on a 24-bit
    // image whose blue is always dark and green always bright.
    const auto edge = [](int32_t x, int32_t, int32_t s) -> uint32_t {
        if (s == 0) return 10;
        if (s == 1) return 200;
        return x < 4 ? 60 : 160;
    };
    TestBitmap perChannel(8, 5, kBgr24), grey(8, 5, kBgr24);
    Fill(perChannel, edge);
    Fill(grey, edge);
    ASSERT_EQ(Fx_AddShadowBitmap(perChannel.get(), 0, 50, 0), RC_SUCCESS);
    // Column 3: its red (60) sees the bright column to its right and grows
    // by 2 x 100 + 100; blue (10) is below the threshold; green is flat.
    EXPECT_EQ(perChannel.Sample(3, 2, 2), 255u);
    EXPECT_EQ(perChannel.Sample(3, 2, 0), 10u);
    EXPECT_EQ(perChannel.Sample(3, 2, 1), 200u);
    // Red is 160 here, with 160 to the right and 60 to the left: 160 + 2 x 100 + 100 = 460, held
    // at 255.
    EXPECT_EQ(perChannel.Sample(4, 2, 2), 255u) << "so does column 4's, whose left neighbour is dark";
    // Columns 1 and 3 both hold a red of 60, so the difference is 0 although column 2 itself is
    // above the threshold.
    EXPECT_EQ(perChannel.Sample(2, 2, 2), 60u) << "column 2 sees no edge";
    // With the grey source the first sample (blue, 10) decides: below 50,
    // no pixel changes.
    const auto before = grey.Samples();
    ASSERT_EQ(Fx_AddShadowBitmap(grey.get(), 0, 50, 1), RC_SUCCESS);
    EXPECT_EQ(grey.Samples(), before);
}

// A neighbour beyond the border is replaced by the nearest pixel of the picture, which makes the
// two sides of the difference cancel when there is only one column or row in that direction.
TEST(AddShadow, OneColumnAndOneRowRepeatTheirEdges) {
    // One column: x - 1 and x + 1 are the pixel itself, so direction 0 finds
    // no difference; one row: the rows above and below are the row itself.
    for (const Depth &depth : fxtest::kEffectDepths) {
        TestBitmap column(1, 9, depth), row(9, 1, depth);
        column.FillNoise(4);
        row.FillNoise(4);
        const auto columnBefore = column.Samples(), rowBefore = row.Samples();
        ASSERT_EQ(Fx_AddShadowBitmap(column.get(), 0, 0, 0), RC_SUCCESS);
        ASSERT_EQ(Fx_AddShadowBitmap(row.get(), 2, 0, 0), RC_SUCCESS);
        EXPECT_EQ(column.Samples(), columnBefore) << depth.name;
        EXPECT_EQ(row.Samples(), rowBefore) << depth.name;
        // The other kernels do change them, from the repeated pixels alone.
        TestBitmap single(1, 1, depth);
        single.FillNoise(2);
        const auto singleBefore = single.Samples();
        // All neighbours of a 1 x 1 picture are the pixel itself, so both sides cancel in each
        // direction. The calls follow one another on the same bitmap, each taking the previous
        // result as its input.
        for (uint32_t k = 0; k < 8; ++k) ASSERT_EQ(Fx_AddShadowBitmap(single.get(), k, 0, 0), RC_SUCCESS);
        EXPECT_EQ(single.Samples(), singleBefore) << depth.name << ": one pixel is flat";
    }
}

// The region limits the pixels written, not the pixels read. A pixel at its border still takes
// outside neighbours from the original picture, so inside the region the result equals that of the
// run without one.
TEST(AddShadow, RegionChangesOnlyItsPixelsWhichSeeTheirOutsideNeighbours) {
    for (const Depth &depth : fxtest::kEffectDepths)
        for (uint32_t graySource : {0u, 1u}) {
            TestBitmap whole(16, 12, depth), part(16, 12, depth);
            whole.FillNoise(9);
            part.FillNoise(9);
            const auto before = part.Samples();
            fxtest::SetRegionEllipse(part.get(), 3, 2, 13, 11);
            ASSERT_EQ(Fx_AddShadowBitmap(whole.get(), 3, 0, graySource), RC_SUCCESS);
            ASSERT_EQ(Fx_AddShadowBitmap(part.get(), 3, 0, graySource), RC_SUCCESS);
            const int32_t step = part.PixelStep();
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    for (int32_t s = 0; s < step; ++s) {
                        // Samples() is indexed as packed rows: pixel (2, 1) with three samples a
                        // pixel and s = 1 is entry (16 + 2) * 3 + 1 = 55.
                        const size_t i = static_cast<size_t>((y * 16 + x) * step + s);
                        const uint32_t expected = fxtest::InRegion(part.get(), x, y) ? whole.Samples()[i] : before[i];
                        ASSERT_EQ(part.Samples()[i], expected) << depth.name << " at " << x << "," << y;
                    }
        }
}

TEST(AddShadow, GreySourceOfGreyPixelsEqualsTheChannelsAndShadesTheFourthSample) {
    // Blue = green = red: the grey image is the picture itself.
    for (const Depth &depth : {kBgr24, kBgr32, kBgr48}) {
        TestBitmap channels(12, 10, depth), grey(12, 10, depth);
        const uint32_t scale = channels.SampleBits() == 16 ? 257 : 1;
        // Passing channel 0 for samples 0 to 2 makes them equal. The 150 needs no scale, because
        // the one depth here with a fourth sample, 32 bits, has 8-bit samples.
        const auto fill = [scale](int32_t x, int32_t y, int32_t s) -> uint32_t {
            return s == 3 ? 150 : QuietValue(x, y, 0, 5) * scale;
        };
        Fill(channels, fill);
        Fill(grey, fill);
        ASSERT_EQ(Fx_AddShadowBitmap(channels.get(), 5, 0, 0), RC_SUCCESS);
        ASSERT_EQ(Fx_AddShadowBitmap(grey.get(), 5, 0, 1), RC_SUCCESS);
        if (depth.bitsPerPixel != 32) {
            EXPECT_EQ(grey.Samples(), channels.Samples()) << depth.name;
            continue;
        }
        // The fourth sample: mode 0 shades it by its own (flat) channel, so
        // it stays; mode 1 adds the grey difference to it too.
        bool fourthMoved = false;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                EXPECT_EQ(channels.Sample(x, y, 3), 150u);
                for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(grey.Sample(x, y, s), channels.Sample(x, y, s));
                // The change can be negative, hence the signed casts. It lies within -60 .. 60, so
                // 150 + d stays within 90 .. 210 and cannot clamp.
                const int32_t d = static_cast<int32_t>(grey.Sample(x, y, 0)) - static_cast<int32_t>(fill(x, y, 0));
                EXPECT_EQ(static_cast<int32_t>(grey.Sample(x, y, 3)), 150 + d) << x << "," << y;
                fourthMoved |= d != 0;
            }
        EXPECT_TRUE(fourthMoved);
        // Mode 0 on a varying fourth sample shades it like any channel.
        TestBitmap alpha(12, 10, kBgr32);
        // Only the fourth sample varies. At column 5 it is 150 between 140 and 160, so the
        // difference of 20 counts twice for the row itself and once for its neighbour row: 210.
        // Blue stays at 50 because with source 0 a channel sees only itself.
        Fill(alpha, [](int32_t x, int32_t, int32_t s) -> uint32_t { return s == 3 ? 100 + 10 * x : 50; });
        ASSERT_EQ(Fx_AddShadowBitmap(alpha.get(), 0, 0, 0), RC_SUCCESS);
        EXPECT_EQ(alpha.Sample(5, 4, 3), 150u + 2 * 20 + 20) << "2 C(x+1) + P(x+1) - 2 C(x-1) - P(x-1)";
        EXPECT_EQ(alpha.Sample(5, 4, 0), 50u);
    }
}

// Multiplying the picture by 257 multiplies each difference and result by 257 while nothing
// clamps. The threshold of 125 falls inside the noise's range and is scaled too, to 32125, so both
// depths hold back the same samples.
TEST(AddShadow, SixteenBitSamplesAreEightBitTimes257WhereNothingClamps) {
    for (uint32_t graySource : {0u, 1u})
        for (uint32_t k = 0; k < 8; ++k) {
            for (const auto &[narrow, wide] : {std::pair{kBgr24, kBgr48}, std::pair{kGray8, kGray16}}) {
                // The grey of a colour pixel truncates differently at the two
                // depths unless its channels agree.
                TestBitmap b8(10, 9, narrow), b16(10, 9, wide);
                FillQuietNoise(b8, 11, 1, graySource == 1);
                FillQuietNoise(b16, 11, 257, graySource == 1);
                ASSERT_EQ(Fx_AddShadowBitmap(b8.get(), k, 125, graySource), RC_SUCCESS);
                ASSERT_EQ(Fx_AddShadowBitmap(b16.get(), k, 125 * 257, graySource), RC_SUCCESS);
                const auto s8 = b8.Samples(), s16 = b16.Samples();
                for (size_t i = 0; i < s8.size(); ++i)
                    ASSERT_EQ(s16[i], s8[i] * 257) << narrow.name << " direction " << k << " sample " << i;
            }
        }
}

TEST(AddShadow, ProgressReachesTheEndAndACallbackStopsIt) {
    TestBitmap b(10, 20, kBgr24);
    b.FillNoise(1);
    {
        // The inner scope ends this recorder before the stopping one below is set up.
        fxtest::ProgressRecorder recorder;
        ASSERT_EQ(Fx_AddShadowBitmap(b.get(), 1, 0, 1), RC_SUCCESS);
        ASSERT_FALSE(recorder.percents().empty());
        EXPECT_EQ(recorder.percents().back(), 100);
    }
    fxtest::ProgressRecorder stop(3, -42);
    // Set up just before the call that is stopped, so that a block left behind on the early way
    // out is counted. The effect also has to hand back the callback's own code, -42.
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Fx_AddShadowBitmap(b.get(), 1, 0, 0), -42);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

} // namespace

// Pictures wider than the runs the grey source is worked in, full-range
// samples (so differences clamp), blue = green = red: the grey source must
// give what the channels give, on every direction and threshold, across
// run boundaries and from a region's odd first column.
TEST(AddShadow, GreySourceOfGreyPixelsEqualsTheChannelsOnWideRows) {
    struct Case {
        int32_t width;
        bool region;
        uint32_t threshold; // 8-bit scale
    };
    const Case cases[] = {{150, false, 0}, {131, true, 0}, {200, false, 128}, {129, true, 90}};
    for (const Case &c : cases)
        for (const Depth &depth : {kBgr24, kBgr48, kGray8, kGray16})
            for (uint32_t direction = 0; direction < 8; ++direction) {
                TestBitmap channels(c.width, 7, depth), grey(c.width, 7, depth);
                const uint32_t scale = channels.SampleBits() == 16 ? 257 : 1;
                // The sample index is ignored, which makes the channels equal. The remainder is
                // taken before the scale, so samples span 0 .. 255 or 0 .. 65535, and big steps
                // between neighbours push results into the clamps.
                const auto fill = [scale](int32_t x, int32_t y, int32_t) -> uint32_t {
                    const uint32_t h = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
                    return (h >> 7) % 256 * scale;
                };
                Fill(channels, fill);
                Fill(grey, fill);
                if (c.region) {
                    fxtest::SetRegionEllipse(channels.get(), 3, 0, c.width - 2, 7);
                    fxtest::SetRegionEllipse(grey.get(), 3, 0, c.width - 2, 7);
                }
                const auto before = grey.Samples();
                ASSERT_EQ(Fx_AddShadowBitmap(channels.get(), direction, c.threshold * scale, 0), RC_SUCCESS);
                ASSERT_EQ(Fx_AddShadowBitmap(grey.get(), direction, c.threshold * scale, 1), RC_SUCCESS);
                EXPECT_EQ(grey.Samples(), channels.Samples())
                    << depth.name << " width " << c.width << " direction " << direction;
                // Two calls that both left their pictures alone would compare equal as well; this
                // rules that out.
                EXPECT_NE(grey.Samples(), before) << depth.name;
            }
}

// With workers the rows go in bands: heights that are no multiple of a
// band, a region starting inside one, both sources, one row: the pixels
// and the progress of one thread.
TEST(AddShadow, WorkersShadeLikeOneThread) {
    struct Case {
        int32_t width, height;
        bool region;
    };
    const Case cases[] = {{40, 61, false}, {33, 90, true}, {50, 1, false}, {17, 9, true}};
    for (const Case &c : cases)
        for (const Depth &depth : {kBgr24, kGray16})
            for (uint32_t graySource : {0u, 1u}) {
                const auto run = [&](int32_t workers, std::vector<int32_t> *percents) {
                    fxtest::WorkerThreads pool(workers);
                    // The effect works in place, so each run needs a bitmap of its own, built from
                    // the same picture.
                    TestBitmap b = TestBitmap::Card(c.width, c.height, depth);
                    if (c.region) fxtest::SetRegionEllipse(b.get(), 2, 3, c.width - 1, c.height - 1);
                    fxtest::ProgressRecorder recorder;
                    // EXPECT is needed here: a failing ASSERT returns without a value, which does
                    // not compile in a lambda that returns the bytes.
                    EXPECT_EQ(Fx_AddShadowBitmap(b.get(), 5, 0, graySource), RC_SUCCESS);
                    *percents = recorder.percents();
                    return b.StoredBytes();
                };
                std::vector<int32_t> alone, shared;
                // The run with one worker is the reference. The list shared is filled only when
                // run(4, ...) is called in the next check, so the pixels have to be compared
                // before the percents.
                const std::vector<uint8_t> expected = run(1, &alone);
                EXPECT_EQ(run(4, &shared), expected) << depth.name << " " << c.width << "x" << c.height;
                EXPECT_EQ(shared, alone) << depth.name << " " << c.width << "x" << c.height;
            }
}
