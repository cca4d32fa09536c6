// Row access: bit-exact round trips at every depth and view, the row layout
// of each depth, colour order, 12-bit scaling and which pixels a put writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/host.h"

using fxtest::Depth;
using fxtest::RowAccess;
using fxtest::TestBitmap;

namespace {

std::string ParamName(const testing::TestParamInfo<Depth> &p) { return p.param.name; }

// Fills the stored pixels with pseudo-random bits, bypassing the row access.
// 12-bit levels stay within 0..4095, and the bytes and bits that pad a stored
// row stay zero, so a bitmap rebuilt through puts can match byte for byte.
void ScrambleStored(BitmapRecord *bitmap, uint32_t seed) {
    size_t stride = 0;
    uint8_t *pixels = PlatGetBitmapPixels(bitmap, &stride);
    ASSERT_NE(pixels, nullptr);
    const bool swapped = bitmap->viewOrientation >= 5;
    const int32_t storedWidth = swapped ? bitmap->height : bitmap->width;
    const int32_t storedHeight = swapped ? bitmap->width : bitmap->height;
    const size_t bits = static_cast<size_t>(storedWidth) * (bitmap->bitsPerPixel == 12 ? 16 : bitmap->bitsPerPixel);
    uint32_t state = seed * 2654435761u + 7;
    for (int32_t y = 0; y < storedHeight; ++y) {
        uint8_t *row = pixels + y * stride;
        for (size_t i = 0; i < stride; ++i) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            row[i] = static_cast<uint8_t>(state >> 7);
        }
        if (bitmap->bitsPerPixel == 12)
            for (size_t i = 0; i + 1 < stride; i += 2) {
                uint16_t v;
                std::memcpy(&v, row + i, 2);
                v &= 0x0FFF;
                std::memcpy(row + i, &v, 2);
            }
        std::memset(row + (bits + 7) / 8, 0, stride - (bits + 7) / 8);
        if (bits % 8 != 0) row[bits / 8] &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
    }
}

class RowsAtEveryDepth : public testing::TestWithParam<Depth> {};

