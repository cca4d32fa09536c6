// Window histograms: counts of clamped windows against a direct count, and
// sliding extremes through the rescans against a direct search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/host.h"

namespace {

// A 16-bit histogram is 256 tables, one per high byte. Within a table, entries 0 to 255 count the
// low bytes and entry 256 holds the table's total. Level 0x1234 is counted at 0x12 *
// PLAT_HISTOGRAM16_TABLE + 0x34 and again in that table's entry 256, so both must change together.
constexpr size_t kHist16 = 256 * PLAT_HISTOGRAM16_TABLE;

// A xorshift step: the same starting state repeats the same values, so a failure can be
// reproduced. Zero maps to zero, so the state must start nonzero.
uint32_t Next(uint32_t &state) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
}

// N rows of width pixels of `step` samples; values from a narrow range so
// that extremes repeat and leave.
template <class T>
struct Rows {
    std::vector<std::vector<T>> data;
    // Points into the buffers of data, the form the histogram calls take their rows in. A copied
    // Rows would still point at the rows of the original.
    std::vector<const void *> table;
    Rows(int32_t n, int32_t width, int32_t step, uint32_t seed, uint32_t lo, uint32_t span) {
        // The added 3 keeps seed 0 away from state zero, which Next could not leave.
        uint32_t state = seed * 2654435761u + 3;
        for (int32_t r = 0; r < n; ++r) {
            std::vector<T> row(static_cast<size_t>(width) * step);
            // Values run from lo to lo + span - 1; lo 0x12F0 with span 0x30 gives 0x12F0 to
            // 0x131F.
            for (T &v : row) v = static_cast<T>(lo + Next(state) % span);
            data.push_back(row);
        }
        for (const auto &row : data) table.push_back(row.data());
    }
};

// Direct count of the window of pixel x: every window column, clamped.
template <class T>
std::vector<uint64_t> Direct(const Rows<T> &rows, int32_t x, int32_t n, int32_t width, int32_t channel,
                             int32_t step, size_t levels) {
    // One counter per level in a flat array, also for 16-bit samples, so the caller has to
    // translate indices before comparing with the two-level layout.
    std::vector<uint64_t> h(levels, 0);
    for (const auto &row : rows.data)
        for (int64_t j = x - (n - 1) / 2; j <= x + n / 2; ++j) {
            // Columns beyond an edge count the edge pixel again. With n = 7, width 2 and x = 0, j
            // runs from -3 to 3, so column 0 is counted four times and column 1 three times in
            // each row.
            const int64_t c = std::clamp<int64_t>(j, 0, width - 1);
            ++h[row[c * step + channel]];
        }
    return h;
}

// Windows up to 12 wide over bitmaps as narrow as 1 pixel make the clamping act on both sides at
// once. Both histogram widths are checked at the first, middle and last pixel, for each channel.
TEST(WindowHistogram, CountsTheClampedWindowWithMultiplicity) {
    for (int32_t n : {1, 2, 3, 4, 7, 12})
        for (int32_t width : {1, 2, 5, 20})
            for (int32_t step : {1, 3, 4}) {
                SCOPED_TRACE("N " + std::to_string(n) + " width " + std::to_string(width) + " step " +
                             std::to_string(step));
                const Rows<uint8_t> rows8(n, width, step, n * 100 + width, 0, 256);
                const Rows<uint16_t> rows16(n, width, step, n * 100 + width, 0, 65536);
                for (int32_t x : {0, width / 2, width - 1})
                    for (int32_t channel = 0; channel < step; ++channel) {
                        // before counts the columns left of x, and after counts x itself and those
                        // to its right, so the two add up to n. For n = 4 they are 1 and 3.
                        const uint32_t before = (n - 1) / 2, after = n / 2 + 1;
                        std::vector<uint64_t> h8(256, 99), h16(kHist16, 99); // cleared by the call
                        // The position is passed as a sample index, not a pixel index, and must
                        // agree with the channel: pixel 2, channel 1 of 3-sample pixels is index
                        // 7. The area is rows times window columns, here n * n.
                        ASSERT_EQ(PlatInitWindowHistogram(rows8.table.data(), x * step + channel, h8.data(), before,
                                                          after, n, uint64_t(n) * n, width, channel, step),
                                  RC_SUCCESS);
                        ASSERT_EQ(h8, Direct(rows8, x, n, width, channel, step, 256)) << x << " " << channel;
                        ASSERT_EQ(PlatInitWindowHistogram16(rows16.table.data(), x * step + channel, h16.data(),
                                                            before, after, n, uint64_t(n) * n, width, channel, step),
                                  RC_SUCCESS);
                        const std::vector<uint64_t> d16 = Direct(rows16, x, n, width, channel, step, 65536);
                        // Level hi * 256 + lo of the flat count is compared with its place in the
                        // table of hi, while count gathers what that table's total entry must
                        // hold.
                        for (int32_t hi = 0; hi < 256; ++hi) {
                            uint64_t count = 0;
                            for (int32_t lo = 0; lo < 256; ++lo) {
                                ASSERT_EQ(h16[hi * PLAT_HISTOGRAM16_TABLE + lo], d16[hi * 256 + lo]);
                                count += d16[hi * 256 + lo];
                            }
                            ASSERT_EQ(h16[hi * PLAT_HISTOGRAM16_TABLE + 256], count) << "high byte " << hi;
                        }
                    }
            }
}

