// Glass: check order and flags, the block layout worked out by hand, the
// no-op sizes, regions away from row 0, the fourth sample.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/effect_checks.h"
#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24, fxtest::kBgr32;
using tiletest::Image;

namespace {

// Both numbers given with these flags are block sizes in pixels; a count flag instead divides the
// measured width or height into that many blocks.
constexpr uint32_t kSizes = GLASS_WIDTH_SIZE | GLASS_HEIGHT_SIZE;

// Blue holds the column, green the row, red and a fourth sample their mix:
// every pixel says where it came from.
void FillPositions(TestBitmap &b) {
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            // Column and row are stored unmasked, so on 8-bit samples a bitmap must stay within
            // 256 pixels each way for positions to remain distinct. The largest one filled here is
            // 100 x 100.
            b.SetSample(x, y, 0, static_cast<uint32_t>(x));
            b.SetSample(x, y, 1, static_cast<uint32_t>(y));
            b.SetSample(x, y, 2, static_cast<uint32_t>((x * 7 + y * 3) & 0xFF));
            // Only pixels with four samples get this value. It differs from the red mix, so a
            // fourth sample left behind or taken from another pixel shows up in the comparison.
            if (b.PixelStep() == 4) b.SetSample(x, y, 3, static_cast<uint32_t>((x + 2 * y) & 0xFF));
        }
}

TEST(Glass, ChecksInOrderAndChangeNothing) {
    EXPECT_EQ(Fx_GlassEffectBitmap(nullptr, 4, 4, kSizes), RC_NULL_ARGUMENT);
    // The first three rows each carry more than one fault, and the expected code tells which check
    // has to win. Swapping two checks in the effect therefore fails a row even though every fault
    // would still be caught.
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags, clearFlags;
        int32_t a, b;
        uint32_t flags;
        int expected;
    };
    // 40 x 24 stored, seen in orientation 6 as 24 x 40; measured in
    // orientation 1: hw 20, hh 12.
    const Case cases[] = {
        {"size before storage kind", 24, 1, 100, 0x200, 0, 4, 4, kSizes, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, 0, 4, 4, kSizes, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind before allocated", 24, 1, 168, 0x200, PLAT_BITMAP_ALLOCATED, 4, 4, kSizes, RC_STORAGE_NOT_SUPPORTED},
        {"allocated flag", 24, 1, 168, 0, PLAT_BITMAP_ALLOCATED, 4, 4, kSizes, RC_BITMAP_NOT_ALLOCATED},
        {"size a 0", 24, 1, 168, 0, 0, 0, 4, kSizes, RC_BAD_PARAMETER},
        {"size a the half width", 24, 1, 168, 0, 0, 20, 4, kSizes, RC_SUCCESS},
        {"size a past the half width", 24, 1, 168, 0, 0, 21, 4, kSizes, RC_BAD_PARAMETER},
        {"size b past the half height", 24, 1, 168, 0, 0, 4, 13, kSizes, RC_BAD_PARAMETER},
        {"flags 0x11", 24, 1, 168, 0, 0, 4, 4, 0x11, RC_SUCCESS},
        {"flags 0x21", 24, 1, 168, 0, 0, 4, 4, 0x21, RC_SUCCESS},
        {"flags 0x12", 24, 1, 168, 0, 0, 4, 4, 0x12, RC_SUCCESS},
        {"flags 0x10012", 24, 1, 168, 0, 0, 4, 4, 0x10012, RC_SUCCESS},
        {"flags 0x13", 24, 1, 168, 0, 0, 4, 4, 0x13, RC_BAD_PARAMETER},
        {"flags 0x30", 24, 1, 168, 0, 0, 4, 4, 0x30, RC_BAD_PARAMETER},
        {"flags 0x112", 24, 1, 168, 0, 0, 4, 4, 0x112, RC_BAD_PARAMETER},
        {"count 1", 24, 1, 168, 0, 0, 1, 4, GLASS_WIDTH_COUNT | GLASS_HEIGHT_SIZE, RC_BAD_PARAMETER},
        {"size 1: no-op", 24, 1, 168, 0, 0, 1, 4, kSizes, RC_SUCCESS},
        {"negative count: no-op", 24, 1, 168, 0, 0, -3, 4, GLASS_WIDTH_COUNT | GLASS_HEIGHT_SIZE, RC_SUCCESS},
        {"negative size: beyond the rectangle", 24, 1, 168, 0, 0, 4, -3, kSizes, RC_BAD_PARAMETER},
    };
    // The flag rows also fix which stray bits matter: 0x100 in 0x112 is refused, while 0x10000 in
    // 0x10012 is let through.
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_GlassEffectBitmap(b, c.a, c.b, c.flags); };
        const fxtest::Damaged d{40, 24, Depth{"", c.bits, c.order}, 3, c.structSize, c.extraFlags, 6, c.clearFlags};
        const fxtest::DamagedCall r = fxtest::CallDamaged(d, call, c.what);
        EXPECT_EQ(r.code, c.expected) << c.what;
        if (c.expected == RC_SUCCESS) {
            // The row's text is part of the test: a success whose name contains "no-op" must leave
            // the pixels as they were, and any other success must change them. Renaming a row can
            // turn its expectation round.
            EXPECT_EQ(r.pixelsKept, std::string(c.what).find("no-op") != std::string::npos) << c.what;
        }
    }
}

