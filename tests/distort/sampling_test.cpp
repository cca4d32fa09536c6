// Sampling helpers: the samplers at and beyond the edges, FillPixel, the
// ring rotation and the rows a sliding window sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "distort/sampling.h"
#include "support/host.h"

namespace {

// Checks the sampling helpers against values worked out by hand, then the row window against the
// rows it should expose. The sampler tests pass small arrays straight in, with positions inside,
// beside and far off the image. The window tests store each row's number in its own samples, so a
// view reads back as a list of row numbers. They open row access first, allocate the window and
// one output row, call PlatRowStart, and only then walk. The last test makes a row read fail and
// counts the attempts.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Sampling, BilinearAndLinearAtTheEdges) {
    // A 3 x 2 grey image: row 0 = 100 200 40, row 1 = 0 255 80.
    uint8_t r0[] = {100, 200, 40}, r1[] = {0, 255, 80};
    uint8_t *rows[] = {r0, r1};
    struct Case {
        const char *what;
        double x, y;
        int bilinear; // -1: not sampled bilinearly
        int linear;   // row 0; -1: not sampled linearly
    };
    // Results are truncated, not rounded: halfway in both directions is 555 / 4 = 138.75 and
    // expects 138. Between -1 and 0 the first two columns are extended, so x = -0.5 gives 100 +
    // (200 - 100) * -0.5 = 50. The same holds for rows: y = -0.5 in column 0 gives 100 + (0 - 100)
    // * -0.5 = 150. Further out the position collapses onto the edge.
    const Case cases[] = {
        {"exact position", 1, 0, 200, 200},
        {"exact, second row", 1, 1, 255, -1},
        {"x = width - 0.5 is the last column", 2.5, 0, 40, 40},
        {"x beyond the last column", 7, 0, 40, -1},
        {"x between -1 and 0 extrapolates", -0.5, 0, 50, 50},
        {"x = -2 collapses onto column 0", -2, 0, 100, -1},
        {"halfway in both directions", 0.5, 0.5, (100 + 200 + 0 + 255) / 4, 150},
        {"y between -1 and 0 extrapolates", 0, -0.5, 150, -1},
        {"y below the table collapses", 0.5, 9, 127, -1},
        {"far corner collapses onto the corner pixel", -2, 5, 0, -1},
        {"NaN collapses onto the first pixel", kNaN, kNaN, 100, 100},
        {"huge coordinates stay in the table", 1e300, -1e300, 40, 40},
    };
    for (const Case &c : cases) {
        // No case expects 7, so a sampler that returned without writing would be caught.
        uint8_t out = 7;
        fx::SampleBilinear8(rows, 2, 3, 1, &out, c.x, c.y);
        if (c.bilinear >= 0) {
            EXPECT_EQ(out, c.bilinear) << c.what;
        }
        if (c.linear >= 0) {
            out = 7;
            fx::SampleLinear8(r0, 3, 1, &out, c.x);
            EXPECT_EQ(out, c.linear) << c.what << " (linear)";
        }
    }
}

TEST(Sampling, SamplesStayInRangeAndKeepTheFourthSample) {
    // Two four-sample pixels of 16 bits: extrapolating past them would leave the range.
    uint16_t row[] = {0, 65535, 30000, 11, 65535, 0, 30000, 22};
    uint8_t *rows[] = {reinterpret_cast<uint8_t *>(row)};
    uint16_t out[4] = {1, 2, 3, 4444};
    // Half a pixel before the first, sample 0 works out at -32767.5 and sample 1 at 98302.5; they
    // must clamp to 0 and 65535. Sample 2 is equal in both pixels and stays at 30000.
    fx::SampleBilinear16(rows, 1, 2, 4, out, -0.5, 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 65535);
    EXPECT_EQ(out[2], 30000);
    EXPECT_EQ(out[3], 4444);
    // A new marker, so the linear sampler is checked for keeping the fourth sample independently
    // of the call above. At x = 0.25 it truncates 16383.75 and 49151.25.
    out[3] = 5555;
    fx::SampleLinear16(reinterpret_cast<uint8_t *>(row), 2, 4, out, 0.25);
    EXPECT_EQ(out[0], 16383);
    EXPECT_EQ(out[1], 49151);
    EXPECT_EQ(out[3], 5555);

    uint8_t narrow[] = {10, 250};
    uint8_t *narrowRows[] = {narrow};
    uint8_t o = 9;
    // The sum is -170, which would show as 86 if it wrapped to eight bits instead of clamping.
    fx::SampleBilinear8(narrowRows, 1, 2, 1, &o, -0.75, 0);
    EXPECT_EQ(o, 0); // 10 + 240 * -0.75 < 0
}

