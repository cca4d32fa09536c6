// The window-wave frame's pieces: the 8-bit colour blend (three samples at
// once) gives the integer division's result for every weight entry, and the
// truncations hold huge values and NaN inside their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "distort/wavewindow.h"

namespace {

using namespace fx::wavewindow;

TEST(WaveWindow, ColourBlendMatchesTheIntegerDivision) {
    static int32_t table[101][101][4];
    PlatInitBilinearTable(table);
    int compared = 0;
    for (int fx = 0; fx <= 100; ++fx)
        for (int fy = 0; fy <= 100; ++fy)
            for (int v = 0; v < 256; v += 3) {
                uint8_t a[12], b[12];
                for (int k = 0; k < 12; ++k) {
                    a[k] = static_cast<uint8_t>(v + 97 * k);
                    b[k] = static_cast<uint8_t>(255 - v + 41 * k);
                }
                if (v % 2 == 0) a[0] = a[3] = b[0] = b[3] = 255; // the brightest sums round up past 255
                for (uint32_t divisor : {kDivisor8, kDivisor16}) {
                    uint8_t wide[4] = {1, 2, 3, 77}, packed[4] = {1, 2, 3, 77};
                    Blend<uint8_t>(wide, a, b, Columns{0, 3}, table[fx][fy], 3, divisor);
                    Blend(packed, a, b, Columns{0, 3}, table[fx][fy], 3, divisor);
                    for (int s = 0; s < 4; ++s) ASSERT_EQ(packed[s], wide[s]) << fx << "," << fy << " v " << v << " s " << s;
                    ++compared;
                }
            }
    EXPECT_GT(compared, 100000);
}

TEST(WaveWindow, TruncationsStayInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TruncHeld(nan, 0, 9), 0);
    EXPECT_EQ(TruncHeld(-inf, 0, 9), 0);
    EXPECT_EQ(TruncHeld(inf, 0, 9), 9);
    EXPECT_EQ(TruncHeld(1e300, 0, 9), 9);
    EXPECT_EQ(TruncHeld(-0.5, 0, 9), 0);
    EXPECT_EQ(TruncHeld(0.5, 1, 9), 1);
    EXPECT_EQ(TruncHeld(8.99, 0, 9), 8);
    EXPECT_EQ(TruncHeld(-3.7, -5, 9), -3);
    EXPECT_EQ(Hundredths(2.3456), 34);
    EXPECT_EQ(Hundredths(-2.3456), 34);
    EXPECT_EQ(Hundredths(nan), 0);
    EXPECT_EQ(Hundredths(1e20), 0);
    EXPECT_EQ(Trunc(-2.5), -2.0);
    EXPECT_EQ(Trunc(1e300), 1e300);
    EXPECT_TRUE(std::isnan(Trunc(nan)));
    // A bitmap one pixel wide blends column 0 with itself.
    const Columns one = ColumnsAt(5.5, 1, 3);
    EXPECT_EQ(one.c0, 0);
    EXPECT_EQ(one.c1, 0);
    const Columns last = ColumnsAt(9.2, 10, 3);
    EXPECT_EQ(last.c0, 8 * 3);
    EXPECT_EQ(last.c1, 9 * 3);
}

} // namespace