// Source positions along one axis as the manual lays them out: twice the
// output's pace, back a block at each border, the fractions carried.
std::vector<int32_t> Layout(int32_t start, int32_t end, double cell, bool rows) {
    std::vector<int32_t> src;
    // The first block is only half a block long, so the first border lies at start + cell / 2. The
    // border keeps its fraction in next and only its truncated copy, last, is compared with
    // pixels; acc starts with the fraction of that half block.
    double m = start, next = start + cell * 0.5, acc = cell * 0.5 - std::trunc(cell * 0.5);
    double last = std::trunc(next);
    for (int32_t i = start; i < end; ++i) {
        // Columns step back before the pixel on the border is stored, rows after the pixel in
        // front of it. Both give the same positions as long as half a block is at least one pixel;
        // below that, columns would already step back at the first pixel.
        if (!rows && i >= last) {
            m -= std::trunc(cell);
            next += cell;
            last = std::trunc(next);
            const double before = std::trunc(acc);
            acc += cell - std::trunc(cell);
            // Whole pixels are subtracted at each border, and one more whenever the summed
            // fractions pass an integer. With cell = 50 / 6 = 8.333, acc runs 0.167, 0.5, 0.833,
            // 1.167, so the third border, at column 20, steps back 9 instead of 8, matching the 9
            // columns up to the next border at 29.
            if (std::trunc(acc) != before) m -= 1;
        }
        // A position before the start is held at the start, while one past the end falls back to
        // the pixel itself. Blocks of 7 reach the first case: the border is at trunc(3.5) = 3,
        // where m = 6 - 7 = -1 and pixel 3 shows the start.
        src.push_back(m < start ? start : m >= end ? i : static_cast<int32_t>(m));
        m += 2;
        if (rows && i + 1 >= last) {
            m -= std::trunc(cell);
            next += cell;
            last = std::trunc(next);
            const double before = std::trunc(acc);
            acc += cell - std::trunc(cell);
            if (std::trunc(acc) != before) m -= 1;
        }
    }
    return src;
}

TEST(Glass, WorkedLayoutOfBlocksOfTen) {
    // Rows 0 .. 4 show 0, 2, .. 8; rows 5 .. 14 show 0 .. 18; rows 15 .. 24
    // show 10 .. 28.
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < 5; ++y) rows.push_back(2 * y);
    for (int32_t y = 5; y < 15; ++y) rows.push_back(2 * (y - 5));
    for (int32_t y = 15; y < 25; ++y) rows.push_back(10 + 2 * (y - 15));
    // The end of 60 differs from the 53 of the bitmap below without harm, since the 25 entries
    // compared reach no further than source 28.
    const auto laidOut = Layout(0, 60, 10, true);
    EXPECT_EQ(std::vector<int32_t>(laidOut.begin(), laidOut.begin() + 25), rows);

    TestBitmap b(53, 53, kBgr24);
    FillPositions(b);
    ASSERT_EQ(Fx_GlassEffectBitmap(b.get(), 10, 10, kSizes), RC_SUCCESS);
    const Image out(b);
    // Green holds nothing but the source row, so one column is enough to read the row layout; blue
    // does the same for columns along row 30.
    for (int32_t y = 0; y < 25; ++y) EXPECT_EQ(out.At(30, y)[1], static_cast<uint32_t>(rows[static_cast<size_t>(y)])) << y;
    for (int32_t x = 0; x < 25; ++x) EXPECT_EQ(out.At(x, 30)[0], static_cast<uint32_t>(rows[static_cast<size_t>(x)])) << x;
    // Near the far edges the source would pass the rectangle: those pixels
    // show themselves (row 52 would read 54); row 51 still reads 52.
    EXPECT_EQ(out.At(30, 52)[1], 52u);
    EXPECT_EQ(out.At(30, 51)[1], 52u);
    EXPECT_EQ(out.At(52, 30)[0], 52u);
    EXPECT_EQ(out.At(51, 30)[0], 52u);
}

