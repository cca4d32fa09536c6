// Glow filter: argument checks per depth, the sliding histogram against a
// brute-force mean absolute difference over the clamped window, the level
// ties of the two sample widths, saturation, regions and empty rectangles.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/effect_checks.h"
#include "platform/diagnostics.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray12, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48, fxtest::kBgr64;

namespace {

// The glow of every sample, straight from the definition.
std::vector<uint32_t> BruteGlow(const TestBitmap &b, int64_t n, uint64_t gain, uint64_t level) {
    const auto in = b.Samples();
    // The step takes in a fourth sample where there is one, and it gets a glow like the others.
    const int32_t w = b.width(), h = b.height(), step = b.PixelStep();
    const bool wide = b.SampleBits() == 16;
    std::vector<uint32_t> out(in.size());
    // The window's n x n positions include the centre, whose difference is 0, so the mean is taken
    // over the other n x n - 1. N must be at least 2 here, as N 1 would divide by zero.
    const uint64_t m = static_cast<uint64_t>(n * n - 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t ch = 0; ch < step; ++ch) {
                const auto at = [&](int64_t u, int64_t v) {
                    u = std::clamp<int64_t>(u, 0, w - 1), v = std::clamp<int64_t>(v, 0, h - 1);
                    return static_cast<int64_t>(in[(static_cast<size_t>(v) * w + u) * step + ch]);
                };
                const int64_t c = at(x, y);
                uint64_t s = 0;
                // An even N reaches one pixel further down and right: N 4 covers -1 to +2, N 3
                // covers -1 to +1.
                for (int64_t v = y - (n - 1) / 2; v <= y + n / 2; ++v)
                    for (int64_t u = x - (n - 1) / 2; u <= x + n / 2; ++u) s += static_cast<uint64_t>(std::llabs(at(u, v) - c));
                uint64_t u;
                // The two widths round differently. For a sum of 20, N 3 and gain 3, 16-bit
                // samples multiply first and give 60 / 8 = 7, while 8-bit samples divide first and
                // give 3 x 2 = 6. The level test differs too: a result equal to the level passes
                // at 16 bits and fails at 8.
                if (wide) {
                    u = std::min<uint64_t>(65535, gain * s / m);
                    u = u >= level ? u : 0;
                } else {
                    u = std::min<uint64_t>(255, gain * (s / m));
                    u = u > level ? u : 0;
                }
                out[(static_cast<size_t>(y) * w + x) * step + ch] = static_cast<uint32_t>(u);
            }
    return out;
}

// The same glow with the clamped rows and columns counted by how often the
// window repeats them, so that it costs the bitmap's size for any N.
std::vector<uint32_t> RepeatedEdgeGlow(const TestBitmap &b, int64_t n, uint64_t gain, uint64_t level) {
    const auto in = b.Samples();
    const int32_t w = b.width(), h = b.height(), step = b.PixelStep();
    const bool wide = b.SampleBits() == 16;
    // How many window positions around `centre` clamp onto coordinate i.
    const auto times = [n](int64_t i, int64_t centre, int64_t size) -> uint64_t {
        const int64_t lo = centre - (n - 1) / 2, hi = centre + n / 2;
        // The first and last coordinates also collect the window positions beyond their edge. With
        // N 4, centre 0 and size 5 the window runs from -1 to 2: coordinate 0 counts twice, 1 and
        // 2 once, 3 and 4 not at all, which adds up to N. With size 1 the single coordinate takes
        // all N.
        const int64_t from = std::max(lo, i == 0 ? lo : i), to = std::min(hi, i == size - 1 ? hi : i);
        return to < from ? 0 : static_cast<uint64_t>(to - from + 1);
    };
    std::vector<uint32_t> out(in.size());
    const uint64_t m = static_cast<uint64_t>(n * n - 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t ch = 0; ch < step; ++ch) {
                const auto at = [&](int64_t u, int64_t v) {
                    return static_cast<int64_t>(in[(static_cast<size_t>(v) * w + u) * step + ch]);
                };
                const int64_t c = at(x, y);
                uint64_t s = 0;
                // The window is a rectangle, so the number of times a pixel is repeated is its row
                // count times its column count.
                for (int64_t v = 0; v < h; ++v)
                    for (int64_t u = 0; u < w; ++u)
                        s += static_cast<uint64_t>(std::llabs(at(u, v) - c)) * times(v, y, h) * times(u, x, w);
                uint64_t u;
                if (wide) {
                    // The product needs more than 64 bits: with N 16777216 the sum can come close
                    // to 2^64 by itself, and a gain of 3 would then wrap around.
                    const unsigned __int128 q = static_cast<unsigned __int128>(gain) * s / m;
                    u = q > 65535 ? 65535 : static_cast<uint64_t>(q);
                    u = u >= level ? u : 0;
                } else {
                    u = std::min<uint64_t>(255, gain * (s / m));
                    u = u > level ? u : 0;
                }
                out[(static_cast<size_t>(y) * w + x) * step + ch] = static_cast<uint32_t>(u);
            }
    return out;
}

TEST(GlowFilter, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags, n, level;
        int expected;
    };
    // The first three rows break several rules at once, so the expected code shows which check
    // comes first. The later rows take the level to the last accepted value of each sample width,
    // 255, 4095 or 65535, or one step past it. N 1 succeeds even with level 70000, so it returns
    // before the level is looked at.
    const Case cases[] = {
        {"size first", kBgr24, 100, 0x200, 0, 0, RC_WRONG_STRUCT_SIZE},
        {"grey 32", {"", 32, 2}, 168, 0x200, 0, 0, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind before N", kBgr24, 168, 0x200, 0, 0, RC_STORAGE_NOT_SUPPORTED},
        {"N 0", kBgr24, 168, 0, 0, 0, RC_BAD_PARAMETER},
        {"N 1 before the level", kBgr24, 168, 0, 1, 70000, RC_SUCCESS},
        {"level 255 at 8 bits", kGray8, 168, 0, 3, 255, RC_SUCCESS},
        {"level 256 at 8 bits", kGray8, 168, 0, 3, 256, RC_BAD_PARAMETER},
        {"level 256 at 32 bits", kBgr32, 168, 0, 3, 256, RC_BAD_PARAMETER},
        {"level 4095 at 12 bits", kGray12, 168, 0, 3, 4095, RC_SUCCESS},
        {"level 4096 at 12 bits", kGray12, 168, 0, 3, 4096, RC_BAD_PARAMETER},
        {"level 65535 at 16 bits", kGray16, 168, 0, 3, 65535, RC_SUCCESS},
        {"level 65535 at 64 bits", kBgr64, 168, 0, 3, 65535, RC_SUCCESS},
        {"level 65536 at 48 bits", kBgr48, 168, 0, 3, 65536, RC_BAD_PARAMETER},
    };
    EXPECT_EQ(Fx_GlowFilterBitmap(nullptr, 3, 1, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const fxtest::DamagedCall r = fxtest::CallDamaged(
            {6, 5, c.depth, 1, c.structSize, c.extraFlags},
            [&](BitmapRecord *b) { return Fx_GlowFilterBitmap(b, c.n, 10, c.level); }, c.what);
        EXPECT_EQ(r.code, c.expected) << c.what;
        // N 1 is a success that must leave the pixels alone; successful calls with N 3 may change
        // them.
        if (c.n == 1) {
            EXPECT_TRUE(r.pixelsKept) << c.what;
        }
    }
    TestBitmap noisy(6, 5, kBgr24);
    noisy.FillNoise(2);
    const auto before = noisy.StoredBytes();
    // The counter is compared with its value just before the call, so signals from the damaged
    // calls above do not matter.
    const int64_t signals = fx::diag::UnchangedSignals();
    EXPECT_EQ(Fx_GlowFilterBitmap(noisy.get(), 1, 10, 0), RC_SUCCESS);
    EXPECT_EQ(fx::diag::UnchangedSignals(), signals + 1);
    EXPECT_EQ(noisy.StoredBytes(), before);
}

TEST(GlowFilter, MatchesTheBruteForceWindow) {
    struct Case {
        Depth depth;
        uint32_t gain, level;
    };
    const Case cases[] = {{kGray8, 3, 10}, {kBgr24, 2, 0}, {kBgr32, 5, 40}, {kGray16, 3, 1000}, {kBgr48, 1, 0}};
    for (const Case &c : cases)
        for (int64_t n : {2, 3, 4, 7, 12, 16, 17, 23})
            for (int32_t width : {1, 5, 9, 30}) {
                TestBitmap b(width, 7, c.depth);
                // As the widths stay below 31, each pair of N and width gets a seed of its own.
                b.FillNoise(static_cast<uint32_t>(n * 31 + width));
                const auto expected = BruteGlow(b, n, c.gain, c.level);
                ASSERT_EQ(Fx_GlowFilterBitmap(b.get(), static_cast<uint32_t>(n), c.gain, c.level), RC_SUCCESS);
                ASSERT_EQ(b.Samples(), expected) << c.depth.name << " N " << n << " width " << width;
            }
}

// A window far taller and wider than the bitmap only repeats its edge rows
// and columns: the pixels are those of the repeats counted one by one, and
// every bitmap row is read once, not once per window row.
TEST(GlowFilter, HugeWindowsCountTheRepeatedEdges) {
    struct Case {
        Depth depth;
        int32_t width, height;
        uint32_t n, gain, level;
        bool region;
    };
    const Case cases[] = {
        {kGray8, 20, 5, 10000000, 3, 10, false},  {kBgr24, 20, 5, 10000001, 2, 0, true},
        {kBgr32, 3, 1, 9999999, 5, 4, false},     {kGray16, 1, 1, 10000000, 3, 0, false},
        {kGray16, 1, 7, 16777216, 3, 500, false}, {kBgr48, 20, 5, 10000000, 2, 1000, true},
        {kBgr64, 4, 3, 777777, 1, 0, false},      {kGray8, 6, 4, 31, 3, 5, true},
        {kBgr24, 20, 3, 16, 2, 0, true},          {kBgr32, 2, 2, 15, 9, 7, false},
        {kGray8, 9, 1, 4, 3, 0, false},           {kBgr24, 1, 1, 16, 5, 0, false},
    };
    for (const Case &c : cases) {
        TestBitmap b(c.width, c.height, c.depth);
        b.FillNoise(c.n % 1000 + static_cast<uint32_t>(c.width));
        const auto original = b.Samples();
        // The expected glow is worked out over the whole bitmap before a region is set, because
        // pixels outside the region still count in the windows of those inside.
        const auto expected = RepeatedEdgeGlow(b, c.n, c.gain, c.level);
        if (c.region) fxtest::SetRegionRect(b.get(), 1, 1, c.width - 1, c.height - 1);
        // The counters are cleared here so that the row reads checked below belong to this call
        // alone, not to the reads that built the expected values.
        fx::diag::ResetCalls();
        ASSERT_EQ(Fx_GlowFilterBitmap(b.get(), c.n, c.gain, c.level), RC_SUCCESS) << c.depth.name << " N " << c.n;
        EXPECT_LE(fx::diag::Calls(fx::diag::Fault::RowGet), c.height) << c.depth.name << " N " << c.n;
        const auto after = b.Samples();
        for (size_t i = 0; i < after.size(); ++i) {
            // Samples lie row by row, PixelStep() to a pixel, so the division gives the pixel's
            // index, which the width then splits into column and row.
            const auto pixel = static_cast<int32_t>(i / static_cast<size_t>(b.PixelStep()));
            const bool inside = !c.region || fxtest::InRegion(b.get(), pixel % c.width, pixel / c.width);
            ASSERT_EQ(after[i], inside ? expected[i] : original[i]) << c.depth.name << " N " << c.n << " sample " << i;
        }
    }
}

// Rows computed on workers, many in flight over a window that holds every
// row or only a few: the pixels of one thread.
TEST(GlowFilter, WorkersGiveTheRowsOfOneThread) {
    struct Case {
        Depth depth;
        int32_t width, height;
        uint32_t n;
        bool region;
    };
    // N 2 and 9 hold a few of 61 rows at a time, while N 200 over 40 rows and N 1000001 over 50
    // have each window take in the entire height.
    const Case cases[] = {{kBgr24, 3, 61, 2, false},   {kBgr24, 3, 61, 9, true},   {kGray8, 5, 40, 200, false},
                          {kBgr48, 4, 37, 6, true},    {kGray16, 2, 50, 1000001, false}, {kBgr32, 9, 30, 45, false}};
    for (const Case &c : cases) {
        TestBitmap source = TestBitmap::Card(c.width, c.height, c.depth);
        if (c.region) fxtest::SetRegionEllipse(source.get(), 0, 3, c.width, c.height - 2);
        std::vector<uint8_t> alone;
        // One worker has to come first, since its bytes are the reference for the runs with 2 and
        // 7.
        for (int32_t workers : {1, 2, 7}) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = source.Clone();
            ASSERT_EQ(Fx_GlowFilterBitmap(b.get(), c.n, 4, 2), RC_SUCCESS);
            if (workers == 1) alone = b.StoredBytes();
            else EXPECT_EQ(b.StoredBytes(), alone) << c.depth.name << " N " << c.n << " workers " << workers;
        }
    }
}

TEST(GlowFilter, BlackWhereNothingPassesAndTiesByWidth) {
    for (const Depth &depth : {kGray8, kBgr24, kBgr48}) {
        TestBitmap flat(7, 6, depth);
        // In a flat bitmap each difference is 0, so a gain of 1000 still gives 0. At level 0 the
        // 8-bit test rejects that 0 and the 16-bit test passes it, and both leave black.
        PlatFillBitmap(flat.get(), 0x405060);
        ASSERT_EQ(Fx_GlowFilterBitmap(flat.get(), 3, 1000, 0), RC_SUCCESS);
        for (uint32_t v : flat.Samples()) ASSERT_EQ(v, 0u) << depth.name << ": S = 0 never passes";

        TestBitmap noisy(7, 6, depth);
        noisy.FillNoise(4);
        ASSERT_EQ(Fx_GlowFilterBitmap(noisy.get(), 3, 0, 0), RC_SUCCESS);
        for (uint32_t v : noisy.Samples()) ASSERT_EQ(v, 0u) << depth.name << ": gain 0";
    }
    // A level equal to a result: black at 8 bits, kept at 16.
    for (const Depth &depth : {kGray8, kGray16}) {
        TestBitmap b(6, 6, depth);
        b.FillNoise(8);
        // Level 0 leaves the glow uncut, and the index is row 2, column 3 of a one-sample bitmap 6
        // wide. That glow then serves as the level, which makes a tie at this pixel.
        const uint32_t u = BruteGlow(b, 3, 2, 0)[2 * 6 + 3];
        // A glow of 0 would make the kept and the rejected result look alike, and the tie would
        // prove nothing.
        ASSERT_GT(u, 0u);
        ASSERT_EQ(Fx_GlowFilterBitmap(b.get(), 3, 2, u), RC_SUCCESS);
        EXPECT_EQ(b.Sample(3, 2), depth.bitsPerPixel == 8 ? 0 : u) << depth.name;
    }
    // 12-bit levels are scaled to 16 bits as (level << 4) | 0xF.
    TestBitmap g12(6, 6, kGray12);
    g12.FillNoise(8);
    // The reference compares 16-bit values, so it gets the scaled level: 100 becomes 1600 + 15 =
    // 1615, while the effect itself is given 100.
    const auto glow = BruteGlow(g12, 3, 1, (100 << 4) | 0xF);
    ASSERT_EQ(Fx_GlowFilterBitmap(g12.get(), 3, 1, 100), RC_SUCCESS);
    TestBitmap stored(6, 6, kGray12); // the expected levels as the 12-bit storage keeps them
    for (int32_t y = 0; y < 6; ++y)
        stored.SetRow(y, std::vector<uint32_t>(glow.begin() + y * 6, glow.begin() + y * 6 + 6));
    EXPECT_EQ(g12.Samples(), stored.Samples());
}

TEST(GlowFilter, HugeGainSaturatesWithoutOverflow) {
    TestBitmap b(5, 4, kBgr48);
    b.FillNoise(6);
    // N 300 divides by 89999. With this gain a sum of just 2 already gives 95444, beyond 65535, so
    // the noise must saturate every sample.
    ASSERT_EQ(Fx_GlowFilterBitmap(b.get(), 300, 0xFFFFFFFFu, 0), RC_SUCCESS);
    for (uint32_t v : b.Samples()) EXPECT_EQ(v, 65535u);
    TestBitmap g(5, 4, kGray8);
    g.FillNoise(6);
    ASSERT_EQ(Fx_GlowFilterBitmap(g.get(), 300, 0xFFFFFFFFu, 0), RC_SUCCESS);
    // At 8 bits the mean is truncated before the gain: a sum below 89999 stays 0 whatever the
    // gain, and a mean of 1 or more goes straight to 255, so nothing lies between.
    for (uint32_t v : g.Samples()) EXPECT_TRUE(v == 255 || v == 0);
    // A window of absurd size is refused before anything is allocated.
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Fx_GlowFilterBitmap(g.get(), 0xFFFFFFFFu, 1, 0), RC_OUT_OF_MEMORY);
    // 1u << 25 is twice the 16777216 that the huge-window test sees accepted, so the refusal
    // starts somewhere between the two.
    EXPECT_EQ(Fx_GlowFilterBitmap(g.get(), 1u << 25, 1, 0), RC_OUT_OF_MEMORY);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

TEST(GlowFilter, RegionsAndEmptyRectangles) {
    TestBitmap b = TestBitmap::Card(20, 14, kBgr32);
    TestBitmap whole = b.Clone();
    // The glow of the unrestricted copy is the reference: inside the ellipse the result must equal
    // it, which holds only if windows near the border still read the pixels outside.
    ASSERT_EQ(Fx_GlowFilterBitmap(whole.get(), 4, 4, 5), RC_SUCCESS);
    fxtest::SetRegionEllipse(b.get(), 3, 2, 17, 12);
    const auto original = b.Samples();
    ASSERT_EQ(Fx_GlowFilterBitmap(b.get(), 4, 4, 5), RC_SUCCESS);
    const auto after = b.Samples(), full = whole.Samples();
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t s = 0; s < 4; ++s) {
                const size_t i = (static_cast<size_t>(y) * 20 + x) * 4 + s;
                EXPECT_EQ(after[i], fxtest::InRegion(b.get(), x, y) ? full[i] : original[i]);
            }

    TestBitmap empty = TestBitmap::Card(10, 8, kGray8);
    // Left equals right and top equals bottom, so the rectangle holds no pixel. The call must
    // succeed without reading or writing a single row.
    const RECT nothing{4, 4, 4, 4};
    ASSERT_EQ(PlatSetRegionRect(empty.get(), nullptr, &nothing, PLAT_REGION_SET), RC_SUCCESS);
    const auto bytes = empty.StoredBytes();
    fx::diag::ResetCalls();
    EXPECT_EQ(Fx_GlowFilterBitmap(empty.get(), 5, 3, 0), RC_SUCCESS);
    EXPECT_EQ(fx::diag::Calls(fx::diag::Fault::RowGet), 0);
    EXPECT_EQ(fx::diag::Calls(fx::diag::Fault::RowPut), 0);
    EXPECT_EQ(empty.StoredBytes(), bytes);
}

} // namespace
