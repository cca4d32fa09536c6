// PlatAddNoise: one offset per pixel within the amount's reach, repeatable,
// independent of the C runtime generator, written only inside a region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

// Every colour sample of a mid-level flat bitmap moves by the same n per
// pixel, |n| <= a, a fourth sample stays, and the offsets cover the reach
// with a mean near zero.
TEST(AddNoise, OneOffsetPerPixelWithinReach) {
    for (const Depth &d : fxtest::kAllDepths) {
        // Depths below 8 bits, and the 8-bit depth whose order is not grey, are left out. A
        // palette image snaps each noisy colour to its nearest entry, so the exact checks on n
        // below would not hold; the last test here covers the 8-bit palette.
        if (d.bitsPerPixel < 8 || (d.bitsPerPixel == 8 && d.colorOrder != PLAT_ORDER_GRAY)) continue;
        SCOPED_TRACE(d.name);
        TestBitmap b(64, 48, d);
        const bool wide = b.SampleBits() == 16;
        const int32_t step = b.PixelStep(), max = wide ? 65535 : 255;
        const int32_t mid = wide ? 32768 : 128;
        std::vector<uint32_t> row(static_cast<size_t>(64 * step));
        // With four samples a pixel the fourth gets 7, far from the mid level, so an offset added
        // to it by mistake shows up. A pixel is then 128, 128, 128, 7.
        for (size_t i = 0; i < row.size(); ++i) row[i] = (step == 4 && i % 4 == 3) ? 7 : mid;
        for (int32_t y = 0; y < 48; ++y) b.SetRow(y, row);
        ASSERT_EQ(PlatAddNoise(b.get(), 200, 0), RC_SUCCESS);
        // The amount counts thousandths of the full range: 200 * 255 / 1000 = 51, or 13107 for
        // 16-bit samples. Around 128 that spans 77..179, so clamping cannot hide or shorten an
        // offset.
        const int32_t reach = 200 * max / 1000;
        int64_t sum = 0, lowest = 0, highest = 0;
        for (int32_t y = 0; y < 48; ++y) {
            const std::vector<uint32_t> got = b.Row(y);
            for (int32_t x = 0; x < 64; ++x) {
                const int64_t n = static_cast<int64_t>(got[x * step]) - mid;
                // A 12-bit pixel may land up to 16 levels past the reach; the other depths must
                // keep to it exactly.
                ASSERT_LE(std::llabs(n), reach + (d.bitsPerPixel == 12 ? 16 : 0)) << x << "," << y;
                // Samples 1 and 2 must equal sample 0, which shows that one offset serves the
                // whole pixel. With a single sample per pixel the loop does not run.
                for (int32_t s = 1; s < std::min(step, 3); ++s) ASSERT_EQ(got[x * step + s], got[x * step]);
                if (step == 4) {
                    ASSERT_EQ(got[x * step + 3], 7u);
                }
                sum += n;
                lowest = std::min(lowest, n);
                highest = std::max(highest, n);
            }
        }
        // The mean is taken over 3072 pixels with integer division. For a reach of 51 the limit is
        // 51 / 20 + 1 = 3, so a mean of 2 passes and 3 fails.
        EXPECT_LT(std::llabs(sum / (64 * 48)), reach / 20 + 1);
        // Both extremes start at 0, so noise that is one-sided or too narrow fails here. For a
        // reach of 51 the lowest offset must be under -45 and the highest over 45.
        EXPECT_LT(lowest, -reach * 9 / 10);
        EXPECT_GT(highest, reach * 9 / 10);
    }
}

// Full amount on a black-and-white card clamps at both ends.
TEST(AddNoise, ClampsAtBlackAndWhite) {
    TestBitmap b(32, 2, 24);
    b.SetRow(0, std::vector<uint32_t>(96, 0));
    b.SetRow(1, std::vector<uint32_t>(96, 255));
    ASSERT_EQ(PlatAddNoise(b.get(), 1000, 0), RC_SUCCESS);
    for (uint32_t v : b.Row(0)) ASSERT_LE(v, 255u);
    const std::vector<uint32_t> dark = b.Row(0), light = b.Row(1);
    // Black can only move up and white only down, so offsets the other way must leave samples at
    // exactly 0 or 255 instead of wrapping round.
    EXPECT_TRUE(std::count(dark.begin(), dark.end(), 0u) > 0);
    EXPECT_TRUE(std::count(light.begin(), light.end(), 255u) > 0);
    // Offsets that point into the range must still act; a call that skipped extreme pixels would
    // pass the counts above but fail here.
    EXPECT_NE(dark, std::vector<uint32_t>(96, 0));
    EXPECT_NE(light, std::vector<uint32_t>(96, 255));
}

