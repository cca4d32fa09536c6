// Dry: checks, a brute-force reference (window extremes per channel, the
// luminance choice) for small and oversized windows on every layout, the
// worked 100 / 90 / 109..111 example, images that must stay, and regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/diagnostics.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kGray16{"gray16", 16, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
const Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};
const Depth kBgr64{"bgr64", 64, PLAT_ORDER_BGR};

// N = 0 is combined with the depth and storage faults to show that those are reported first. A
// null bitmap gives RC_BITMAP_NOT_ALLOCATED here, not RC_NULL_ARGUMENT.
TEST(Dry, Checks) {
    EXPECT_EQ(Fx_DryBitmap(nullptr, 3), RC_BITMAP_NOT_ALLOCATED);
    TestBitmap g32(4, 4, Depth{"g32", 32, 2});
    EXPECT_EQ(Fx_DryBitmap(g32.get(), 0), RC_GRAY32_NOT_SUPPORTED);
    TestBitmap b(6, 5, kBgr24);
    b.FillNoise(2);
    const auto before = b.StoredBytes();
    b->flags |= 0x200;
    EXPECT_EQ(Fx_DryBitmap(b.get(), 0), RC_STORAGE_NOT_SUPPORTED);
    // The flag has to be cleared again, since the later calls share this bitmap and would
    // otherwise stop at the storage check.
    b->flags &= ~0x200u;
    EXPECT_EQ(Fx_DryBitmap(b.get(), 0), RC_BAD_PARAMETER);
    const int64_t unchanged = fx::diag::UnchangedSignals();
    // A window of one pixel holds only the pixel itself, so the call succeeds without work and
    // says so with one "unchanged" signal.
    EXPECT_EQ(Fx_DryBitmap(b.get(), 1), RC_SUCCESS);
    EXPECT_EQ(fx::diag::UnchangedSignals(), unchanged + 1);
    fxtest::MemoryCheck memory;
    // The largest window passes the range check and must end in a clean memory error, with no
    // block left behind and the pixels as they were.
    EXPECT_EQ(Fx_DryBitmap(b.get(), 0x7FFFFFFF), RC_OUT_OF_MEMORY);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
    EXPECT_EQ(b.StoredBytes(), before);
}

// The reference: per channel the window's min and max, then the choice.
std::vector<uint32_t> Reference(const TestBitmap &b, int32_t n) {
    const int32_t w = b.width(), h = b.height(), step = b.PixelStep();
    std::vector<uint32_t> out = b.Samples();
    const std::vector<uint32_t> in = out;
    const auto at = [&](int32_t x, int32_t y, int32_t c) {
        return in[(static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * step + c];
    };
    const auto lum = [](const uint32_t *p) { return static_cast<int32_t>((5 * p[1] + 2 * p[2] + p[0] + 4) >> 3); };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t hi[4] = {}, lo[4] = {}, src[4] = {};
            for (int32_t c = 0; c < step; ++c) {
                hi[c] = 0;
                lo[c] = UINT32_MAX;
                src[c] = at(x, y, c);
                for (int32_t dy = -(n - 1) / 2; dy <= n / 2; ++dy)
                    for (int32_t dx = -(n - 1) / 2; dx <= n / 2; ++dx) {
                        hi[c] = std::max(hi[c], at(x + dx, y + dy, c));
                        lo[c] = std::min(lo[c], at(x + dx, y + dy, c));
                    }
            }
            uint32_t *o = &out[(static_cast<size_t>(y) * w + x) * step];
            if (step == 3) {
                const bool up = std::abs(lum(hi) - lum(src)) < std::abs(lum(lo) - lum(src));
                for (int32_t c = 0; c < 3; ++c) o[c] = up ? hi[c] : lo[c];
            } else {
                for (int32_t c = 0; c < step; ++c) {
                    const auto v = static_cast<int64_t>(src[c]);
                    o[c] = std::llabs(int64_t{hi[c]} - v) < std::llabs(int64_t{lo[c]} - v) ? hi[c] : lo[c];
                }
            }
        }
    return out;
}

TEST(Dry, MatchesTheBruteForceWindow) {
    // Small windows, one past the bitmap, and large ones on a row wider than them.
    struct Shape {
        int32_t width, height;
        std::vector<int32_t> windows;
    };
    const Shape shapes[] = {{13, 9, {2, 3, 4, 5, 6, 23}}, {90, 3, {63, 64, 65, 70}}};
    for (const Shape &shape : shapes)
        for (const Depth &d : {kGray8, kGray16, kBgr24, kBgr32, kBgr48, kBgr64})
            for (int32_t n : shape.windows) {
                TestBitmap b(shape.width, shape.height, d);
                b.FillNoise(static_cast<uint32_t>(n) * 7 + 1);
                const auto want = Reference(b, n);
                ASSERT_EQ(Fx_DryBitmap(b.get(), static_cast<uint32_t>(n)), RC_SUCCESS);
                ASSERT_EQ(b.Samples(), want) << d.name << " " << shape.width << "x" << shape.height << " N " << n;
            }
}

