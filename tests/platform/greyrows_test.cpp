// Grey row modes: one 8- or 16-bit grey sample per pixel of any depth, read
// as the level of the pixel and put back into blue, green and red.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

std::string ParamName(const testing::TestParamInfo<Depth> &p) { return p.param.name; }

// An open access in some mode with one buffer, released on exit.
class ModeRows {
  public:
    ModeRows(BitmapRecord *bitmap, int32_t mode) {
        EXPECT_EQ(PlatRowBegin(bitmap, &ctx_, mode), RC_SUCCESS);
        buffer_ = PlatRowAllocBuffer(ctx_);
        bits_ = PlatRowBitsPerSample(ctx_);
    }
    ~ModeRows() {
        PlatFreeMemory(buffer_, __LINE__, __FILE__);
        PlatRowEnd(ctx_);
    }
    RowContext ctx() const { return ctx_; }
    std::vector<uint32_t> Get(int32_t y, int32_t n) {
        EXPECT_EQ(PlatRowGet(ctx_, buffer_, y, 0, 0), RC_SUCCESS);
        std::vector<uint32_t> out(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            out[i] = bits_ == 16 ? static_cast<uint16_t *>(buffer_)[i] : static_cast<uint8_t *>(buffer_)[i];
        return out;
    }
    int Put(int32_t y, const std::vector<uint32_t> &samples) {
        for (size_t i = 0; i < samples.size(); ++i) {
            if (bits_ == 16) static_cast<uint16_t *>(buffer_)[i] = static_cast<uint16_t>(samples[i]);
            else static_cast<uint8_t *>(buffer_)[i] = static_cast<uint8_t>(samples[i]);
        }
        return PlatRowPut(ctx_, buffer_, y, 0, 0);
    }

  private:
    RowContext ctx_ = nullptr;
    void *buffer_ = nullptr;
    int32_t bits_ = 8;
};

// The level the grey modes give a pixel of normal-mode samples s (step
// samples of `bits`), at 8 or 16 bits.
uint32_t ExpectedLevel(const uint32_t *s, int32_t step, int32_t bits, int32_t greyBits) {
    if (step == 1) {
        if (bits == greyBits) return s[0];
        return greyBits == 8 ? s[0] >> 8 : s[0] * 257;
    }
    const uint32_t level = (2 * s[2] + 5 * s[1] + s[0]) / 8;
    if (bits == greyBits) return level;
    return greyBits == 8 ? level >> 8 : level * 257;
}

class GreyModes : public testing::TestWithParam<Depth> {};

TEST_P(GreyModes, LayoutIsOneSamplePerPixel) {
    TestBitmap b(7, 3, GetParam(), fxtest::DistinctPalette().data());
    for (int32_t mode : {0x10, 0x12, 0x100, 0x102, 0x92, 0x182}) {
        SCOPED_TRACE(mode);
        ModeRows rows(b.get(), mode);
        const int32_t bits = (mode & 0x100) ? 16 : 8;
        EXPECT_EQ(PlatRowPixelStep(rows.ctx()), 1);
        EXPECT_EQ(PlatRowBitsPerSample(rows.ctx()), bits);
        EXPECT_EQ(PlatRowByteCount(rows.ctx()), 7 * bits / 8);
    }
}

// Every depth reads as the level of its pixels: colour (2R + 5G + B) / 8,
// palette entries likewise, 16-bit samples by their high byte in 8-bit mode,
// 8-bit levels x 257 in 16-bit mode. In every view.
TEST_P(GreyModes, GetsGiveTheLevelOfEachPixel) {
    const std::vector<uint8_t> palette = fxtest::DistinctPalette();
    TestBitmap b(9, 5, GetParam(), palette.data());
    b.FillNoise(4);
    for (int32_t o : {1, 6}) {
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, o, 0), RC_SUCCESS);
        const int32_t step = b.PixelStep(), bits = b.SampleBits();
        for (int32_t mode : {0x12, 0x102}) {
            SCOPED_TRACE("orientation " + std::to_string(o) + " mode " + std::to_string(mode));
            const int32_t greyBits = mode == 0x12 ? 8 : 16;
            ModeRows rows(b.get(), mode);
            for (int32_t y = 0; y < b.height(); ++y) {
                const std::vector<uint32_t> native = b.Row(y), grey = rows.Get(y, b.width());
                for (int32_t x = 0; x < b.width(); ++x)
                    ASSERT_EQ(grey[x], ExpectedLevel(&native[x * step], step, bits, greyBits)) << x << "," << y;
            }
        }
    }
}