// A window far wider than the bitmap costs no more than the bitmap's width
// and counts beyond 32 bits.
TEST(WindowHistogram, HugeWindowsCountInSixtyFourBits) {
    const Rows<uint8_t> rows(1, 3, 1, 5, 0, 256);
    std::vector<uint64_t> h(256);
    // With one row the area equals n. Around x = 1, (n - 1) / 2 = 2147483647 columns clamp to
    // pixel 0, one falls on pixel 1 and 2147483647 fall on pixel 2 or clamp to it, which adds up
    // to 4294967295.
    const uint32_t n = 0xFFFFFFFFu;
    ASSERT_EQ(PlatInitWindowHistogram(rows.table.data(), 1, h.data(), (n - 1) / 2, n / 2 + 1, 1, n, 3, 0, 1),
              RC_SUCCESS);
    uint64_t total = 0;
    for (uint64_t c : h) total += c;
    EXPECT_EQ(total, n);
    // These are lower bounds because the noise may give two of the three pixels the same level,
    // and their counts then share an entry.
    EXPECT_EQ(h[rows.data[0][1]] >= 1, true);
    EXPECT_GE(h[rows.data[0][0]], uint64_t{(n - 1) / 2});
}

TEST(WindowHistogram, BadArgumentsLeaveTheHistogram) {
    const Rows<uint8_t> rows(3, 4, 3, 1, 0, 256);
    // A nonzero fill shows up any write, including a clear made before the arguments were checked.
    std::vector<uint64_t> h(256, 7);
    const void *const *t = rows.table.data();
    EXPECT_EQ(PlatInitWindowHistogram(nullptr, 0, h.data(), 1, 2, 3, 9, 4, 0, 3), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatInitWindowHistogram(t, 0, nullptr, 1, 2, 3, 9, 4, 0, 3), RC_NULL_ARGUMENT);
    // A null row inside the table must be found before counting starts, even though the rows
    // around it are valid.
    const void *withNull[3] = {t[0], nullptr, t[2]};
    EXPECT_EQ(PlatInitWindowHistogram(withNull, 0, h.data(), 1, 2, 3, 9, 4, 0, 3), RC_NULL_ARGUMENT);
    struct Bad {
        int32_t sampleIndex;
        uint32_t before, after, rows;
        uint64_t area;
        int32_t width, channel, step;
    };
    // Where one wrong value would upset another check, the other fields are adjusted to fit. With
    // no columns or no rows the area is 0, which still equals rows times columns, so the area
    // check cannot be what rejects them. Index 12 is the first past a row of 4 pixels of 3
    // samples.
    for (const Bad &b : {Bad{0, 1, 2, 3, 8, 4, 0, 3},  // area not rows x window width
                         Bad{0, 0, 0, 3, 0, 4, 0, 3},  // no columns
                         Bad{0, 1, 2, 0, 0, 4, 0, 3},  // no rows
                         Bad{1, 1, 2, 3, 9, 4, 0, 3},  // not channel 0 of a pixel
                         Bad{12, 1, 2, 3, 9, 4, 0, 3}, // past the row
                         Bad{2, 1, 2, 3, 9, 4, 3, 3},  // channel beyond the step
                         Bad{0, 1, 2, 3, 9, 0, 0, 3},  // no width
                         Bad{0, 1, 2, 3, 9, 4, 0, 5}}) // step
        EXPECT_EQ(PlatInitWindowHistogram(t, b.sampleIndex, h.data(), b.before, b.after, b.rows, b.area, b.width,
                                          b.channel, b.step),
                  PLAT_ERR_INVALID_ARGUMENT)
            << b.sampleIndex << " " << b.area << " " << b.channel << " " << b.step;
    EXPECT_EQ(h, std::vector<uint64_t>(256, 7));
}