TEST(Glass, EveryPixelComesFromItsLaidOutSource) {
    struct Case {
        const char *what;
        int32_t width, height, a, b;
        uint32_t flags;
        double cellW, cellH;
    };
    // Counts divide twice the truncated half size, not the full size: 37 pixels in 3 blocks give 2
    // x 18 / 3 = 12, and 29 in 4 give 2 x 14 / 4 = 7. The last row, with 50 / 6, is the one whose
    // block size has a fraction to carry.
    const Case cases[] = {
        {"100 x 100 in 2 x 2 blocks of 50", 100, 100, 2, 2, 0x11, 50, 50},
        {"fractional blocks, 3 across 37", 37, 29, 3, 4, 0x11, 2.0 * 18 / 3, 2.0 * 14 / 4},
        {"sizes 7 x 5", 41, 33, 7, 5, kSizes, 7, 5},
        {"count across, size down", 50, 31, 6, 3, 0x21, 2.0 * 25 / 6, 3},
    };
    for (const Depth &depth : {kBgr24, kBgr32, Depth{"bgr48", 48, PLAT_ORDER_BGR}})
        for (const Case &c : cases) {
            TestBitmap b(c.width, c.height, depth);
            FillPositions(b);
            const Image in(b);
            ASSERT_EQ(Fx_GlassEffectBitmap(b.get(), c.a, c.b, c.flags), RC_SUCCESS) << c.what;
            // The two axes are independent, so one list per axis predicts the whole picture: pixel
            // (x, y) must equal the input at (columns[x], rows[y]).
            const auto columns = Layout(0, c.width, c.cellW, false), rows = Layout(0, c.height, c.cellH, true);
            const Image out(b);
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x) {
                    const uint32_t *want = in.At(columns[static_cast<size_t>(x)], rows[static_cast<size_t>(y)]);
                    ASSERT_TRUE(std::equal(out.At(x, y), out.At(x, y) + out.step, want))
                        << c.what << ", " << depth.name << " at " << x << "," << y << " (fourth sample included)";
                }
        }
}

// Also with the rows on workers, whose window reads ahead of the puts.
TEST(Glass, RegionAwayFromTheTopNeverReadsAboveIt) {
    for (const int32_t workers : {1, 2, 7})
    for (const Depth &depth : {kBgr24, kBgr32}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        fxtest::WorkerThreads pool(workers);
        TestBitmap b(50, 60, depth);
        FillPositions(b);
        const Image in(b);
        fxtest::SetRegionEllipse(b.get(), 5, 20, 45, 58);
        RECT bounds;
        PlatGetRegionBounds(b.get(), nullptr, &bounds);
        ASSERT_EQ(Fx_GlassEffectBitmap(b.get(), 6, 7, kSizes), RC_SUCCESS);
        // The layout starts at the region's bounds, not at the bitmap's origin, so the lists begin
        // at bounds.left and bounds.top and are indexed by the distance from there.
        const auto columns = Layout(bounds.left, bounds.right, 6, false);
        const auto rows = Layout(bounds.top, bounds.bottom, 7, true);
        const Image out(b);
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 50; ++x) {
                // The ellipse decides which pixels are written, but only its bounding rectangle
                // limits where they read from; a source may lie outside the ellipse.
                if (!fxtest::InRegion(b.get(), x, y)) {
                    ASSERT_TRUE(std::equal(out.At(x, y), out.At(x, y) + out.step, in.At(x, y))) << x << "," << y;
                    continue;
                }
                // Green is the source row, so a value below bounds.top would mean a read from
                // above the region.
                EXPECT_GE(out.At(x, y)[1], static_cast<uint32_t>(bounds.top)) << x << "," << y;
                const uint32_t *want =
                    in.At(columns[static_cast<size_t>(x - bounds.left)], rows[static_cast<size_t>(y - bounds.top)]);
                ASSERT_TRUE(std::equal(out.At(x, y), out.At(x, y) + out.step, want)) << x << "," << y;
            }
    }
}

TEST(Glass, GreyDepthsMoveTheirSamples) {
    for (const Depth &depth : {Depth{"gray8", 8, PLAT_ORDER_GRAY}, Depth{"gray16", 16, PLAT_ORDER_GRAY}}) {
        TestBitmap b(30, 20, depth);
        // Values repeat after 256, which is 8 rows and 16 columns further on, so neighbours still
        // differ. The 16-bit depth gets the same small numbers.
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x) b.SetSample(x, y, 0, static_cast<uint32_t>(y * 30 + x) & 0xFF);
        const Image in(b);
        ASSERT_EQ(Fx_GlassEffectBitmap(b.get(), 4, 4, kSizes), RC_SUCCESS);
        // Blocks of 4 give columns 0, 2, then 0, 2, 4, 6, then 4, 6, 8, 10. At the far edge column
        // 28 reads 28, and column 29 would read 30, so it shows itself.
        const auto columns = Layout(0, 30, 4, false), rows = Layout(0, 20, 4, true);
        const Image out(b);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                ASSERT_EQ(out.At(x, y)[0], in.At(columns[static_cast<size_t>(x)], rows[static_cast<size_t>(y)])[0]);
    }
}

} // namespace
