// Radial wave: checks in order, the centre pixel, a wavelength whose 32-bit
// product would wrap, regions and depths.
#include <gtest/gtest.h>

#include <cstdlib>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

auto RadWave(uint32_t amplitude, uint32_t wavelength, int32_t phase, int32_t x, int32_t y, uint32_t flags = EDGE_REPEAT,
             uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_RadWaveBitmap(b, amplitude, wavelength, phase, POINT{x, y}, fill, flags); };
}

TEST(RadWave, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(RadWave(101, 0, 99999, 50, 50, 0x23), fx::checks::kN2_S_G_T);
    distorttest::ExpectCodes({
        {"amplitude 101", RadWave(101, 10, 0, 4, 3), RC_BAD_PARAMETER},
        {"wavelength 0 even with amplitude 0", RadWave(0, 0, 0, 4, 3), RC_BAD_PARAMETER},
        {"amplitude 1 before the phase", RadWave(1, 10, 99999, 50, 50, 0x23), RC_SUCCESS},
        {"amplitude 0", RadWave(0, 10, 0, 4, 3), RC_SUCCESS},
        {"phase 36001", RadWave(50, 10, 36001, 4, 3), RC_BAD_PARAMETER},
        {"phase 36000", RadWave(50, 10, 36000, 4, 3), RC_SUCCESS},
        {"phase before the centre", RadWave(50, 10, -36001, 50, 50), RC_BAD_PARAMETER},
        {"centre one pixel above and left", RadWave(50, 10, 0, -1, -1), RC_SUCCESS},
        {"centre at the far corner", RadWave(50, 10, 0, 9, 7), RC_SUCCESS},
        {"centre two pixels left", RadWave(50, 10, 0, -2, 3), RC_BAD_PARAMETER},
        {"centre one pixel beyond the far edge", RadWave(50, 10, 0, 10, 3), RC_BAD_PARAMETER},
        {"flags 0x20", RadWave(50, 10, 0, 4, 3, 0x20), RC_BAD_PARAMETER},
        {"edge mode 3", RadWave(50, 10, 0, 4, 3, 0x03), RC_BAD_PARAMETER},
        {"flags 0x100 ignored", RadWave(50, 10, 0, 4, 3, 0x100 | WAVE_LENGTH_IS_COUNT), RC_SUCCESS},
        {"empty region", RadWave(50, 10, 0, 0, 0), RC_SUCCESS, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
        {"centre outside a region", RadWave(50, 10, 0, 4, 3), RC_BAD_PARAMETER, Subject{24, 1, 168, 0, false, {6, 5, 9, 7}}},
    });
    for (auto [w, h, amplitude] : {std::tuple{9, 7, 1u}, std::tuple{12, 1, 100u}}) { // no-op amplitude; one row
        TestBitmap b = TestBitmap::Card(w, h, {"", 24, 1});
        const auto before = b.StoredBytes();
        EXPECT_EQ(RadWave(amplitude, 10, 0, 4, 0)(b.get()), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before) << h;
    }
}

TEST(RadWave, CentrePixelKeepsItsValueAndRingsMove) {
    // The centre is sampled at its own position whatever the turn, with the
    // whole bitmap held (amplitude 100) and with a window of rows (10).
    for (uint32_t amplitude : {100u, 10u})
        for (const fxtest::Depth &depth : fxtest::kEffectDepths) {
            TestBitmap b = TestBitmap::Card(100, 100, depth);
            b.FillNoise(3);
            const TestBitmap before = b.Clone();
            ASSERT_EQ(RadWave(amplitude, 20, 9000, 50, 50, EDGE_FILL_COLOR)(b.get()), RC_SUCCESS);
            for (int32_t s = 0; s < b.PixelStep(); ++s)
                EXPECT_EQ(b.Sample(50, 50, s), before.Sample(50, 50, s)) << depth.name << " " << amplitude;
            EXPECT_NE(b.StoredBytes(), before.StoredBytes());
        }
}

TEST(RadWave, WavelengthWhoseProductWrapsIn32Bits) {
    // (reachR - 1) * wavelength = 256 * 2^24 = 2^32: in 64 bits the waves are
    // millions of pixels long, so the turn is tiny and the picture nearly stays.
    TestBitmap b = distorttest::Ramp(181, 181, {"", 24, 1}, [](int32_t x, int32_t y, int32_t s) {
        return static_cast<uint32_t>((x + y + 60 * s) % 256);
    });
    const TestBitmap before = b.Clone();
    ASSERT_EQ(RadWave(2, 1u << 24, 0, 0, 0)(b.get()), RC_SUCCESS);
    const auto a = b.Samples(), was = before.Samples();
    int64_t worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max<int64_t>(worst, std::llabs(int64_t{a[i]} - was[i]));
    EXPECT_LE(worst, 3); // at most a hundredth of a neighbour, except at the ramp's wrap
}

TEST(RadWave, RegionFourthSampleAndDepths) {
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_NO_CHANGE, EDGE_REPEAT})
        distorttest::ExpectRegionAndFourthSampleKept(RadWave(40, 30, 4500, 12, 9, edge, 0x00FF00), 24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t amplitude : {4u, 80u}) // a window, then the bitmap's rows
            distorttest::ExpectDepthsAgree(RadWave(amplitude, 3, 9000, 9, 6, EDGE_FILL_COLOR | WAVE_LENGTH_IS_COUNT, 0x808080),
                                           19, 33, narrow, deep, order);
}

} // namespace