// An empty histogram gives -1, which cannot be confused with level 0.
TEST(HistogramExtremes, HighestAndLowestOccupiedLevel) {
    std::vector<uint64_t> h8(256, 0), h16(kHist16, 0);
    EXPECT_EQ(PlatHistogramMax(h8.data()), -1);
    EXPECT_EQ(PlatHistogramMin(h8.data()), -1);
    EXPECT_EQ(PlatHistogramMax16(h16.data()), -1);
    EXPECT_EQ(PlatHistogramMin16(h16.data()), -1);
    EXPECT_EQ(PlatHistogramMax(nullptr), -1);
    h8[17] = h8[200] = 1;
    EXPECT_EQ(PlatHistogramMax(h8.data()), 200);
    EXPECT_EQ(PlatHistogramMin(h8.data()), 17);
    // Each level goes into its entry and its table's total, as a real histogram would hold it.
    // 0x1234 and 0x12FF share table 0x12, whose total becomes 2.
    for (uint32_t v : {0x1234u, 0x12FFu, 0xFE01u, 0x0100u}) {
        ++h16[(v >> 8) * PLAT_HISTOGRAM16_TABLE + (v & 0xFF)];
        ++h16[(v >> 8) * PLAT_HISTOGRAM16_TABLE + 256];
    }
    EXPECT_EQ(PlatHistogramMax16(h16.data()), 0xFE01);
    EXPECT_EQ(PlatHistogramMin16(h16.data()), 0x0100);
}

// The sliding filter's step along a row: remove the leaving column, add the
// entering one, take the candidate, rescan when the extreme may have left.
// Every position's extremes equal a direct search of its window.
template <class T>
void SlideAndCompare(int32_t n, int32_t width, uint32_t lo, uint32_t span, uint32_t seed) {
    // Chooses the histogram layout and the set of functions from the sample size, so one body
    // tests both widths.
    constexpr bool wide = sizeof(T) == 2;
    const size_t size = wide ? kHist16 : 256;
    auto index = [&](uint32_t v) { return wide ? (v >> 8) * PLAT_HISTOGRAM16_TABLE + (v & 0xFF) : v; };
    // A delta of -1 converts to the largest 64-bit value, and adding that wraps round to subtract
    // one. Wide histograms need their table total changed too, or it would no longer match the
    // entries.
    auto bump = [&](std::vector<uint64_t> &h, uint32_t v, int delta) {
        h[index(v)] += static_cast<uint64_t>(delta);
        if (wide) h[(v >> 8) * PLAT_HISTOGRAM16_TABLE + 256] += static_cast<uint64_t>(delta);
    };
    const Rows<T> rows(n, width, 1, seed, lo, span);
    std::vector<uint64_t> h(size);
    const uint32_t before = (n - 1) / 2, after = n / 2 + 1;
    const auto init = wide ? PlatInitWindowHistogram16 : PlatInitWindowHistogram;
    ASSERT_EQ(init(rows.table.data(), 0, h.data(), before, after, n, uint64_t(n) * n, width, 0, 1), RC_SUCCESS);
    int32_t max = wide ? PlatHistogramMax16(h.data()) : PlatHistogramMax(h.data());
    int32_t min = wide ? PlatHistogramMin16(h.data()) : PlatHistogramMin(h.data());
    for (int32_t x = 0; x < width; ++x) {
        if (x > 0) {
            // The leaving column is the first of the previous window and the entering one the last
            // of the new window, both clamped. For n = 6, moving to x = 1 removes column -2,
            // clamped to 0, and adds column 4.
            const int32_t leaving = std::max<int32_t>(x - 1 - static_cast<int32_t>(before), 0);
            const int32_t entering = std::min<int32_t>(x + n / 2, width - 1);
            // Candidates start from the old extremes and take in only the entering samples. The
            // flags compare with the old extremes, so max and min must stay unchanged until all
            // rows are done.
            int32_t candidateMax = max, candidateMin = min;
            bool maxLeft = false, minLeft = false;
            for (const auto &row : rows.data) {
                const uint32_t out = row[leaving], in = row[entering];
                bump(h, out, -1);
                bump(h, in, 1);
                maxLeft |= static_cast<int32_t>(out) == max;
                minLeft |= static_cast<int32_t>(out) == min;
                candidateMax = std::max<int32_t>(candidateMax, in);
                candidateMin = std::min<int32_t>(candidateMin, in);
            }
            // Runs after all rows have been bumped, because a rescan reads the histogram and must
            // see the complete new window.
            max = wide ? PlatHistogramRescanMax16(h.data(), max, candidateMax, maxLeft)
                       : PlatHistogramRescanMax(h.data(), max, candidateMax, maxLeft);
            min = wide ? PlatHistogramRescanMin16(h.data(), min, candidateMin, minLeft)
                       : PlatHistogramRescanMin(h.data(), min, candidateMin, minLeft);
        }
        uint32_t directMax = 0, directMin = UINT32_MAX;
        for (const auto &row : rows.data)
            for (int64_t j = x - int64_t{before}; j <= x + n / 2; ++j) {
                const uint32_t v = row[std::clamp<int64_t>(j, 0, width - 1)];
                directMax = std::max(directMax, v);
                directMin = std::min(directMin, v);
            }
        ASSERT_EQ(max, static_cast<int32_t>(directMax)) << "x " << x;
        ASSERT_EQ(min, static_cast<int32_t>(directMin)) << "x " << x;
    }
}

