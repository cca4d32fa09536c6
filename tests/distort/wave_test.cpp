// Wave: checks in order, the wave tables and the triangle, the identities
// (mirrored angle, zero strengths, separable waves at angle 0), huge
// amplitudes, the fill colour, regions and depths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "distort/turnedwave.h"
#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

namespace tw = fx::turnedwave;

auto Wave(uint32_t amplitude, uint32_t wavelength, int32_t angle, uint32_t yPercent, uint32_t xPercent,
          uint32_t flags = EDGE_REPEAT, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_WaveBitmap(b, amplitude, wavelength, angle, yPercent, xPercent, fill, flags); };
}

TEST(Wave, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Wave(9, 0, 99999, 101, 0, 0x20), fx::checks::kN2_S_G_T);
    distorttest::ExpectCodes({
        {"amplitude 1 before the angle", Wave(1, 10, 99999, 0, 0, 0x23), RC_SUCCESS},
        {"wavelength 0 before the angle", Wave(9, 0, 99999, 0, 0, 0x23), RC_SUCCESS},
        {"yPercent 101", Wave(9, 10, 0, 101, 0), RC_BAD_PARAMETER},
        {"xPercent 101", Wave(9, 10, 0, 0, 101), RC_BAD_PARAMETER},
        {"angle 18001", Wave(9, 10, 18001, 50, 50), RC_BAD_PARAMETER},
        {"angle -18001", Wave(9, 10, -18001, 50, 50), RC_BAD_PARAMETER},
        {"angle -18000", Wave(9, 10, -18000, 50, 50), RC_SUCCESS},
        {"shape 0x400", Wave(9, 10, 0, 50, 50, 0x400), RC_BAD_PARAMETER},
        {"edge mode 3", Wave(9, 10, 0, 50, 50, 0x03), RC_BAD_PARAMETER},
        {"flags 0x20", Wave(9, 10, 0, 50, 50, 0x20), RC_BAD_PARAMETER},
        {"flags 0x1000 ignored", Wave(9, 10, 0, 50, 50, 0x1000), RC_SUCCESS},
        {"wavelength 101 as a percentage", Wave(9, 101, 0, 50, 50), RC_BAD_PARAMETER},
        {"wavelength 150 as a count", Wave(9, 150, 0, 50, 50, WAVE_LENGTH_IS_COUNT), RC_SUCCESS},
        {"empty region", Wave(9, 10, 0, 50, 50), RC_SUCCESS, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(Wave(1, 50, 0, 100, 100)(b.get()), RC_SUCCESS);
    EXPECT_EQ(Wave(40, 0, 0, 100, 100)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(Wave(2, 50, 0, 100, 100)(b.get()), RC_SUCCESS);
    EXPECT_NE(b.StoredBytes(), before);
}

TEST(WaveTables, TurnedRectangleAndPeriods) {
    const tw::TurnedRect flat = tw::Turn(40, 30, 20, 10, 0.0);
    EXPECT_EQ(flat.wTurned, 41);
    EXPECT_EQ(flat.hTurned, 31);
    EXPECT_EQ(flat.s1, 20.0);
    EXPECT_EQ(flat.wr, 21);
    EXPECT_EQ(flat.hr, 11);
    const tw::TurnedRect quarter = tw::Turn(40, 30, 20, 10, 9000 * 3.1415926535 / 18000);
    EXPECT_EQ(quarter.wTurned, 31);
    EXPECT_EQ(quarter.hTurned, 41);
    EXPECT_EQ(tw::Periods(true, 7, 41), 7.0);
    EXPECT_EQ(tw::Periods(false, 25, 41), 40 / (40 * 25 / 100.0));
    // (span - 1) * wavelength would wrap in 32 bits: the product is taken in 64.
    EXPECT_NEAR(tw::Periods(false, 100, 50000000), 1.0, 1e-12);
}

TEST(WaveTables, ShapesAndTheContinuedLastEntry) {
    const int64_t n = 40;
    const double amp = 4.0, periods = 2.0;
    const int64_t wr = 21;
    std::vector<double> sine(n + 1), cosine(n + 1), square(n + 1), across(n + 1);
    tw::FillWave(sine.data(), n, tw::Shape::Sine, tw::Axis::Along, amp, periods, wr, nullptr);
    tw::FillWave(cosine.data(), n, tw::Shape::Cosine, tw::Axis::Along, amp, periods, wr, nullptr);
    tw::FillWave(square.data(), n, tw::Shape::Square, tw::Axis::Along, amp, periods, wr, nullptr);
    tw::FillWave(across.data(), n, tw::Shape::Square, tw::Axis::Across, amp, periods, wr, nullptr);
    for (int64_t i = 0; i <= n; ++i) {
        EXPECT_EQ(sine[i], amp * std::sin(6.283185307 * i * periods / (wr - 1))) << i; // the last one too
        EXPECT_EQ(cosine[i], amp * std::cos(6.283185307 * i * periods / (wr - 1))) << i;
        const bool upper = std::sin(6.283185307 * i * periods / wr) >= 0;
        EXPECT_EQ(square[i], upper ? amp : -amp) << i;
        EXPECT_EQ(across[i], upper ? -amp : amp) << i;
    }
    EXPECT_EQ(square[0], amp);
}

TEST(WaveTables, TriangleRunsStraightBetweenItsKeyPoints) {
    // Two periods over 40 entries: turning points every 5 entries, a straight
    // line between them, never beyond the amplitude; the last entry keeps the sine.
    const int64_t n = 40, wr = 21;
    const double amp = 3.0, periods = 1.0;
    std::vector<double> t(n + 1), sine(n + 1);
    std::vector<tw::KeyPoint> keys(static_cast<size_t>(tw::KeyPointCapacity(n)));
    tw::FillWave(sine.data(), n, tw::Shape::Sine, tw::Axis::Along, amp, periods, wr, nullptr);
    tw::FillWave(t.data(), n, tw::Shape::Triangle, tw::Axis::Along, amp, periods, wr, keys.data());
    EXPECT_EQ(t[n], sine[n]);
    int bends = 0;
    for (int64_t i = 0; i < n; ++i) {
        EXPECT_LE(std::fabs(t[i]), amp + 1e-9) << i;
        if (i >= 1 && i + 1 < n) bends += std::fabs(t[i + 1] - 2 * t[i] + t[i - 1]) > 1e-9;
    }
    EXPECT_NE(t, sine);
    EXPECT_GT(bends, 2);
    EXPECT_LT(bends, 16); // straight runs between a few key points, not a curve
    // A table without turning point or crossing keeps the sine.
    std::vector<double> flat(5, 0.0);
    tw::ReshapeTriangle(flat.data(), 4, tw::Axis::Along, amp, periods, wr, keys.data());
    EXPECT_EQ(flat, std::vector<double>(5, 0.0));
}

TEST(Wave, MirroredAngleAndZeroStrengths) {
    TestBitmap a = TestBitmap::Card(31, 23, {"", 24, 1});
    TestBitmap b = a.Clone();
    ASSERT_EQ(Wave(12, 30, -9000, 80, 60)(a.get()), RC_SUCCESS);
    ASSERT_EQ(Wave(12, 30, 9000, 80, 60)(b.get()), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());

    // Both strengths 0: every pixel keeps its value but the last column, which takes its left neighbour's.
    for (int32_t angle : {0, 4500, 13000}) {
        TestBitmap c = TestBitmap::Card(17, 13, {"", 24, 1});
        const TestBitmap before = c.Clone();
        ASSERT_EQ(Wave(20, 10, angle, 0, 0)(c.get()), RC_SUCCESS);
        for (int32_t y = 0; y < 13; ++y)
            for (int32_t x = 0; x < 17; ++x)
                for (int32_t s = 0; s < 3; ++s)
                    ASSERT_EQ(c.Sample(x, y, s), before.Sample(x == 16 ? 15 : x, y, s)) << angle << ": " << x << "," << y;
    }
}

TEST(Wave, AtAngleZeroEachWaveMovesOneWay) {
    // At angle 0 the wave along the direction only moves pixels vertically by
    // their column, the wave across it horizontally by their row: on a picture
    // constant along its columns the first changes nothing, on one constant
    // along its rows the second.
    auto byColumn = [](int32_t x, int32_t, int32_t s) { return static_cast<uint32_t>((x * 29 + s * 50) % 251); };
    auto byRow = [](int32_t, int32_t y, int32_t s) { return static_cast<uint32_t>((y * 31 + s * 50) % 251); };
    for (uint32_t shape : {WAVE_SINE, WAVE_SQUARE, WAVE_TRIANGLE}) {
        TestBitmap a = distorttest::Ramp(29, 21, {"", 24, 1}, byColumn), b = a.Clone();
        const TestBitmap before = a.Clone();
        ASSERT_EQ(Wave(10, 3, 0, 100, 100, EDGE_REPEAT | WAVE_LENGTH_IS_COUNT | shape)(a.get()), RC_SUCCESS);
        ASSERT_EQ(Wave(10, 3, 0, 100, 0, EDGE_REPEAT | WAVE_LENGTH_IS_COUNT | shape)(b.get()), RC_SUCCESS);
        EXPECT_EQ(a.StoredBytes(), b.StoredBytes()) << shape;
        EXPECT_NE(a.StoredBytes(), before.StoredBytes()) << shape;

        TestBitmap c = distorttest::Ramp(29, 21, {"", 24, 1}, byRow), d = c.Clone();
        ASSERT_EQ(Wave(10, 3, 0, 100, 100, EDGE_REPEAT | WAVE_LENGTH_IS_COUNT | shape)(c.get()), RC_SUCCESS);
        ASSERT_EQ(Wave(10, 3, 0, 0, 100, EDGE_REPEAT | WAVE_LENGTH_IS_COUNT | shape)(d.get()), RC_SUCCESS);
        EXPECT_EQ(c.StoredBytes(), d.StoredBytes()) << shape;
    }
}

TEST(Wave, HugeAmplitudeFillsFromThePlatformColour) {
    // The window would be 6e9 rows: it shows the bitmap's rows instead, and
    // sources far outside get the fill colour exactly as PlatColorToSamples gives it.
    for (const fxtest::Depth &depth : fxtest::kEffectDepths) {
        TestBitmap b = TestBitmap::Card(13, 9, depth);
        fxtest::MemoryCheck memory;
        ASSERT_EQ(Wave(0xFFFFFFFFu, 50, 3000, 100, 100, EDGE_FILL_COLOR, 0x00336699)(b.get()), RC_SUCCESS) << depth.name;
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        uint16_t fill[3] = {};
        ASSERT_EQ(PlatColorToSamples(fill, 0x00336699, b.SampleBits(), b.PixelStep() == 1 ? 1 : 3), RC_SUCCESS);
        auto sampleOf = [&](int s) -> uint32_t {
            return b.SampleBits() == 16 ? fill[s] : reinterpret_cast<const uint8_t *>(fill)[s];
        };
        int filled = 0;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 13; ++x) {
                bool all = true;
                for (int32_t s = 0; s < (b.PixelStep() == 1 ? 1 : 3); ++s) all = all && b.Sample(x, y, s) == sampleOf(s);
                filled += all;
            }
        EXPECT_GT(filled, 13 * 9 / 2) << depth.name;
    }
}

TEST(Wave, RegionFourthSampleAndDepths) {
    for (uint32_t flags : {EDGE_FILL_COLOR | WAVE_SINE, EDGE_NO_CHANGE | WAVE_TRIANGLE, EDGE_REPEAT | WAVE_SQUARE})
        distorttest::ExpectRegionAndFourthSampleKept(Wave(8, 30, 2000, 100, 70, flags, 0x00FF00), 24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t amplitude : {6u, 60u}) // a window, then the bitmap's rows
            distorttest::ExpectDepthsAgree(Wave(amplitude, 40, 7000, 100, 100, EDGE_FILL_COLOR, 0x808080), 19, 13,
                                           narrow, deep, order);
}

} // namespace
