// PlatExpandTable10: the tenth-of-a-pixel expansion of the wave tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fx/platform.h"

namespace {

TEST(ExpandTable10, MatchesTheWeightedMeanBitForBit) {
    const std::vector<double> wave = {0.0, 3.25, -7.5, 1e-3, 12.125, -0.375, 9.0};
    const int32_t count = 10 * static_cast<int32_t>(wave.size() - 1);
    // Exactly as many entries as the expansion may read: the sanitizer build traps a read past them.
    const std::vector<double> exact(wave.begin(), wave.begin() + (count - 1) / 10 + 2);
    std::vector<double> fine(static_cast<size_t>(count), -1.0);
    PlatExpandTable10(fine.data(), exact.data(), count, 7);
    int ninths = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = i / 10;
        const double f = i / 10.0 - j;
        const int32_t w0 = static_cast<int32_t>((1 - f) * 10), w1 = static_cast<int32_t>(f * 10);
        ninths += w0 + w1 == 9;
        const double expected = (w0 * wave[j] + w1 * wave[j + 1]) / (w0 + w1);
        EXPECT_EQ(std::memcmp(&fine[i], &expected, sizeof expected), 0) << i;
    }
    EXPECT_GT(ninths, 0); // truncated weights that sum to 9 tenths are part of the table
    EXPECT_EQ(fine[0], 0.0);
    EXPECT_EQ(fine[10], 3.25);
    EXPECT_EQ(fine[5], 3.25 / 2);

    std::vector<double> other(fine.size(), -1.0);
    PlatExpandTable10(other.data(), exact.data(), count, 1);
    EXPECT_EQ(other, fine) << "the window height does not change the table";
}

TEST(ExpandTable10, NothingForAnEmptyCountOrANullTable) {
    const double wave[2] = {1.0, 2.0};
    double fine[3] = {-1.0, -1.0, -1.0};
    PlatExpandTable10(fine, wave, 0, 1);
    PlatExpandTable10(fine, wave, -5, 1);
    PlatExpandTable10(fine, nullptr, 3, 1);
    PlatExpandTable10(nullptr, wave, 3, 1);
    for (double v : fine) EXPECT_EQ(v, -1.0);
    PlatExpandTable10(fine, wave, 1, 1); // one entry reads wave[0] and wave[1]
    EXPECT_EQ(fine[0], 1.0);
    EXPECT_EQ(fine[1], -1.0);
}

} // namespace
