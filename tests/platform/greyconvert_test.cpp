// PlatConvertToGray: every depth becomes 8-bit grey in place, each pixel
// the level the grey row mode reads, with view and region kept.
#include <gtest/gtest.h>

#include <string>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

// GoogleTest appends this to the test name, so the depth names must be unique and made of letters,
// digits and underscores.
std::string ParamName(const testing::TestParamInfo<Depth> &p) { return p.param.name; }

// Levels of the whole view through the 8-bit grey row mode.
std::vector<uint32_t> GreyLevels(BitmapRecord *bitmap) {
    RowContext ctx = nullptr;
    EXPECT_EQ(PlatRowBegin(bitmap, &ctx, PLAT_ROW_GREY8 | 2), RC_SUCCESS);
    auto *row = static_cast<uint8_t *>(PlatRowAllocBuffer(ctx));
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < bitmap->height; ++y) {
        EXPECT_EQ(PlatRowGet(ctx, row, y, 0, 0), RC_SUCCESS);
        // One byte per pixel is appended row after row, so pixel (x, y) ends up at y x width + x,
        // the order in which the levels are compared with Samples() later.
        out.insert(out.end(), row, row + bitmap->width);
    }
    PlatFreeMemory(row, __LINE__, __FILE__);
    PlatRowEnd(ctx);
    return out;
}

class ConvertToGray : public testing::TestWithParam<Depth> {};

TEST_P(ConvertToGray, LevelsViewAndRegionCarryOver) {
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    // Orientation 1 shows the bitmap as stored. Orientation 6 is a quarter turn, so view and
    // storage differ in width and height, and a conversion that mixed them up would show.
    for (int32_t o : {1, 6}) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        TestBitmap b(11, 7, GetParam(), palette.data());
        b.FillNoise(8);
        // The view is turned before the region is set and the levels are read, so all reference
        // values belong to the view that the conversion must keep.
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
        fxtest::SetRegionEllipse(b.get(), 1, 2, 6, 10);
        // Read before the conversion, since it works in place and the colours are gone afterwards.
        const std::vector<uint32_t> levels = GreyLevels(b.get());
        std::vector<bool> inside;
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x) inside.push_back(fxtest::InRegion(b.get(), x, y));
        const int32_t width = b.width(), height = b.height();

        fxtest::MemoryCheck memory;
        ASSERT_EQ(PlatConvertToGray(b.get(), 8), RC_SUCCESS);
        EXPECT_LE(memory.OutstandingBlocks(), 0); // a palette goes, nothing stays behind
        EXPECT_EQ(b->bitsPerPixel, 8);
        EXPECT_EQ(b->colorOrder, PLAT_ORDER_GRAY);
        EXPECT_EQ(b->viewOrientation, o);
        EXPECT_EQ(b.width(), width);
        EXPECT_EQ(b.height(), height);
        EXPECT_TRUE(PlatIsGrayBitmap(b.get()));
        EXPECT_EQ(b.PixelStep(), 1);
        EXPECT_EQ(b.Samples(), levels);
        std::vector<bool> after;
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x) after.push_back(fxtest::InRegion(b.get(), x, y));
        EXPECT_EQ(after, inside);
        // The stored rows are plain 8-bit grey rows.
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 1, 0), RC_SUCCESS);
        size_t stride = 0;
        const uint8_t *pixels = PlatGetBitmapPixels(b.get(), &stride);
        // Rows are padded to a multiple of 4 bytes: 11 pixels take (11 + 3) / 4 x 4 = 12.
        EXPECT_EQ(stride, static_cast<size_t>((b.width() + 3) / 4 * 4));
        // One stride plus 2 is row 1, column 2 of the storage.
        EXPECT_EQ(pixels[stride + 2], b.Sample(2, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ConvertToGray, testing::ValuesIn(fxtest::kAllDepths), ParamName);

TEST(ConvertToGrayErrors, RefusalsAndFailuresLeaveTheBitmap) {
    TestBitmap b = TestBitmap::Card(12, 9, {"bgr24", 24, PLAT_ORDER_BGR});
    const std::vector<uint8_t> stored = b.StoredBytes();
    fxtest::MemoryCheck memory;
    EXPECT_EQ(PlatConvertToGray(nullptr, 8), RC_NULL_ARGUMENT);
    // 24 is refused even though the bitmap already has that depth; 8 is the target that the tests
    // here see succeed.
    for (int32_t target : {0, 1, 16, 24}) EXPECT_EQ(PlatConvertToGray(b.get(), target), PLAT_ERR_UNSUPPORTED);
    // Failing the first and then the second allocation covers a failure after memory has already
    // been taken. The fault lives for one pass, and the bitmap is compared after both.
    for (int64_t n : {1, 2}) {
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
        EXPECT_EQ(PlatConvertToGray(b.get(), 8), RC_OUT_OF_MEMORY) << n;
    }
    EXPECT_EQ(b->bitsPerPixel, 24);
    EXPECT_EQ(b.StoredBytes(), stored);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);

    // 8-bit grey already: nothing to do, nothing allocated.
    TestBitmap g = TestBitmap::Card(12, 9, {"gray8", 8, PLAT_ORDER_GRAY});
    const std::vector<uint8_t> grey = g.StoredBytes();
    // With the first allocation set to fail, success shows that none was made.
    fxtest::ArmedFault fault(fx::diag::Fault::Alloc, 1);
    EXPECT_EQ(PlatConvertToGray(g.get(), 8), RC_SUCCESS);
    EXPECT_EQ(g.StoredBytes(), grey);
}

// The level of a known colour, at 8 and 16 bits per sample.
TEST(ConvertToGrayErrors, KnownLevels) {
    TestBitmap c(1, 1, 24), w(1, 1, 48);
    ASSERT_EQ(PlatFillBitmap(c.get(), 0x00336699), RC_SUCCESS); // (2 x 0x99 + 5 x 0x66 + 0x33) / 8
    ASSERT_EQ(PlatFillBitmap(w.get(), 0x00336699), RC_SUCCESS);
    ASSERT_EQ(PlatConvertToGray(c.get(), 8), RC_SUCCESS);
    ASSERT_EQ(PlatConvertToGray(w.get(), 8), RC_SUCCESS);
    // The sum is 306 + 510 + 51 = 867, and 867 / 8 = 108.4 is cut to 108. The 48-bit bitmap must
    // reach the same level from its wider samples.
    EXPECT_EQ(c.Sample(0, 0), 108u);
    EXPECT_EQ(w.Sample(0, 0), 108u);
}

} // namespace
