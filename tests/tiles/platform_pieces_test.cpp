// The platform operations the tile effects stand on: a rectangle copied out
// with its region, resampling on every depth, and pasting clipped to both
// bitmaps and kept to the destination's region.
#include <gtest/gtest.h>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

// A record the test fills through a platform operation.
struct Made {
    BitmapRecord record{};
    ~Made() {
        if (record.structSize == PLAT_BITMAP_RECORD_SIZE) PlatFreeBitmap(&record);
    }
    std::vector<uint32_t> Pixel(int32_t x, int32_t y) const {
        RowContext ctx = nullptr;
        EXPECT_EQ(PlatRowBegin(const_cast<BitmapRecord *>(&record), &ctx, 2), RC_SUCCESS);
        const int32_t step = PlatRowPixelStep(ctx);
        std::vector<uint8_t> row(static_cast<size_t>(PlatRowByteCount(ctx)));
        PlatRowGet(ctx, row.data(), y, 0, 0);
        std::vector<uint32_t> out;
        for (int32_t s = 0; s < step; ++s)
            out.push_back(PlatRowBitsPerSample(ctx) == 16 ? reinterpret_cast<uint16_t *>(row.data())[x * step + s]
                                                          : row[x * step + s]);
        PlatRowEnd(ctx);
        return out;
    }
};

std::vector<uint32_t> PixelOf(const TestBitmap &b, int32_t x, int32_t y) {
    std::vector<uint32_t> p;
    for (int32_t s = 0; s < b.PixelStep(); ++s) p.push_back(b.Sample(x, y, s));
    return p;
}

TEST(CopyBitmapRect, CarriesTheRegionTranslated) {
    TestBitmap b(12, 9, Depth{"bgr32", 32, PLAT_ORDER_BGR});
    b.FillNoise(11);
    fxtest::SetRegionEllipse(b.get(), 3, 2, 10, 8);
    Made copy;
    // Reaches past the right edge: what lies outside the source is zero and unselected.
    ASSERT_EQ(PlatCopyBitmapRect(&copy.record, b.get(), 168, 2, 1, 12, 6), RC_SUCCESS);
    ASSERT_EQ(copy.record.width, 12);
    ASSERT_EQ(copy.record.height, 6);
    ASSERT_TRUE(PlatBitmapHasRegion(&copy.record));
    RECT bounds, source;
    PlatGetRegionBounds(&copy.record, nullptr, &bounds);
    PlatGetRegionBounds(b.get(), nullptr, &source);
    EXPECT_EQ(bounds.left, source.left - 2);
    EXPECT_EQ(bounds.top, source.top - 1);
    EXPECT_EQ(bounds.right, source.right - 2);
    EXPECT_EQ(bounds.bottom, std::min(source.bottom - 1, 6));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool inside = x + 2 < 12;
            EXPECT_EQ(fxtest::InRegion(&copy.record, x, y), inside && fxtest::InRegion(b.get(), x + 2, y + 1));
            EXPECT_EQ(copy.Pixel(x, y), inside ? PixelOf(b, x + 2, y + 1) : std::vector<uint32_t>(4, 0));
        }
}

TEST(ResizeBitmap, BilinearOnEveryDepth) {
    // Black left half, white right half: resampled rows rise from black to white.
    for (const Depth &depth : fxtest::kAllDepths) {
        TestBitmap b(8, 6, depth); // starts black
        const uint32_t white = b.SampleBits() == 16 ? 65535 : 255;
        for (int32_t y = 0; y < 6; ++y) {
            auto row = b.Row(y);
            for (size_t i = static_cast<size_t>(4) * b.PixelStep(); i < row.size(); ++i) row[i] = white;
            b.SetRow(y, row);
        }
        fxtest::SetRegionRect(b.get(), 4, 0, 8, 6);
        ASSERT_EQ(PlatResizeBitmap(b.get(), 13, 3, 4), RC_SUCCESS) << depth.name;
        ASSERT_EQ(b.width(), 13);
        ASSERT_EQ(b.height(), 3);
        for (int32_t y = 0; y < 3; ++y) {
            const auto row = b.Row(y);
            EXPECT_EQ(row.front(), 0u) << depth.name;
            EXPECT_EQ(row[static_cast<size_t>(12) * b.PixelStep()], white) << depth.name;
            for (int32_t x = 1; x < 13; ++x) EXPECT_GE(row[x * b.PixelStep()], row[(x - 1) * b.PixelStep()]);
        }
        RECT bounds;
        PlatGetRegionBounds(b.get(), nullptr, &bounds);
        EXPECT_EQ(bounds.left, 7) << depth.name; // the right half of 13 columns
        EXPECT_EQ(bounds.right, 13) << depth.name;
        EXPECT_EQ(PlatResizeBitmap(b.get(), 13, 3, 1), PLAT_ERR_UNSUPPORTED);
    }
}

TEST(PasteBitmap, ClippedToBothAndKeptToTheDestinationRegion) {
    struct Case {
        int32_t dl, dt, w, h, sl, st;
    };
    const Case cases[] = {
        {2, 1, 4, 3, 1, 1},       // inside both
        {-1, 3, 20, 20, 0, 0},    // destination edge and sizes past both bitmaps
        {5, -2, 20, 20, -2, 1},   // source offset left of the source
        {0, 0, 10, 8, 0, 0},      // the whole destination, larger than the source
    };
    for (uint32_t op : {800u, 0x320u})
        for (const Case &c : cases) {
            TestBitmap dst(10, 8, 24), src(6, 5, 24);
            src.FillNoise(5);
            fxtest::SetRegionEllipse(dst.get(), 1, 1, 9, 7);
            ASSERT_EQ(PlatPasteBitmap(dst.get(), c.dl, c.dt, c.w, c.h, src.get(), c.sl, c.st, op), RC_SUCCESS);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 10; ++x) {
                    const int32_t ox = x - c.dl, oy = y - c.dt, sx = c.sl + ox, sy = c.st + oy;
                    const bool pasted = ox >= 0 && ox < c.w && oy >= 0 && oy < c.h && sx >= 0 && sx < 6 &&
                                        sy >= 0 && sy < 5 && fxtest::InRegion(dst.get(), x, y);
                    EXPECT_EQ(PixelOf(dst, x, y), pasted ? PixelOf(src, sx, sy) : std::vector<uint32_t>(3, 0))
                        << op << " case " << c.dl << "," << c.dt << " at " << x << "," << y;
                }
        }
}

} // namespace