// The same call on the same pixels gives the same grain; another amount
// another grain; PlatRand's sequence is neither used nor reseeded.
TEST(AddNoise, RepeatableAndLeavesTheGeneratorAlone) {
    TestBitmap a = TestBitmap::Card(40, 30, {"bgr24", 24, PLAT_ORDER_BGR});
    TestBitmap b = a.Clone(), c = a.Clone();
    PlatSrand(99);
    const int first = PlatRand();
    // Seeding again puts the generator back before its first value. If the noise call drew from it
    // or seeded it, the next draw would no longer match.
    PlatSrand(99);
    ASSERT_EQ(PlatAddNoise(a.get(), 300, 0), RC_SUCCESS);
    EXPECT_EQ(PlatRand(), first);
    ASSERT_EQ(PlatAddNoise(b.get(), 300, 0), RC_SUCCESS);
    // At 8 bits both 300 and 301 give a reach of 76, so the amount itself has to shape the grain,
    // not just the reach.
    ASSERT_EQ(PlatAddNoise(c.get(), 301, 0), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
    EXPECT_NE(a.StoredBytes(), c.StoredBytes());
}

TEST(AddNoise, WritesOnlyInsideTheRegion) {
    for (int32_t o : {1, 6}) {
        SCOPED_TRACE(o);
        TestBitmap b(20, 16, 32);
        // Amount 500 reaches 127 at 8 bits, so a sample of 128 stays within 1..255.
        ASSERT_EQ(PlatFillBitmap(b.get(), 0x808080), RC_SUCCESS); // nothing clamps
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
        // The rectangle is in view coordinates and fits both views, 20 x 16 and the swapped 16 x
        // 20.
        fxtest::SetRegionEllipse(b.get(), 2, 3, 14, 15);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(PlatAddNoise(b.get(), 500, 0), RC_SUCCESS);
        int32_t changed = 0, inside = 0;
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x) {
                const bool in = fxtest::InRegion(b.get(), x, y);
                const bool moved = b.Sample(x, y, 0) != before.Sample(x, y, 0);
                if (!in) {
                    ASSERT_FALSE(moved) << x << "," << y;
                }
                inside += in;
                changed += moved;
            }
        // Some inside pixels may draw an offset of 0 and not move, hence nine tenths and not all
        // of them. Without this check a call that wrote nothing would pass.
        EXPECT_GT(changed, inside * 9 / 10);
    }
}

TEST(AddNoise, ArgumentsAndFailuresLeaveTheBitmapAlone) {
    TestBitmap b = TestBitmap::Card(10, 8, {"bgr24", 24, PLAT_ORDER_BGR});
    const std::vector<uint8_t> stored = b.StoredBytes();
    fxtest::MemoryCheck memory;
    EXPECT_EQ(PlatAddNoise(nullptr, 10, 0), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatAddNoise(b.get(), 1001, 0), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatAddNoise(b.get(), 0xFFFFFFFFu, 0), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatAddNoise(b.get(), 10, 1), PLAT_ERR_UNSUPPORTED);
    EXPECT_EQ(PlatAddNoise(b.get(), 0, 0), RC_SUCCESS);
    EXPECT_EQ(PlatAddNoise(b.get(), 3, 0), RC_SUCCESS); // reach 0 at 8 bits
    {
        // Amount 10 gives a reach of 2, so there is real work to do and the call gets as far as
        // the allocation that is made to fail.
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, 1);
        EXPECT_EQ(PlatAddNoise(b.get(), 10, 0), RC_OUT_OF_MEMORY);
    }
    EXPECT_EQ(b.StoredBytes(), stored);
    // The bitmap is still alive here, yet the count is 0: it was created before the check began,
    // so only blocks left over from the calls above would count.
    EXPECT_EQ(memory.OutstandingBlocks(), 0);

    BitmapRecord unallocated{};
    ASSERT_EQ(PlatInitBitmapRecord(&unallocated, 168, 5, 3, 24), RC_SUCCESS);
    EXPECT_EQ(PlatAddNoise(&unallocated, 10, 0), RC_BITMAP_NOT_ALLOCATED);
}

// A palette image takes the entry nearest to each noisy colour.
TEST(AddNoise, PaletteImagesStayPaletteImages) {
    TestBitmap b(16, 4, {"pal8", 8, PLAT_ORDER_BGR}); // grey ramp
    for (int32_t y = 0; y < 4; ++y) b.SetRow(y, std::vector<uint32_t>(48, 100));
    ASSERT_EQ(PlatAddNoise(b.get(), 100, 0), RC_SUCCESS);
    const std::vector<uint32_t> row = b.Row(1);
    for (int32_t x = 0; x < 16; ++x) {
        // The ramp holds only greys, so the first and third samples must still agree. The limit of
        // 25 below is the reach, 100 * 255 / 1000.
        EXPECT_EQ(row[3 * x], row[3 * x + 2]);
        EXPECT_LE(std::abs(static_cast<int>(row[3 * x]) - 100), 25);
    }
}

} // namespace
