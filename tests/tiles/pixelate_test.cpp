// Pixelate: check order, cell layouts worked out by hand (fractional
// widths, clamped sizes, rings and sectors), the mix, regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "support/effect_checks.h"
#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24;
using tiletest::Image;

namespace {

// Runs Fx_PixelateBitmap in place on small bitmaps and compares the result with pictures built
// another way. The rectangular and polar tests snapshot the noise as an Image before the call,
// then give Expected a function that numbers the cells; only that function differs between them.
// The region test takes its reference from the effect itself, run on a bitmap cropped to the
// region's bounds, and the worker test compares with a one-worker run. The snapshot has to come
// before the call, because the call overwrites the pixels it read. The first test looks at return
// codes, using records damaged in one or more ways.
constexpr uint32_t kRectSizes = PIXELATE_RECT_CELLS | PIXELATE_WIDTH_SIZE | PIXELATE_HEIGHT_SIZE;
// With the count flags, a and b say how many cells fit across and down, so a cell may be a
// fractional number of pixels wide. With the size flags they are pixels per cell.
constexpr uint32_t kRectCounts = PIXELATE_RECT_CELLS | PIXELATE_WIDTH_COUNT | PIXELATE_HEIGHT_COUNT;
// For polar cells the width flags govern the sectors (degrees, or how many) and the height flags
// the rings (pixels, or how many).
constexpr uint32_t kPolarSizes = PIXELATE_POLAR_CELLS | PIXELATE_WIDTH_SIZE | PIXELATE_HEIGHT_SIZE;

// Puts the centre last so that rectangular cases can leave it out; the effect itself takes it
// before the flags.
int Pixelate(TestBitmap &b, int32_t a, int32_t bb, uint32_t opacity, uint32_t flags, POINT c = {0, 0}) {
    return Fx_PixelateBitmap(b.get(), a, bb, opacity, c, flags);
}

// Order is shown by rows that break two rules at once: the code expected is that of the earlier
// check. The "storage kind" row also has flags 0, a bad parameter, yet must report the storage
// kind.
TEST(Pixelate, ChecksInOrderAndChangeNothing) {
    EXPECT_EQ(Fx_PixelateBitmap(nullptr, 2, 2, 100, POINT{0, 0}, kRectSizes), RC_BITMAP_NOT_ALLOCATED);
    // One call and its expected code. A structSize of 168 gets past the size check and 100 does
    // not; extraFlags and clearFlags alter the record's own flags, while `flags` goes to the
    // effect.
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags, clearFlags;
        int32_t a, b;
        uint32_t opacity, flags;
        POINT centre;
        int expected;
    };
    // 12 x 8 stored, seen in orientation 6 as 8 x 12.
    const Case cases[] = {
        {"allocated flag before size", 24, 1, 100, 0, PLAT_BITMAP_ALLOCATED, 2, 2, 100, kRectSizes, {}, RC_BITMAP_NOT_ALLOCATED},
        {"size before storage kind", 24, 1, 100, 0x200, 0, 2, 2, 100, kRectSizes, {}, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, 0, 2, 2, 100, kRectSizes, {}, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, 0, 2, 2, 100, 0, {}, RC_STORAGE_NOT_SUPPORTED},
        {"no size flag", 24, 1, 168, 0, 0, 2, 2, 100, PIXELATE_RECT_CELLS, {}, RC_BAD_PARAMETER},
        {"bit 12 fails both groups", 24, 1, 168, 0, 0, 2, 2, 100, 0x1112, {}, RC_BAD_PARAMETER},
        {"0x112 accepted", 24, 1, 168, 0, 0, 2, 2, 100, 0x112, {}, RC_SUCCESS},
        {"height group alone", 24, 1, 168, 0, 0, 2, 2, 100, PIXELATE_RECT_CELLS | PIXELATE_HEIGHT_SIZE, {}, RC_SUCCESS},
        {"no cell kind", 24, 1, 168, 0, 0, 2, 2, 100, PIXELATE_WIDTH_SIZE, {}, RC_BAD_PARAMETER},
        {"both cell kinds", 24, 1, 168, 0, 0, 2, 2, 100, PIXELATE_WIDTH_SIZE | 0x30, {}, RC_BAD_PARAMETER},
        {"opacity 0 before its range and the mode", 24, 1, 168, 0, 0, 0, 0, 0, kRectSizes | 7, {}, RC_SUCCESS},
        {"opacity 101", 24, 1, 168, 0, 0, 2, 2, 101, kRectSizes, {}, RC_BAD_PARAMETER},
        {"mode 3", 24, 1, 168, 0, 0, 2, 2, 100, kRectSizes | 3, {}, RC_BAD_PARAMETER},
        {"size a 0", 24, 1, 168, 0, 0, 0, 2, 100, kRectSizes, {}, RC_VALUE_OUT_OF_RANGE},
        {"size b -1", 24, 1, 168, 0, 0, 2, -1, 100, kRectSizes, {}, RC_VALUE_OUT_OF_RANGE},
        {"count across the width", 24, 1, 168, 0, 0, 12, 2, 100, kRectCounts, {}, RC_SUCCESS},
        {"count beyond the width", 24, 1, 168, 0, 0, 13, 2, 100, kRectCounts, {}, RC_VALUE_OUT_OF_RANGE},
        {"count beyond the height", 24, 1, 168, 0, 0, 2, 9, 100, kRectCounts, {}, RC_VALUE_OUT_OF_RANGE},
        {"sectors 361", 24, 1, 168, 0, 0, 361, 2, 100, PIXELATE_POLAR_CELLS | PIXELATE_WIDTH_COUNT, {6, 4}, RC_VALUE_OUT_OF_RANGE},
        {"sectors 360", 24, 1, 168, 0, 0, 360, 2, 100, PIXELATE_POLAR_CELLS | PIXELATE_WIDTH_COUNT, {6, 4}, RC_SUCCESS},
        {"centre one pixel out", 24, 1, 168, 0, 0, 30, 2, 100, kPolarSizes, {-1, 8}, RC_SUCCESS},
        {"centre two pixels out", 24, 1, 168, 0, 0, 30, 2, 100, kPolarSizes, {-2, 4}, RC_VALUE_OUT_OF_RANGE},
        {"centre on the far corner", 24, 1, 168, 0, 0, 30, 2, 100, kPolarSizes, {12, 8}, RC_SUCCESS},
        {"centre past the bottom", 24, 1, 168, 0, 0, 30, 2, 100, kPolarSizes, {4, 9}, RC_VALUE_OUT_OF_RANGE},
        {"rings by the billion", 24, 1, 168, 0, 0, 30, INT32_MAX, 100, PIXELATE_POLAR_CELLS | PIXELATE_HEIGHT_COUNT,
         {6, 4}, RC_OUT_OF_MEMORY},
    };
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) { return Fx_PixelateBitmap(b, c.a, c.b, c.opacity, c.centre, c.flags); };
        // The 6 is the orientation. The limits follow the stored 12 x 8 and not the 8 x 12 view: a
        // count of 12 across the width passes although the view is 8 wide, and 9 down is refused
        // although the view is 12 high.
        const fxtest::Damaged d{12, 8, Depth{"", c.bits, c.order}, 3, c.structSize, c.extraFlags, 6, c.clearFlags};
        const fxtest::DamagedCall r = fxtest::CallDamaged(d, call, c.what);
        EXPECT_EQ(r.code, c.expected) << c.what;
        // The opacity 0 row also has zero sizes and a bad mode, and still expects success. A
        // success code alone would not show that the call returned early, so the pixels are
        // compared too.
        if (c.opacity == 0) {
            EXPECT_TRUE(r.pixelsKept) << c.what;
        }
    }
}