// A grey put writes the level into blue, green and red at the bitmap's
// sample width and keeps a fourth sample; palette images take the entry
// nearest to the grey.
TEST_P(GreyModes, PutsWriteTheLevelAndKeepTheFourthSample) {
    const Depth d = GetParam();
    TestBitmap b(8, 2, d); // palette kinds: the grey ramp
    b.FillNoise(9);
    const std::vector<uint32_t> before = b.Row(0);
    const int32_t step = b.PixelStep(), bits = b.SampleBits();
    for (int32_t mode : {0x12, 0x102}) {
        SCOPED_TRACE(mode);
        const int32_t greyBits = mode == 0x12 ? 8 : 16;
        std::vector<uint32_t> levels = {0, 1, 77, 128, 200, 254, 255, 13};
        if (greyBits == 16) levels = {0, 0x01FF, 0x4D4D, 0x8000, 0xC8FF, 0xFE00, 0xFFFF, 0x0D80};
        {
            ModeRows rows(b.get(), mode);
            ASSERT_EQ(rows.Put(0, levels), RC_SUCCESS);
        }
        const std::vector<uint32_t> after = b.Row(0);
        for (int32_t x = 0; x < 8; ++x) {
            // The level at the bitmap's sample width.
            uint32_t v = levels[x];
            if (greyBits == 16 && bits == 8) v >>= 8;
            if (greyBits == 8 && bits == 16) v *= 257;
            if (d.bitsPerPixel == 12) v = ((v >> 4) << 4) | (v >> 12); // 12 bits kept
            if (d.bitsPerPixel == 1) v = v >= 128 ? 255 : 0;           // nearest of black, white
            if (d.bitsPerPixel == 4) v = (v + 8) / 17 * 17;            // nearest of 16 greys
            const int32_t colours = step == 1 ? 1 : 3;
            for (int32_t s = 0; s < colours; ++s) ASSERT_EQ(after[x * step + s], v) << "pixel " << x;
            if (step == 4) {
                ASSERT_EQ(after[x * step + 3], before[x * step + 3]) << "fourth of " << x;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, GreyModes, testing::ValuesIn(fxtest::kAllDepths), ParamName);

// With a region start, a grey put changes only the pixels inside it.
TEST(GreyModes, PutsHonourARegionStart) {
    for (const Depth &d : fxtest::kEffectDepths) {
        SCOPED_TRACE(d.name);
        TestBitmap b(9, 7, d);
        b.FillNoise(2);
        fxtest::SetRegionEllipse(b.get(), 1, 1, 8, 7);
        const TestBitmap original = b.Clone();
        {
            ModeRows rows(b.get(), 0x12);
            ASSERT_EQ(PlatRowStartRegion(rows.ctx()), RC_SUCCESS);
            for (int32_t y = 0; y < b.height(); ++y)
                ASSERT_EQ(rows.Put(y, std::vector<uint32_t>(9, 200)), RC_SUCCESS);
        }
        const uint32_t level = b.SampleBits() == 16 ? 200 * 257 : 200;
        const int32_t step = b.PixelStep();
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                for (int32_t s = 0; s < step; ++s) {
                    const bool changed = fxtest::InRegion(b.get(), x, y) && s < 3;
                    ASSERT_EQ(b.Sample(x, y, s), changed ? level : original.Sample(x, y, s))
                        << x << "," << y << " sample " << s;
                }
    }
}

TEST(GreyModes, ModeBits) {
    TestBitmap b(5, 2, 24);
    RowContext ctx = reinterpret_cast<RowContext>(&b); // cleared on failure
    EXPECT_EQ(PlatRowBegin(b.get(), &ctx, 0x110), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(PlatRowBegin(b.get(), &ctx, 0x112), PLAT_ERR_INVALID_ARGUMENT);
    // 0x80 and unknown bits leave the normal layout.
    for (int32_t mode : {0x80, 0x82, 0x1002}) {
        SCOPED_TRACE(mode);
        ModeRows rows(b.get(), mode);
        EXPECT_EQ(PlatRowPixelStep(rows.ctx()), 3);
        EXPECT_EQ(PlatRowBitsPerSample(rows.ctx()), 8);
        EXPECT_EQ(PlatRowByteCount(rows.ctx()), 15);
    }
}

// Grey reads and puts on an 8-bit grey bitmap, and 16-bit ones on 16-bit
// grey, are the bitmap's own rows: a round trip changes nothing.
TEST(GreyModes, NativeGreyRoundTripsExactly) {
    for (const auto &[d, mode] : {std::pair{Depth{"gray8", 8, 2}, 0x12}, std::pair{Depth{"gray16", 16, 2}, 0x102},
                                  std::pair{Depth{"gray12", 12, 2}, 0x102}}) {
        SCOPED_TRACE(d.name);
        TestBitmap b(6, 4, d);
        b.FillNoise(5);
        const std::vector<uint8_t> stored = b.StoredBytes();
        ModeRows rows(b.get(), mode);
        for (int32_t y = 0; y < b.height(); ++y) ASSERT_EQ(rows.Put(y, rows.Get(y, 6)), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), stored);
    }
}

} // namespace
