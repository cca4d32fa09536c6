// Zig-zag: checks in order, the centre pixel, grey rows-only blending, the
// outside of the shifting ellipse, huge shifts, regions and depths.
#include <gtest/gtest.h>

#include <cmath>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// The arguments are captured by value, so the returned callable can be run later on one bitmap
// after another. The helper takes the flags before the fill; Fx_ZigZagBitmap wants them the other
// way round.
auto ZigZag(uint32_t amplitude, uint32_t damping, uint32_t wavelength, int32_t phase, int32_t x, int32_t y,
            uint32_t flags = EDGE_REPEAT, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_ZigZagBitmap(b, amplitude, damping, wavelength, phase, POINT{x, y}, fill, flags); };
}

TEST(ZigZag, ChecksInOrder) {
    // Wavelength 0 alone already earns RC_BAD_PARAMETER, as the first row below shows, so a bitmap
    // error can come out here only if the bitmap is examined before the arguments.
    distorttest::ExpectBitmapChecksFirst(ZigZag(0, 5000, 0, 99999, 50, 50, 0x23), fx::checks::kN814_S_G_T);
    // Rows with several bad arguments pin the order. Amplitude 0 succeeds although damping, phase,
    // centre and flags are all out of range, so that exit has to stay ahead of their checks but
    // behind the wavelength's. The amplitude limit of 100 holds for rotation only: 101 passes with
    // ZIGZAG_SHIFT.
    distorttest::ExpectCodes({
        {"wavelength 0 before amplitude 0", ZigZag(0, 0, 0, 0, 4, 3), RC_BAD_PARAMETER},
        {"amplitude 0 before the damping", ZigZag(0, 5000, 3, 99999, 50, 50, 0x23), RC_SUCCESS},
        {"damping 1001", ZigZag(20, 1001, 3, 0, 4, 3), RC_BAD_PARAMETER},
        {"phase -36001", ZigZag(20, 0, 3, -36001, 4, 3), RC_BAD_PARAMETER},
        {"phase 36000", ZigZag(20, 0, 3, 36000, 4, 3), RC_SUCCESS},
        {"centre one pixel beyond the far corner", ZigZag(20, 0, 3, 0, 9, 7), RC_SUCCESS},
        {"centre two pixels above", ZigZag(20, 0, 3, 0, 4, -2), RC_BAD_PARAMETER},
        {"edge mode 3", ZigZag(20, 0, 3, 0, 4, 3, 0x03), RC_BAD_PARAMETER},
        {"type 0x20", ZigZag(20, 0, 3, 0, 4, 3, 0x20), RC_BAD_PARAMETER},
        {"flags 0x100 ignored", ZigZag(20, 0, 3, 0, 4, 3, 0x100), RC_SUCCESS},
        {"rotating amplitude 101", ZigZag(101, 0, 3, 0, 4, 3), RC_BAD_PARAMETER},
        {"shifting amplitude 101", ZigZag(101, 0, 3000, 0, 4, 3, ZIGZAG_SHIFT), RC_SUCCESS},
        {"nearest corner at distance 1", ZigZag(20, 0, 3, 0, 1, 0), RC_BAD_PARAMETER},
        {"centre on a corner (distance 0)", ZigZag(20, 0, 3, 0, 0, 0), RC_SUCCESS},
        {"empty region", ZigZag(20, 0, 3, 0, 0, 0), RC_SUCCESS, Subject{24, 1, 168, 0, false, {20, 20, 30, 30}}},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    // The huge-shift test below puts a shift's reach at trunc(amplitude * 0.707) rows. Amplitude 1
    // gives 0, a window of one row, and the call succeeds without touching a byte; amplitude 2
    // gives trunc(1.414) = 1 and has to show a change.
    EXPECT_EQ(ZigZag(1, 0, 3000, 0, 4, 3, ZIGZAG_SHIFT)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(ZigZag(2, 0, 3000, 9000, 4, 3, ZIGZAG_SHIFT)(b.get()), RC_SUCCESS);
    EXPECT_NE(b.StoredBytes(), before);
    // A one-row bitmap has a window of one row: nothing to do, before the corner is looked at.
    TestBitmap row = TestBitmap::Card(9, 1, {"", 24, 1});
    const auto rowBefore = row.StoredBytes();
    EXPECT_EQ(ZigZag(20, 0, 3, 0, 1, 0)(row.get()), RC_SUCCESS);
    EXPECT_EQ(row.StoredBytes(), rowBefore);
}

TEST(ZigZag, CentrePixelStaysWithAnEvenWindow) {
    // 100 x 100 at amplitude 100: the window is limited to the bitmap's 100 rows (even).
    // The centre samples itself, divided by 9990 (16-bit levels grow by a thousandth).
    for (const fxtest::Depth &depth : fxtest::kEffectDepths) {
        TestBitmap b = TestBitmap::Card(100, 100, depth);
        b.FillNoise(5);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(ZigZag(100, 0, 4, 6000, 50, 50, EDGE_FILL_COLOR)(b.get()), RC_SUCCESS);
        // The fourth sample is left out. At 8 bits the growth is lost in the truncation: 200 *
        // 10000 / 9990 = 200. At 16 bits 40000 becomes 40040, and 65535 would become 65600, hence
        // the upper limit.
        for (int32_t s = 0; s < std::min(b.PixelStep(), 3); ++s) {
            const uint64_t was = before.Sample(50, 50, s);
            EXPECT_EQ(b.Sample(50, 50, s), std::min<uint64_t>(was * 10000 / 9990, b.SampleBits() == 16 ? 65535 : 255))
                << depth.name;
        }
        EXPECT_NE(b.StoredBytes(), before.StoredBytes());
    }
}

TEST(ZigZag, GreyRotationBlendsRowsOnly) {
    // One-pixel vertical stripes: blending two rows at one column keeps a
    // stripe's value, so only the two values come out; colour pixels also
    // blend neighbouring columns and give values in between.
    auto stripes = [](int32_t x, int32_t, int32_t) { return x % 2 ? 200u : 40u; };
    TestBitmap grey = distorttest::Ramp(31, 25, {"", 8, PLAT_ORDER_GRAY}, stripes);
    TestBitmap colour = distorttest::Ramp(31, 25, {"", 24, 1}, stripes);
    for (TestBitmap *b : {&grey, &colour}) ASSERT_EQ(ZigZag(60, 200, 3, 3000, 15, 12)((*b).get()), RC_SUCCESS);
    for (uint32_t v : grey.Samples()) ASSERT_TRUE(v == 40 || v == 200) << v;
    // A blend across a column border mixes the stripes, half and half giving 120. Some colour
    // samples still land on a pure stripe, so the mixed ones are counted: more than 50 of 31 * 25
    // * 3 = 2325.
    int between = 0;
    for (uint32_t v : colour.Samples()) between += v != 40 && v != 200;
    EXPECT_GT(between, 50);
}

TEST(ZigZag, ShiftKeepsTheOutsideOfTheEllipse) {
    const int32_t w = 40, h = 24;
    TestBitmap b(w, h, 24);
    b.FillNoise(9);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(ZigZag(16, 0, 4000, 4500, 20, 12, EDGE_FILL_COLOR | ZIGZAG_SHIFT, 0xFF00FF)(b.get()), RC_SUCCESS);
    const auto changed = distorttest::Changed(b, before);
    int inside = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double ex = (x - 20) / (w * 0.5), ey = (y - 12) / (h * 0.5);
            // The distance is in thousandths of the half axes, 20 and 12 pixels, and is truncated.
            // Corner (0, 0) has ex = ey = -1, giving 1414, and must stay; (0, 12) gives exactly
            // 1000 and counts as inside.
            if (std::trunc(1000 * std::sqrt(ex * ex + ey * ey)) > 1000) {
                EXPECT_FALSE(changed[static_cast<size_t>(y * w + x)]) << x << "," << y;
            } else {
                inside += changed[static_cast<size_t>(y * w + x)];
            }
        }
    EXPECT_GT(inside, 200);
}

TEST(ZigZag, HugeShiftWindowShowsTheBitmapsRows) {
    // trunc(0xFFFFFFFF * 0.707): a window of six billion rows, and shifts far beyond the int range.
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_REPEAT, EDGE_NO_CHANGE}) {
        TestBitmap b = TestBitmap::Card(15, 11, {"", 32, 1});
        // The reach is 3036541877 rows each way, so the window's 6073083755 rows do not fit a
        // 32-bit count. The call still has to succeed and give back its blocks.
        fxtest::MemoryCheck memory;
        ASSERT_EQ(ZigZag(0xFFFFFFFFu, 100, 7000, 1000, 7, 5, edge | ZIGZAG_SHIFT)(b.get()), RC_SUCCESS);
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
}

TEST(ZigZag, RegionFourthSampleAndDepths) {
    // The shift flag also picks amplitude and wavelength: 9 and 3000 for a shift, 50 and 3 for a
    // rotation. The region leaves a margin on all four sides of the bitmap, so a write past any of
    // its edges can show.
    for (uint32_t flags : {EDGE_FILL_COLOR | ZIGZAG_ROTATE, EDGE_NO_CHANGE | ZIGZAG_SHIFT, EDGE_REPEAT | ZIGZAG_SHIFT})
        distorttest::ExpectRegionAndFourthSampleKept(ZigZag(flags & ZIGZAG_SHIFT ? 9 : 50, 100, flags & ZIGZAG_SHIFT ? 3000 : 3,
                                                            4500, 12, 9, flags, 0x00FF00),
                                                     24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs) {
        distorttest::ExpectDepthsAgree(ZigZag(40, 300, 2, 9000, 9, 6, EDGE_FILL_COLOR, 0x808080), 19, 13, narrow, deep, order);
        distorttest::ExpectDepthsAgree(ZigZag(9, 300, 5000, 9000, 9, 6, EDGE_FILL_COLOR | ZIGZAG_SHIFT, 0x808080), 19, 13,
                                       narrow, deep, order);
    }
}

} // namespace