// The expected picture: every pixel of a cell gets the cell's value by
// `mode`, mixed by opacity. cellOf(x, y) numbers the cells.
template <class CellOf>
std::vector<uint32_t> Expected(const Image &in, uint32_t mode, uint32_t opacity, int32_t maxSample, CellOf cellOf) {
    // Keyed by cell number, with one running value per colour sample. Sums are 64 bits wide, so
    // 16-bit samples cannot overflow them at these picture sizes.
    std::map<int64_t, std::vector<uint64_t>> acc;
    std::map<int64_t, uint64_t> count;
    // Grey has one sample; other layouts use the first three. A fourth sample is never folded or
    // mixed and reaches the result through the copy of `in`.
    const int32_t samples = in.step == 1 ? 1 : 3;
    // This pass must cover the whole picture before any pixel is mixed, because a cell's value is
    // not known until its last pixel has been seen.
    for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x) {
            auto &a = acc[cellOf(x, y)];
            // An empty vector marks a cell met for the first time. The minimum starts at the
            // largest value so that the first sample replaces it; the maximum and the sum start at
            // 0.
            if (a.empty()) a.assign(static_cast<size_t>(samples), mode == PIXELATE_MIN ? UINT64_MAX : 0);
            for (int32_t s = 0; s < samples; ++s) {
                const uint64_t v = in.At(x, y)[s];
                a[static_cast<size_t>(s)] = mode == PIXELATE_MAX   ? std::max(a[static_cast<size_t>(s)], v)
                                            : mode == PIXELATE_MIN ? std::min(a[static_cast<size_t>(s)], v)
                                                                   : a[static_cast<size_t>(s)] + v;
            }
            ++count[cellOf(x, y)];
        }
    Image out = in;
    for (int32_t y = 0; y < in.height; ++y)
        for (int32_t x = 0; x < in.width; ++x)
            for (int32_t s = 0; s < samples; ++s) {
                uint64_t cell = acc[cellOf(x, y)][static_cast<size_t>(s)];
                // The average is truncated, not rounded: a sum of 11 over 4 pixels gives 2.
                if (mode == PIXELATE_AVERAGE) cell /= count[cellOf(x, y)];
                // Both products are added before the one division, and the order shows in the
                // result. At opacity 33, sample 201 and cell value 101 give (13467 + 3333) / 100 =
                // 168; dividing each product first would give 134 + 33 = 167. Opacity must not
                // exceed 100, or the unsigned subtraction wraps.
                const uint64_t v = ((100 - opacity) * uint64_t{in.At(x, y)[s]} + opacity * cell) / 100;
                out.At(x, y)[s] = static_cast<uint32_t>(std::min<uint64_t>(v, static_cast<uint64_t>(maxSample)));
            }
    return out.samples;
}