// A window far taller and wider than the bitmap only repeats its edges:
// every pixel's window holds the whole bitmap, as one just large enough to
// cover it does, and every bitmap row is read once, not once per window row.
TEST(Dry, HugeWindowsOnlyRepeatTheEdges) {
    struct Case {
        Depth depth;
        int32_t width, height;
        uint32_t n;
        bool region;
    };
    const Case cases[] = {
        {kGray8, 20, 5, 5000000, false}, {kBgr24, 20, 5, 10000001, true}, {kBgr32, 3, 1, 9999999, false},
        {kGray16, 1, 1, 10000000, false}, {kGray16, 1, 7, 16777216, false}, {kBgr48, 20, 5, 10000000, true},
        {kBgr64, 4, 3, 777778, false},
    };
    for (const Case &c : cases) {
        TestBitmap b(c.width, c.height, c.depth);
        b.FillNoise(c.n % 1000 + static_cast<uint32_t>(c.width));
        const TestBitmap original = b.Clone();
        const auto covering = Reference(b, 2 * std::max(c.width, c.height) + 1);
        if (c.region) fxtest::SetRegionRect(b.get(), 1, 1, c.width - 1, c.height - 1);
        fx::diag::ResetCalls();
        ASSERT_EQ(Fx_DryBitmap(b.get(), c.n), RC_SUCCESS) << c.depth.name << " N " << c.n;
        EXPECT_LE(fx::diag::Calls(fx::diag::Fault::RowGet), c.height) << c.depth.name << " N " << c.n;
        const int32_t step = b.PixelStep();
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                for (int32_t s = 0; s < step; ++s) {
                    const bool inside = !c.region || fxtest::InRegion(b.get(), x, y);
                    const uint32_t want = inside ? covering[(static_cast<size_t>(y) * c.width + x) * step + s]
                                                 : original.Sample(x, y, s);
                    ASSERT_EQ(b.Sample(x, y, s), want) << c.depth.name << " N " << c.n << " at " << x << "," << y;
                }
    }
}

// Rows computed on workers, many in flight over a window that holds every
// row or only a few: the pixels of one thread.
TEST(Dry, WorkersGiveTheRowsOfOneThread) {
    struct Case {
        Depth depth;
        int32_t width, height;
        uint32_t n;
        bool region;
    };
    const Case cases[] = {{kBgr24, 3, 61, 2, false}, {kBgr24, 3, 61, 9, true},        {kGray8, 5, 40, 200, false},
                          {kBgr48, 4, 37, 6, true},  {kGray16, 2, 50, 1000001, false}, {kBgr64, 9, 30, 45, false}};
    for (const Case &c : cases) {
        TestBitmap source = TestBitmap::Card(c.width, c.height, c.depth);
        if (c.region) fxtest::SetRegionEllipse(source.get(), 0, 3, c.width, c.height - 2);
        std::vector<uint8_t> alone;
        for (int32_t workers : {1, 2, 7}) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = source.Clone();
            ASSERT_EQ(Fx_DryBitmap(b.get(), c.n), RC_SUCCESS);
            if (workers == 1) alone = b.StoredBytes();
            else EXPECT_EQ(b.StoredBytes(), alone) << c.depth.name << " N " << c.n << " workers " << workers;
        }
    }
}

// A grey 100 whose window holds 90 and 109 becomes 109; 110 is a tie and
// gives 90; 111 gives 90.
TEST(Dry, WorkedExampleAndImagesThatStay) {
    for (const auto &[high, want] : {std::pair{109u, 109u}, std::pair{110u, 90u}, std::pair{111u, 90u}}) {
        TestBitmap b(3, 1, kGray8);
        b.SetRow(0, {90, 100, high});
        ASSERT_EQ(Fx_DryBitmap(b.get(), 3), RC_SUCCESS);
        EXPECT_EQ(b.Sample(1, 0), want) << high;
    }
    for (const Depth &d : {kGray8, kBgr24, kBgr48}) {
        TestBitmap flat(10, 8, d);
        ASSERT_EQ(PlatFillBitmap(flat.get(), 0x405060), RC_SUCCESS);
        const auto before = flat.StoredBytes();
        ASSERT_EQ(Fx_DryBitmap(flat.get(), 4), RC_SUCCESS);
        EXPECT_EQ(flat.StoredBytes(), before) << d.name;
        TestBitmap dot(10, 8, d);
        ASSERT_EQ(PlatFillBitmap(dot.get(), 0), RC_SUCCESS);
        // A lone white dot stays: at the dot the maximum is its own value at distance 0, and at
        // its black neighbours the minimum is. A filter that always took one extreme would erase
        // or spread it.
        for (int32_t c = 0; c < dot.PixelStep(); ++c) dot.SetSample(4, 4, c, dot.SampleBits() == 16 ? 65535 : 255);
        const auto single = dot.StoredBytes();
        ASSERT_EQ(Fx_DryBitmap(dot.get(), 5), RC_SUCCESS);
        EXPECT_EQ(dot.StoredBytes(), single) << d.name;
    }
}

// The run without a region is the reference inside the ellipse, so windows at its edge have to
// read the pixels outside it as well.
TEST(Dry, RegionAndEmptyRectangle) {
    TestBitmap b = TestBitmap::Card(20, 14, kBgr24);
    const TestBitmap original = b.Clone();
    TestBitmap whole = b.Clone();
    ASSERT_EQ(Fx_DryBitmap(whole.get(), 3), RC_SUCCESS);
    fxtest::SetRegionEllipse(b.get(), 2, 1, 18, 13);
    ASSERT_EQ(Fx_DryBitmap(b.get(), 3), RC_SUCCESS);
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t s = 0; s < 3; ++s) {
                const TestBitmap &want = fxtest::InRegion(b.get(), x, y) ? whole : original;
                ASSERT_EQ(b.Sample(x, y, s), want.Sample(x, y, s)) << x << "," << y;
            }
    TestBitmap e = TestBitmap::Card(6, 6, kBgr24);
    // A mask of zeros selects no pixel. The effect must take that as success with nothing to do,
    // not as an error or as "no region".
    const uint8_t none[36] = {};
    ASSERT_EQ(PlatSetRegionMask(e.get(), nullptr, none, 6, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = e.StoredBytes();
    fxtest::ProgressRecorder progress;
    EXPECT_EQ(Fx_DryBitmap(e.get(), 3), RC_SUCCESS);
    EXPECT_EQ(e.StoredBytes(), before);
}

} // namespace