// Reading every row and putting it back leaves the stored bytes as they were,
// and putting the same rows into a zeroed bitmap rebuilds them exactly.
TEST_P(RowsAtEveryDepth, GetPutRoundTripIsBitExactInEveryView) {
    const Depth d = GetParam();
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    TestBitmap b(7, 5, d, palette.data());
    ScrambleStored(b.get(), 3);
    const std::vector<uint8_t> stored = b.StoredBytes();
    for (int32_t o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        TestBitmap copy(7, 5, d, palette.data());
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
        ASSERT_EQ(PlatChangeOrientation(nullptr, copy.get(), 168, o, 0), RC_SUCCESS);
        {
            RowAccess from(b.get()), to(copy.get());
            for (int32_t y = 0; y < b.height(); ++y) {
                ASSERT_EQ(from.Get(y), RC_SUCCESS);
                ASSERT_EQ(from.Put(y), RC_SUCCESS);
                std::memcpy(to.buffer(), from.buffer(), static_cast<size_t>(PlatRowByteCount(from.ctx())));
                ASSERT_EQ(to.Put(y), RC_SUCCESS);
            }
        }
        EXPECT_EQ(b.StoredBytes(), stored);
        EXPECT_EQ(copy.StoredBytes(), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, RowsAtEveryDepth, testing::ValuesIn(fxtest::kAllDepths), ParamName);

TEST(RowLayout, StepBitsAndByteCountPerDepth) {
    struct LayoutCase {
        const char *depth;
        int32_t step, bits;
        size_t bytesPerLine; // stored, for 7 pixels
    };
    const LayoutCase cases[] = {
        {"gray8", 1, 8, 8},   {"gray12", 1, 16, 16}, {"gray16", 1, 16, 16}, {"rgb24", 3, 8, 24},
        {"bgr24", 3, 8, 24},  {"bgr32", 4, 8, 28},   {"rgb32", 4, 8, 28},   {"bgr48", 3, 16, 44},
        {"rgb48", 3, 16, 44}, {"bgr64", 4, 16, 56},  {"pal1", 3, 8, 4},     {"pal4", 3, 8, 4},
        {"pal8", 3, 8, 8},
    };
    ASSERT_EQ(std::size(cases), fxtest::kAllDepths.size());
    for (const LayoutCase &c : cases) {
        const auto it = std::find_if(fxtest::kAllDepths.begin(), fxtest::kAllDepths.end(),
                                     [&](const Depth &d) { return std::strcmp(d.name, c.depth) == 0; });
        ASSERT_NE(it, fxtest::kAllDepths.end()) << c.depth;
        TestBitmap b(7, 3, *it);
        RowAccess rows(b.get());
        EXPECT_EQ(PlatRowPixelStep(rows.ctx()), c.step) << c.depth;
        EXPECT_EQ(PlatRowBitsPerSample(rows.ctx()), c.bits) << c.depth;
        EXPECT_EQ(PlatRowByteCount(rows.ctx()), 7 * c.step * c.bits / 8) << c.depth;
        size_t stride = 0;
        EXPECT_NE(PlatGetBitmapPixels(b.get(), &stride), nullptr);
        EXPECT_EQ(stride, c.bytesPerLine) << c.depth;
    }
}

// Whatever the stored order, the row buffer holds blue, green, red (and the
// fourth sample); colour order 0 stores red first.
TEST(RowLayout, ColourOrderIsHiddenFromTheRowBuffer) {
    const Depth depths[] = {{"rgb24", 24, 0}, {"bgr24", 24, 1}, {"rgb32", 32, 0}, {"bgr32", 32, 1},
                            {"rgb48", 48, 0}, {"bgr48", 48, 1}, {"rgb64", 64, 0}, {"bgr64", 64, 1}};
    for (const Depth &d : depths) {
        SCOPED_TRACE(d.name);
        TestBitmap b(2, 1, d);
        const int32_t step = d.bitsPerPixel == 24 || d.bitsPerPixel == 48 ? 3 : 4;
        const bool wide = d.bitsPerPixel >= 48;
        const uint32_t blue = wide ? 0x1011 : 0x10, green = wide ? 0x2022 : 0x20,
                       red = wide ? 0x3033 : 0x30, fourth = wide ? 0x4044 : 0x40;
        // Pixel 0 written through the row, pixel 1 stored directly.
        {
            RowAccess rows(b.get());
            const uint32_t samples[] = {blue, green, red, fourth};
            for (int32_t s = 0; s < step; ++s) rows.Set(s, samples[s]);
            for (int32_t s = 0; s < step; ++s) rows.Set(step + s, 0);
            ASSERT_EQ(rows.Put(0), RC_SUCCESS);
        }
        uint8_t *pixels = PlatGetBitmapPixels(b.get(), nullptr);
        const uint32_t first = d.colorOrder == PLAT_ORDER_RGB ? red : blue;
        const uint32_t last = d.colorOrder == PLAT_ORDER_RGB ? blue : red;
        const uint32_t expectStored[] = {first, green, last, fourth};
        for (int32_t s = 0; s < step; ++s) {
            uint32_t v = pixels[s];
            if (wide) {
                uint16_t w;
                std::memcpy(&w, pixels + 2 * s, 2);
                v = w;
            }
            EXPECT_EQ(v, expectStored[s]) << "stored sample " << s;
            if (wide) {
                const auto w = static_cast<uint16_t>(expectStored[s]);
                std::memcpy(pixels + 2 * (step + s), &w, 2);
            } else {
                pixels[step + s] = static_cast<uint8_t>(expectStored[s]);
            }
        }
        const std::vector<uint32_t> row = b.Row(0);
        const std::vector<uint32_t> bgr = {blue, green, red, fourth};
        for (int32_t s = 0; s < step; ++s) {
            EXPECT_EQ(row[s], bgr[s]) << "pixel 0 sample " << s;
            EXPECT_EQ(row[step + s], bgr[s]) << "pixel 1 sample " << s;
        }
    }
}

// Packed 1- and 4-bit pixels, most significant bits first, and 8-bit indices
// read as their palette entry's blue, green, red; puts store the index back.
TEST(RowLayout, PaletteIndicesAndPacking) {
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    struct PackCase {
        Depth depth;
        std::vector<uint8_t> storedRow; // the first bytes of row 0
        std::vector<uint8_t> indices;   // of the first pixels
    };
    const PackCase cases[] = {
        {{"pal1", 1, PLAT_ORDER_BGR}, {0xA1}, {1, 0, 1, 0, 0, 0, 0, 1}},
        {{"pal4", 4, PLAT_ORDER_BGR}, {0x3C, 0x0F}, {3, 12, 0, 15}},
        {{"pal8", 8, PLAT_ORDER_BGR}, {200, 7, 0, 255}, {200, 7, 0, 255}},
    };
    for (const PackCase &c : cases) {
        SCOPED_TRACE(c.depth.name);
        TestBitmap b(8, 2, c.depth, palette.data());
        uint8_t *pixels = PlatGetBitmapPixels(b.get(), nullptr);
        std::memcpy(pixels, c.storedRow.data(), c.storedRow.size());
        const std::vector<uint32_t> row = b.Row(0);
        for (size_t x = 0; x < c.indices.size(); ++x)
            for (int s = 0; s < 3; ++s)
                ASSERT_EQ(row[3 * x + s], palette[4 * c.indices[x] + s]) << "pixel " << x << " sample " << s;

        // The same colours put into row 1 store the same indices there.
        b.SetRow(1, row);
        size_t stride = 0;
        pixels = PlatGetBitmapPixels(b.get(), &stride);
        EXPECT_EQ(std::vector<uint8_t>(pixels + stride, pixels + stride + c.storedRow.size()), c.storedRow);
    }
}

// 12-bit levels read as 16-bit samples spanning the full range and are
// written back as the level they came from.
TEST(RowLayout, TwelveBitLevelsScaleToSixteenBits) {
    TestBitmap b(6, 1, {"gray12", 12, PLAT_ORDER_GRAY});
    const uint16_t levels[] = {0, 1, 0x123, 0x800, 0xFFE, 0xFFF};
    const uint32_t samples[] = {0, 0x0010, 0x1231, 0x8008, 0xFFEF, 0xFFFF};
    uint8_t *pixels = PlatGetBitmapPixels(b.get(), nullptr);
    std::memcpy(pixels, levels, sizeof levels);
    EXPECT_EQ(b.Row(0), std::vector<uint32_t>(std::begin(samples), std::end(samples)));

    // Any 16-bit sample keeps its top 12 bits.
    b.SetRow(0, {0xFFFF, 0x001F, 0x000F, 0x8008, 0x1230, 0x7FF0});
    const uint16_t expected[] = {0xFFF, 0x001, 0x000, 0x800, 0x123, 0x7FF};
    EXPECT_EQ(std::memcmp(pixels, expected, sizeof expected), 0);
}

enum class Start { Region, Whole, NotStarted, RegionWithoutRegion };

// Which pixels a put changes: with a started region access only those inside
// the region, otherwise the whole row (also when the access was never started).
TEST_P(RowsAtEveryDepth, PutsWriteOnlyInsideTheRegionWhenStartedForIt) {
    const Depth d = GetParam();
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    for (int32_t o : {1, 6}) {
        for (Start start : {Start::Region, Start::Whole, Start::NotStarted, Start::RegionWithoutRegion}) {
            SCOPED_TRACE("orientation " + std::to_string(o) + " start " + std::to_string(static_cast<int>(start)));
            TestBitmap b(9, 7, d, palette.data()), source(9, 7, d, palette.data());
            b.FillNoise(1);
            source.FillNoise(2);
            ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
            ASSERT_EQ(PlatChangeOrientation(nullptr, source.get(), 168, o, 0), RC_SUCCESS);
            const bool withRegion = start != Start::RegionWithoutRegion;
            if (withRegion) fxtest::SetRegionEllipse(b.get(), 1, 1, b.width() - 1, b.height());
            const std::vector<uint32_t> before = b.Samples(), wanted = source.Samples();
            {
                RowAccess rows(b.get()), from(source.get());
                if (start == Start::Region || start == Start::RegionWithoutRegion) {
                    ASSERT_EQ(PlatRowStartRegion(rows.ctx()), RC_SUCCESS);
                } else if (start == Start::Whole) {
                    ASSERT_EQ(PlatRowStart(rows.ctx()), RC_SUCCESS);
                }
                for (int32_t y = 0; y < b.height(); ++y) {
                    ASSERT_EQ(from.Get(y), RC_SUCCESS);
                    std::memcpy(rows.buffer(), from.buffer(), static_cast<size_t>(PlatRowByteCount(rows.ctx())));
                    ASSERT_EQ(rows.Put(y), RC_SUCCESS);
                }
            }
            const std::vector<uint32_t> after = b.Samples();
            const int32_t step = b.PixelStep();
            int32_t inside = 0;
            for (int32_t y = 0; y < b.height(); ++y)
                for (int32_t x = 0; x < b.width(); ++x) {
                    const bool written = start != Start::Region || fxtest::InRegion(b.get(), x, y);
                    inside += fxtest::InRegion(b.get(), x, y) ? 1 : 0;
                    for (int32_t s = 0; s < step; ++s) {
                        const size_t i = (static_cast<size_t>(y) * b.width() + x) * step + s;
                        ASSERT_EQ(after[i], written ? wanted[i] : before[i]) << "pixel " << x << "," << y;
                    }
                }
            if (withRegion) {
                ASSERT_LT(inside, b.width() * b.height());
            }
        }
    }
}

TEST(RowAccessErrors, BadRowsBuffersAndContextsAreRefused) {
    TestBitmap b(5, 3, 24);
    RowAccess rows(b.get());
    for (int32_t row : {-1, 3, INT32_MAX}) {
        EXPECT_EQ(rows.Get(row), PLAT_ERR_INVALID_ARGUMENT) << row;
        EXPECT_EQ(rows.Put(row), PLAT_ERR_INVALID_ARGUMENT) << row;
    }
    EXPECT_EQ(PlatRowGet(rows.ctx(), nullptr, 0, 0, 0), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatRowPut(rows.ctx(), nullptr, 0, 0, 0), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatRowGet(nullptr, rows.buffer(), 0, 0, 0), PLAT_ERR_BAD_STATE);
    EXPECT_EQ(PlatRowStart(nullptr), PLAT_ERR_BAD_STATE);
    EXPECT_EQ(PlatRowPixelStep(nullptr), 0);
    EXPECT_EQ(PlatRowAllocBuffer(nullptr), nullptr);

    // Turning the view a quarter while the access is open changes the row
    // width under it: the access refuses rather than overrun its buffer.
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
    EXPECT_EQ(rows.Get(0), PLAT_ERR_BAD_STATE);
    EXPECT_EQ(rows.Put(0), PLAT_ERR_BAD_STATE);
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 1, 0), RC_SUCCESS);
    EXPECT_EQ(rows.Get(0), RC_SUCCESS);

    BitmapRecord unallocated{};
    ASSERT_EQ(PlatInitBitmapRecord(&unallocated, 168, 5, 3, 24), RC_SUCCESS);
    RowContext ctx = rows.ctx(); // cleared on failure
    EXPECT_EQ(PlatRowBegin(&unallocated, &ctx, 0), RC_BITMAP_NOT_ALLOCATED);
    EXPECT_EQ(ctx, nullptr);
}

} // namespace