// Tries each layout on each depth with three modes and three opacities. Opacity 33 leaves
// remainders in the mix, so it also pins down the truncation.
TEST(Pixelate, RectangularCellsByHand) {
    struct Case {
        const char *what;
        int32_t width, height, a, b;
        uint32_t flags;
        // Column and row are written out by hand so that the expected layout does not repeat the
        // effect's own arithmetic. In the first case the edge lies at 3.33, so pixel 3, which
        // starts before it, still belongs to column 0. The lambdas must stay without captures to
        // convert to these plain pointers.
        int32_t (*column)(int32_t x);
        int32_t (*row)(int32_t y);
    };
    const Case cases[] = {
        // 3 across 10 pixels: 3.333 wide, columns 0-3, 4-6, 7-9.
        {"3 across 10", 10, 6, 3, 2, kRectCounts, [](int32_t x) { return x <= 3 ? 0 : x <= 6 ? 1 : 2; },
         [](int32_t y) { return y / 3; }},
        {"4 x 3 pixels with partial cells", 10, 7, 4, 3, kRectSizes, [](int32_t x) { return x / 4; },
         [](int32_t y) { return y / 3; }},
        {"sizes beyond the rectangle clamp to one cell", 10, 7, 50, 70, kRectSizes, [](int32_t) { return 0; },
         [](int32_t) { return 0; }},
        {"1 x 1 with a count flag runs", 5, 4, 1, 1, kRectCounts, [](int32_t) { return 0; }, [](int32_t) { return 0; }},
        {"one pixel per cell", 6, 5, 6, 5, kRectCounts, [](int32_t x) { return x; }, [](int32_t y) { return y; }},
    };
    for (const Depth &depth : fxtest::kEffectDepths)
        for (const Case &c : cases)
            for (uint32_t mode : {PIXELATE_MAX, PIXELATE_MIN, PIXELATE_AVERAGE})
                for (uint32_t opacity : {100u, 50u, 33u}) {
                    // A new bitmap for each combination, since the previous call has already
                    // changed its own.
                    TestBitmap b(c.width, c.height, depth);
                    b.FillNoise(c.width * 7 + mode);
                    const Image in(b);
                    ASSERT_EQ(Pixelate(b, c.a, c.b, opacity, c.flags | mode), RC_SUCCESS) << c.what;
                    const int32_t maxSample = b.SampleBits() == 16 ? 65535 : 255;
                    // Row times 1000 plus column is unique as long as there are fewer than 1000
                    // columns; the widest case has 6.
                    const auto expected = Expected(in, mode, opacity, maxSample, [&](int32_t x, int32_t y) {
                        return int64_t{c.row(y)} * 1000 + c.column(x);
                    });
                    ASSERT_EQ(Image(b).samples, expected) << c.what << ", " << depth.name << ", mode " << mode
                                                         << ", opacity " << opacity;
                    // States the rule for the fourth sample separately from the model: it keeps
                    // its input value in every mode and at every opacity tried.
                    if (depth.bitsPerPixel == 32) {
                        for (int32_t y = 0; y < c.height; ++y)
                            for (int32_t x = 0; x < c.width; ++x) ASSERT_EQ(Image(b).At(x, y)[3], in.At(x, y)[3]);
                    }
                }
}