TEST(Sampling, FillPixelWritesColourSamplesOnly) {
    const fx::ConvertedColor fill{30, 20, 10}; // red, green, blue
    uint8_t grey[2] = {1, 2}, bgr[3] = {1, 2, 3}, bgra[4] = {1, 2, 3, 4};
    // A one-sample pixel takes the last member of the colour, 10, and must leave the next byte
    // alone. Wider pixels are written blue first, and a fourth sample survives.
    fx::FillPixel(grey, 1, fill);
    fx::FillPixel(bgr, 3, fill);
    fx::FillPixel(bgra, 4, fill);
    EXPECT_EQ(grey[0], 10);
    EXPECT_EQ(grey[1], 2);
    EXPECT_EQ(std::vector<int>(bgr, bgr + 3), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(std::vector<int>(bgra, bgra + 4), (std::vector<int>{10, 20, 30, 4}));
}

TEST(Sampling, RotateRowTable) {
    uint8_t a, b, c, d;
    // Only the addresses matter, so the four bytes are never given values. With start = 3 the
    // rotated table reads d, a, b, c.
    uint8_t *src[] = {&a, &b, &c, &d};
    uint8_t *dst[4];
    for (int32_t start = 0; start < 4; ++start) {
        EXPECT_EQ(fx::RotateRowTable(4, dst, start, src), 4);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(dst[i], src[(start + i) % 4]);
    }
}

// The bitmap rows each output row's view holds, walking a window of n rows.
std::vector<std::vector<int>> WindowRows(int32_t n, int32_t height, RECT rect) {
    fxtest::TestBitmap b(3, height, 8);
    for (int32_t y = 0; y < height; ++y) b.SetRow(y, {static_cast<uint32_t>(y), 0, 0});
    fx::RowAccess access;
    // EXPECT rather than ASSERT in this helper, because a fatal assertion needs a function
    // returning void.
    EXPECT_EQ(access.Begin(b.get()), RC_SUCCESS);
    fx::RowWindow window;
    EXPECT_EQ(window.Allocate(access, n, 4), RC_SUCCESS);
    fx::Block<uint8_t> out;
    EXPECT_TRUE(out.Allocate(static_cast<size_t>(access.byteCount()), FX_HERE));
    EXPECT_EQ(PlatRowStart(access.context()), RC_SUCCESS);
    std::vector<std::vector<int>> seen;
    EXPECT_EQ(window.Walk(access, out.get(), rect, height,
                          [&](auto *row, int32_t y, uint8_t *const *view) {
                              EXPECT_EQ(int(row[0]), y) << "output row read first";
                              std::vector<int> rows;
                              // Row numbers are copied out during the callback, since the view's
                              // rows live in a ring that later output rows reuse.
                              for (int32_t i = 0; i < n; ++i) rows.push_back(view[i][0]);
                              seen.push_back(rows);
                          }),
              RC_SUCCESS);
    return seen;
}

TEST(Sampling, RowWindowRepeatsTheEdgeRows) {
    using Rows = std::vector<std::vector<int>>;
    // A window of n rows starts at y - n / 2, and rows off the bitmap repeat the nearest edge row.
    // With n = 5 and y = 0 that is -2..2, read as 0, 0, 0, 1, 2. An even n has one more row before
    // y than after it: n = 4 covers y - 2 to y + 1.
    EXPECT_EQ(WindowRows(5, 6, {0, 0, 3, 6}),
              (Rows{{0, 0, 0, 1, 2}, {0, 0, 1, 2, 3}, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, {2, 3, 4, 5, 5}, {3, 4, 5, 5, 5}}));
    EXPECT_EQ(WindowRows(4, 3, {0, 0, 3, 3}), (Rows{{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 1, 2, 2}}));
    // Rows come from the bitmap, not the rectangle; one row of window.
    EXPECT_EQ(WindowRows(3, 6, {0, 2, 3, 4}), (Rows{{1, 2, 3}, {2, 3, 4}}));
    EXPECT_EQ(WindowRows(1, 4, {0, 1, 3, 3}), (Rows{{1}, {2}}));
}

// Every view of a window walk against the rows it should hold, on a grey
// bitmap whose row y carries y in its first two samples: the sliding view
// over the ring must follow it through many wraps, on the calling thread
// and on workers, with windows taller than the bitmap at both edges.
TEST(Sampling, RowWindowViewsFollowTheRingAcrossWraps) {
    struct Case {
        const char *what;
        int32_t n, height;
        RECT rect;
        int32_t lowest;  // Walk only
        int32_t workers; // > 1: WalkOnWorkers
    };
    const Case cases[] = {
        {"three-row window, many wraps", 3, 700, {0, 0, 3, 700}, 0, 1},
        {"even window", 4, 300, {0, 0, 3, 300}, 0, 1},
        {"window taller than the bitmap", 9, 4, {0, 0, 3, 4}, 0, 1},
        {"window much taller than the bitmap", 33, 5, {0, 1, 3, 4}, 0, 1},
        {"rows above lowest read as lowest", 7, 60, {0, 20, 3, 50}, 18, 1},
        {"one-row window", 1, 50, {0, 10, 3, 40}, 0, 1},
        {"on two workers, many wraps", 5, 700, {0, 0, 3, 700}, 0, 2},
        {"on seven workers, part of the bitmap", 6, 500, {0, 37, 3, 461}, 0, 7},
        {"on workers, window taller than the bitmap", 21, 6, {0, 0, 3, 6}, 0, 3},
        {"on workers, more slots than window rows", 2, 400, {0, 0, 3, 400}, 0, 7},
    };
    for (const Case &c : cases) {
        fxtest::TestBitmap b(3, c.height, 8);
        // One 8-bit sample can't hold row numbers up to 699, so the number is split into low and
        // high bytes: row 699 is stored as 187 and 2.
        for (int32_t y = 0; y < c.height; ++y)
            b.SetRow(y, {static_cast<uint32_t>(y & 255), static_cast<uint32_t>(y >> 8), 0});
        fx::RowAccess access;
        ASSERT_EQ(access.Begin(b.get()), RC_SUCCESS);
        fx::RowWindow window;
        ASSERT_EQ(window.Allocate(access, c.n), RC_SUCCESS);
        const auto bytes = static_cast<size_t>(access.byteCount());
        fx::Block<uint8_t> out;
        ASSERT_TRUE(out.Allocate(bytes, FX_HERE));
        ASSERT_EQ(PlatRowStart(access.context()), RC_SUCCESS);
        const int32_t rows = c.rect.bottom - c.rect.top;
        // Per output row (each written by one task): the row read into the
        // buffer and the rows its view held.
        std::vector<int> outRow(static_cast<size_t>(rows), -1);
        // Sized before the walk because workers may fill different entries at once; the outer
        // vector must not grow meanwhile. A row visited twice would collect 2 * n entries and fail
        // to match.
        std::vector<std::vector<int>> seen(static_cast<size_t>(rows));
        const auto record = [&](const auto *row, int32_t y, uint8_t *const *view) {
            const auto at = static_cast<size_t>(y - c.rect.top);
            outRow[at] = row[0] | row[1] << 8;
            for (int32_t i = 0; i < c.n; ++i) seen[at].push_back(view[i][0] | view[i][1] << 8);
        };
        int rc;
        if (c.workers > 1) {
            // The pool has to outlive the call, which isn't given a worker count. WalkOnWorkers
            // isn't passed lowest either, so the worker cases leave it at 0.
            fxtest::WorkerThreads pool(c.workers);
            rc = window.WalkOnWorkers(access, out.get(), bytes, c.rect, c.height,
                                      [&](auto *row, int32_t y, uint8_t *const *view, int32_t) { record(row, y, view); });
        } else {
            rc = window.Walk(access, out.get(), c.rect, c.height, record, c.lowest);
        }
        ASSERT_EQ(rc, RC_SUCCESS) << c.what;
        for (int32_t y = c.rect.top; y < c.rect.bottom; ++y) {
            const auto at = static_cast<size_t>(y - c.rect.top);
            EXPECT_EQ(outRow[at], y) << c.what << ": output row read first";
            std::vector<int> want;
            // The upper limit is the bitmap's last row, not the rectangle's. For n = 33, height 5
            // and y = 1 the range -15..17 becomes sixteen 0s, then 1, 2, 3 and fourteen 4s. With
            // lowest = 18, n = 7 and y = 20, row 17 reads as 18.
            for (int32_t i = 0; i < c.n; ++i)
                want.push_back(std::clamp(y - c.n / 2 + i, c.lowest, c.height - 1));
            EXPECT_EQ(seen[at], want) << c.what << ", row " << y;
        }
    }
}

TEST(Sampling, RowArrayStopsAtTheFirstFailingGet) {
    fxtest::TestBitmap b(4, 5, 24);
    fx::RowAccess access;
    ASSERT_EQ(access.Begin(b.get()), RC_SUCCESS);
    fx::RowArray rows;
    // The rectangle spans four rows, so a count of two gets below shows that reading stopped at
    // the failure rather than running through the rest.
    ASSERT_EQ(rows.Allocate(access, RECT{0, 1, 4, 5}), RC_SUCCESS);
    {
        fxtest::ArmedFault fault(fx::diag::Fault::RowGet, 2);
        EXPECT_EQ(rows.Read(access), PLAT_ERR_INJECTED_FAULT);
        EXPECT_EQ(fx::diag::Calls(fx::diag::Fault::RowGet), 2);
    }
}

} // namespace