TEST(HistogramExtremes, SlidingRescansGiveExactExtremes) {
    for (int32_t n : {1, 2, 3, 6, 9})
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("N " + std::to_string(n) + " seed " + std::to_string(seed));
            SlideAndCompare<uint8_t>(n, 60, 0, 256, seed);
            // Levels 100 to 103 only, so an extreme often leaves while other copies of it remain.
            SlideAndCompare<uint8_t>(n, 60, 100, 4, seed); // few levels: extremes leave often
            SlideAndCompare<uint16_t>(n, 60, 0, 65536, seed);
            SlideAndCompare<uint16_t>(n, 60, 0x12F0, 0x30, seed); // across a high byte
        }
}

// A rescan is needed only if a sample equal to the old extreme left and no entering sample went
// beyond it.
TEST(HistogramExtremes, RescanReturnsTheCandidateUnlessTheExtremeLeft) {
    std::vector<uint64_t> h8(256, 0), h16(kHist16, 0);
    h8[50] = h8[90] = 1;
    EXPECT_EQ(PlatHistogramRescanMax(h8.data(), 120, 130, 1), 130); // a larger sample entered
    EXPECT_EQ(PlatHistogramRescanMax(h8.data(), 120, 120, 0), 120); // nothing equal to it left
    // Level 120 is empty here, so the search goes down to the next occupied level, 90.
    EXPECT_EQ(PlatHistogramRescanMax(h8.data(), 120, 120, 1), 90);
    EXPECT_EQ(PlatHistogramRescanMin(h8.data(), 20, 20, 1), 50);
    h8[120] = 1;
    EXPECT_EQ(PlatHistogramRescanMax(h8.data(), 120, 120, 1), 120); // another one stays
    h16[0x12 * PLAT_HISTOGRAM16_TABLE + 0x05] = h16[0x12 * PLAT_HISTOGRAM16_TABLE + 256] = 1;
    h16[0x40 * PLAT_HISTOGRAM16_TABLE + 0xF0] = h16[0x40 * PLAT_HISTOGRAM16_TABLE + 256] = 1;
    // Starting at 0x9000, the search must pass over empty tables to reach 0x40 and then find low
    // byte 0xF0 in it.
    EXPECT_EQ(PlatHistogramRescanMax16(h16.data(), 0x9000, 0x9000, 1), 0x40F0);
    EXPECT_EQ(PlatHistogramRescanMin16(h16.data(), 0x0001, 0x0001, 1), 0x1205);
    // The old minimum is still occupied, so it remains the answer although one sample equal to it
    // left.
    EXPECT_EQ(PlatHistogramRescanMin16(h16.data(), 0x40F0, 0x40F0, 1), 0x40F0);
    EXPECT_EQ(PlatHistogramRescanMax16(h16.data(), 70000, 70000, 1), 0x40F0); // out of range: full search
}

} // namespace