TEST(Pixelate, OneByOneSizesReturnWithoutTheWidthCount) {
    // With the height count flag, b = 1 would mean one cell as tall as the picture, and averaging
    // would change the noise. The bytes must still stay as they were, so the early return depends
    // on the two values of 1 and the width flag, not on the height flag. The same values with the
    // width count flag do run, as the rectangular cases show.
    for (uint32_t height : {PIXELATE_HEIGHT_SIZE, PIXELATE_HEIGHT_COUNT}) {
        TestBitmap b(9, 7, kBgr24);
        b.FillNoise(1);
        const auto before = b.StoredBytes();
        EXPECT_EQ(Pixelate(b, 1, 1, 100, PIXELATE_RECT_CELLS | PIXELATE_WIDTH_SIZE | height | PIXELATE_AVERAGE),
                  RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before);
    }
}

TEST(Pixelate, PolarCellsBySectorAndRing) {
    struct Case {
        const char *what;
        int32_t a, b;
        uint32_t flags;
        POINT centre;
    };
    const Case cases[] = {
        {"45 degrees, rings of 4", 45, 4, kPolarSizes, {8, 6}},
        {"5 sectors, 3 rings, centre off the corner", 5, 3,
         PIXELATE_POLAR_CELLS | PIXELATE_WIDTH_COUNT | PIXELATE_HEIGHT_COUNT, {-1, -1}},
        {"one ring: width beyond the farthest corner", 90, 500, kPolarSizes, {3, 9}},
        {"sector angle clamped to 360", 1000, 5, kPolarSizes, {16, 12}},
    };
    for (const Depth &depth : fxtest::kEffectDepths)
        for (const Case &c : cases)
            for (uint32_t mode : {PIXELATE_MAX, PIXELATE_AVERAGE}) {
                TestBitmap b(16, 12, depth);
                b.FillNoise(5 + mode);
                const Image in(b);
                ASSERT_EQ(Pixelate(b, c.a, c.b, 100, c.flags | mode, c.centre), RC_SUCCESS) << c.what;
                // The geometry as the manual gives it.
                const double angleStep = (c.flags & PIXELATE_WIDTH_COUNT) ? 360.0 / c.a : std::min(c.a, 360);
                // Distance from the centre to the farther side, also for a centre outside the
                // picture. Centre {8, 6} gives 8 and 6, so D is 10; centre {-1, -1} gives 17 and
                // 13, so D is about 21.4.
                const int64_t dx = std::max<int64_t>(c.centre.x, 16 - c.centre.x);
                const int64_t dy = std::max<int64_t>(c.centre.y, 12 - c.centre.y);
                const double D = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                // Used only to detect that no whole ring fits; the ring of a pixel comes from
                // ringWidth.
                int64_t rings = (c.flags & PIXELATE_HEIGHT_COUNT) ? c.b : static_cast<int64_t>(D / c.b);
                double ringWidth = (c.flags & PIXELATE_HEIGHT_COUNT) ? D / c.b : c.b;
                // Centre {3, 9} gives D of about 15.81, and a width of 500 leaves no whole ring,
                // so the width becomes D. The farthest pixel, {15, 0}, is 15 away and still falls
                // in ring 0.
                if (rings == 0) ringWidth = D;
                const int32_t maxSample = b.SampleBits() == 16 ? 65535 : 255;
                const auto expected = Expected(in, mode, 100, maxSample, [&](int32_t x, int32_t y) {
                    const double ddx = x - c.centre.x, ddy = y - c.centre.y;
                    // The factor is a little above 180 / pi, and pixels lying exactly on a sector
                    // edge depend on it. Straight above the centre the angle comes to just under
                    // 270, so with 45 degree sectors the pixel lands in sector 5 instead of 6. A
                    // more exact constant would move such pixels.
                    double angle = std::atan2(ddy, ddx) * 57.29577951471995;
                    if (angle < 0) angle += 360;
                    // The ring is not clamped to the count. With centre {8, 6} and rings of 4,
                    // pixel {0, 0} is 10 away and gets ring 2, although only rings 0 and 1 are
                    // whole; the remainder forms a ring of its own.
                    const auto ring = static_cast<int64_t>(std::sqrt(ddx * ddx + ddy * ddy) / ringWidth);
                    // Ring 0 is not split into sectors. A tiny negative angle plus 360 can round
                    // to exactly 360, which would otherwise start a sector past the last one.
                    const int64_t sector = ring == 0 || angle == 360 ? 0 : static_cast<int64_t>(angle / angleStep);
                    return sector * 100000 + ring;
                });
                ASSERT_EQ(Image(b).samples, expected) << c.what << ", " << depth.name;
                // The case is picked by the start of its text, so rewording that text would
                // silently skip this check.
                if (std::string(c.what).rfind("one ring", 0) == 0) {
                    // Two cells: the centre ring and everything else.
                    std::set<std::vector<uint32_t>> colours;
                    const Image out(b);
                    // Only the colour samples are collected; a fourth sample keeps its noise and
                    // would make equal cells look different.
                    for (int32_t y = 0; y < 12; ++y)
                        for (int32_t x = 0; x < 16; ++x)
                            colours.insert(std::vector<uint32_t>(out.At(x, y), out.At(x, y) + std::min(out.step, 3)));
                    EXPECT_LE(colours.size(), 2u) << depth.name;
                }
            }
}

