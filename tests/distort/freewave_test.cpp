// Free-hand wave: checks in order, the curve's last value, the sawtooth at
// angle 0, a constant curve with a wavelength whose 32-bit product wraps,
// huge curve values, regions and depths.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

auto FreeWave(std::vector<int32_t> curve, uint32_t amplitude, uint32_t wavelength, int32_t angle,
              uint32_t flags = EDGE_REPEAT, uint32_t fill = 0, int64_t length = -1) {
    return [=](BitmapRecord *b) {
        const uint32_t n = length < 0 ? static_cast<uint32_t>(curve.size()) : static_cast<uint32_t>(length);
        return Fx_FreeHandWaveBitmap(b, curve.empty() ? nullptr : curve.data(), n, amplitude, wavelength, angle, fill, flags);
    };
}

TEST(FreeWave, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(FreeWave({}, 0, 0, 99999, 0x23), fx::checks::kN2_S_G_T);
    const std::vector<int32_t> sine = {0, 1000, 0, -1000, 0};
    distorttest::ExpectCodes({
        {"curve of one value", FreeWave({1000}, 100, 10, 0), RC_BAD_PARAMETER},
        {"wavelength 0", FreeWave(sine, 100, 0, 0), RC_BAD_PARAMETER},
        {"null curve", FreeWave({}, 100, 10, 0, EDGE_REPEAT, 0, 5), RC_BAD_PARAMETER},
        {"angle 36001", FreeWave(sine, 100, 10, 36001), RC_BAD_PARAMETER},
        {"angle -36000", FreeWave(sine, 100, 10, -36000), RC_SUCCESS},
        {"amplitude 0", FreeWave(sine, 0, 10, 0), RC_BAD_PARAMETER},
        {"edge mode 3", FreeWave(sine, 100, 10, 0, 0x03), RC_BAD_PARAMETER},
        {"flags 0x20", FreeWave(sine, 100, 10, 0, 0x20), RC_BAD_PARAMETER},
        {"flags before the zero curve", FreeWave({0, 0}, 100, 10, 0, 0x20), RC_BAD_PARAMETER},
        {"empty region", FreeWave(sine, 100, 10, 0), RC_SUCCESS, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(FreeWave({0, 0, 0}, 100, 10, 0)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    // Only the last value is non-zero: the period still ramps toward it.
    EXPECT_EQ(FreeWave({0, 0, 1000}, 300, 50, 0)(b.get()), RC_SUCCESS);
    EXPECT_NE(b.StoredBytes(), before);
}

// A picture whose value depends on the column only: a row's horizontal
// shift shows in its change, whatever rows the blend mixes.
TestBitmap Columns(int32_t w, int32_t h) {
    return distorttest::Ramp(w, h, {"", 16, PLAT_ORDER_GRAY},
                             [](int32_t x, int32_t, int32_t) { return static_cast<uint32_t>(1000 + 900 * x); });
}

double ShiftOf(const TestBitmap &b, const TestBitmap &before, int32_t x, int32_t y) {
    return (double(before.Sample(x, y)) - double(b.Sample(x, y))) / 900.0;
}

TEST(FreeWave, SawtoothAtAngleZeroShiftsRowsByTheirPosition) {
    // Three periods down 61 rows: row y moves right by 4 * frac(3 y / 61)
    // pixels, rising within each period and dropping back at its end.
    const int32_t w = 30, h = 61;
    TestBitmap b = Columns(w, h);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(FreeWave({0, 1000}, 400, 3, 0, EDGE_REPEAT | WAVE_LENGTH_IS_COUNT)(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < h; ++y) {
        const double phase = 3.0 * y / 61 - std::floor(3.0 * y / 61);
        for (int32_t x = 6; x < w - 1; ++x) EXPECT_NEAR(ShiftOf(b, before, x, y), 4 * phase, 0.25) << x << "," << y;
    }
}

TEST(FreeWave, ConstantCurveWithAWavelengthWhoseProductWraps) {
    // (W' - 1) * wavelength = 256 * 2^24 = 2^32: taken in 64 bits, and a
    // constant curve shifts every pixel by its amount, 2 pixels.
    TestBitmap b = Columns(12, 256);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(FreeWave({1000, 1000}, 200, 1u << 24, 0)(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 2; x < 11; ++x) ASSERT_NEAR(ShiftOf(b, before, x, y), 2.0, 0.02) << x << "," << y;
}

TEST(FreeWave, HugeCurveValuesStaySafe) {
    // {1, 1000000} at amplitude 100 shifts by up to 1000 pixels: the window is
    // sized by the last value too. Values near INT_MAX shift beyond the int range.
    const std::vector<std::vector<int32_t>> curves = {{1, 1000000}, {INT_MAX, -INT_MAX, INT_MIN}};
    for (const auto &curve : curves)
        for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_REPEAT, EDGE_NO_CHANGE}) {
            TestBitmap b = TestBitmap::Card(13, 11, {"", 24, 1});
            fxtest::MemoryCheck memory;
            ASSERT_EQ(FreeWave(curve, 100, 50, 3000, edge, 0xFF)(b.get()), RC_SUCCESS);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
        }
}

TEST(FreeWave, RegionFourthSampleAndDepths) {
    const std::vector<int32_t> curve = {0, 800, -300, -1000, 0};
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_NO_CHANGE, EDGE_REPEAT})
        distorttest::ExpectRegionAndFourthSampleKept(FreeWave(curve, 300, 40, 2500, edge, 0x00FF00), 24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t amplitude : {200u, 3000u}) // a window, then the bitmap's rows
            distorttest::ExpectDepthsAgree(FreeWave(curve, amplitude, 3, 7000, EDGE_FILL_COLOR | WAVE_LENGTH_IS_COUNT, 0x808080),
                                           19, 13, narrow, deep, order);
}

} // namespace