// The minimum suits this test: a dark pixel inside the bounds but outside the ellipse can set its
// cell's value, so leaving such pixels out of the fold would show.
TEST(Pixelate, RegionCellsCountTheirWholeBoundsButChangeOnlyTheRegion) {
    for (const Depth &depth : fxtest::kEffectDepths) {
        TestBitmap b(14, 10, depth), whole(14, 10, depth);
        b.FillNoise(8);
        whole.FillNoise(8);
        const Image before(b);
        fxtest::SetRegionEllipse(b.get(), 2, 1, 12, 9);
        RECT bounds;
        PlatGetRegionBounds(b.get(), nullptr, &bounds);
        ASSERT_EQ(Pixelate(b, 3, 3, 100, kRectSizes | PIXELATE_MIN), RC_SUCCESS);
        // The same cells cut from a bitmap of the bounds' size.
        const int32_t bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
        // The crop has no region, so its cells start at its own corner and all its pixels are
        // changed, which gives the values expected inside the ellipse.
        TestBitmap crop(bw, bh, depth);
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x)
                for (int32_t s = 0; s < b.PixelStep(); ++s)
                    crop.SetSample(x, y, s, before.At(bounds.left + x, bounds.top + y)[s]);
        ASSERT_EQ(Pixelate(crop, 3, 3, 100, kRectSizes | PIXELATE_MIN), RC_SUCCESS);
        const Image out(b), cropped(crop);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 14; ++x) {
                const bool inside = fxtest::InRegion(b.get(), x, y);
                // A pixel in the region is also within the bounds, so the shifted coordinates stay
                // inside the crop. Outside the region the input must remain.
                const uint32_t *want = inside ? cropped.At(x - bounds.left, y - bounds.top) : before.At(x, y);
                for (int32_t s = 0; s < b.PixelStep(); ++s)
                    ASSERT_EQ(out.At(x, y)[s], want[s]) << depth.name << " " << x << "," << y;
            }
    }
}

TEST(Pixelate, EmptyRegionIsRefused) {
    TestBitmap b(10, 10, kBgr24);
    // Left equals right and top equals bottom, so nothing is selected. Setting such a region
    // succeeds; it is the effect that refuses it.
    const RECT none{3, 3, 3, 3};
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &none, PLAT_REGION_SET), RC_SUCCESS);
    EXPECT_EQ(Pixelate(b, 2, 2, 100, kRectSizes), RC_EMPTY_REGION);
}

// Cell rows folded as bands on workers, polar map rows computed ahead and
// mixed rows on workers give the bytes of one thread: bands of fractional
// depth, one band for the whole picture, many bands for few slots, a
// region, every mode and the sample layouts.
TEST(Pixelate, WorkersGiveTheSameBytes) {
    struct WorkerCase {
        const char *what;
        Depth depth;
        int32_t a, b;
        uint32_t opacity, flags;
        POINT centre;
        bool region;
    };
    // The picture is 57 x 131, so 7 counted rows are about 18.7 pixels deep and bands meet inside
    // a pixel row, while a size of 200 exceeds the height and leaves one band.
    const WorkerCase cases[] = {
        {"fractional bands", kBgr24, 5, 7, 100, kRectCounts | PIXELATE_AVERAGE, {}, false},
        {"one band", kBgr24, 6, 200, 70, kRectSizes | PIXELATE_MAX, {}, false},
        {"bands of one row", fxtest::kGray8, 3, 1, 100, kRectSizes | PIXELATE_MIN, {}, false},
        {"deep samples", fxtest::kBgr48, 4, 3, 55, kRectSizes | PIXELATE_AVERAGE, {}, true},
        {"fourth sample", fxtest::kBgr32, 9, 13, 100, kRectCounts | PIXELATE_MAX, {}, true},
        {"polar", kBgr24, 30, 6, 80, kPolarSizes | PIXELATE_AVERAGE, {20, 50}, false},
        {"polar grey region", fxtest::kGray16, 45, 9, 100, kPolarSizes | PIXELATE_MIN, {12, 100}, true},
    };
    for (const WorkerCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the same picture and region anew for each worker count, so the count is the only
        // thing that differs between runs.
        const auto run = [&](int32_t workers) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = TestBitmap::Card(57, 131, c.depth);
            if (c.region) fxtest::SetRegionEllipse(b.get(), 4, 9, 50, 120);
            // Declared once the bitmap and region exist, as both are still alive when zero
            // outstanding blocks are expected.
            fxtest::MemoryCheck memory;
            EXPECT_EQ(Pixelate(b, c.a, c.b, c.opacity, c.flags, c.centre), RC_SUCCESS);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
            return b.StoredBytes();
        };
        const std::vector<uint8_t> alone = run(1);
        EXPECT_EQ(run(2), alone);
        EXPECT_EQ(run(7), alone);
    }
}

} // namespace
