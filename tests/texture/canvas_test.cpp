// Canvas: checks in order, the level and depth formula at its ends, the
// tiling phases (offsets, row shift with negative sums), every image and
// canvas layout against the texture converted by hand, a canvas region away
// from the origin, stretching, regions and the empty rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kGray16{"gray16", 16, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
const Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};

bool Wide(const Depth &d) { return d.bitsPerPixel == 16 || d.bitsPerPixel == 48 || d.bitsPerPixel == 12; }
bool IsGrey(const Depth &d) { return d.colorOrder == PLAT_ORDER_GRAY; }

int64_t Mod(int64_t v, int64_t m) { return ((v % m) + m) % m; }

// The texture's value for image sample c at texture pixel (tx, ty), as the
// header states it; -1 where the image sample has no partner.
int64_t TextureValue(const TestBitmap &texture, const Depth &image, const Depth &canvas, int32_t tx, int32_t ty,
                     int32_t c) {
    if (IsGrey(image) || IsGrey(canvas)) {
        if (c >= 3) return -1;
        // One grey sample at the image's depth, as the row access gives it.
        RowContext ctx = nullptr;
        EXPECT_EQ(PlatRowBegin(const_cast<BitmapRecord *>(texture.get()), &ctx,
                               Wide(image) ? PLAT_ROW_GREY16 : PLAT_ROW_GREY8),
                  RC_SUCCESS);
        void *row = PlatRowAllocBuffer(ctx);
        EXPECT_EQ(PlatRowGet(ctx, row, ty, 0, 0), RC_SUCCESS);
        const int64_t v = Wide(image) ? static_cast<uint16_t *>(row)[tx] : static_cast<uint8_t *>(row)[tx];
        PlatFreeMemory(row, __LINE__, __FILE__);
        PlatRowEnd(ctx);
        return v;
    }
    if (c >= texture.PixelStep()) return -1;
    const int64_t t = texture.Sample(tx, ty, c);
    if (Wide(image) == Wide(canvas)) return t;
    return Wide(image) ? t * 256 : t >> 8;
}

int64_t Combined(int64_t v, int64_t t, uint32_t level, uint32_t depth, bool wide) {
    const int64_t p = wide ? 65536 : 256;
    const int64_t relief = t + (t - p / 2) * level * depth / 10000;
    const int64_t s = level * 255 / 100;
    return std::clamp(((v - t) * s >> 8) + relief, int64_t{0}, p - 1);
}

TEST(Canvas, ChecksInOrder) {
    TestBitmap canvas = TestBitmap::Card(6, 5, kGray8);
    struct Case {
        const char *what;
        Depth depth;
        bool nullCanvas;
        uint32_t level, depth_;
        int32_t x, y;
        uint32_t flags;
        int expected;
    };
    const Case cases[] = {
        {"grey 32 first", {"g32", 32, 2}, true, 101, 201, 0, 0, 0x33, RC_GRAY32_NOT_SUPPORTED},
        {"level 101", kBgr24, true, 101, 0, 0, 0, 0, RC_BAD_PARAMETER},
        {"depth 201", kBgr24, true, 0, 201, 0, 0, 0, RC_BAD_PARAMETER},
        {"layout 0x20", kBgr24, true, 0, 0, 0, 0, 0x20, RC_BAD_PARAMETER},
        {"mode 0x13", kBgr24, true, 0, 0, 0, 0, 0x13, RC_BAD_PARAMETER},
        {"mode 1", kBgr24, true, 0, 0, 0, 0, 0x01, RC_BAD_PARAMETER},
        {"null canvas", kBgr24, true, 0, 0, 0, 0, 0x14, RC_NULL_ARGUMENT},
        {"x offset Wc", kBgr24, false, 50, 0, 6, 0, CANVAS_TILE, RC_SUCCESS},
        {"x offset Wc + 1", kBgr24, false, 50, 0, 7, 0, CANVAS_TILE, RC_BAD_PARAMETER},
        {"y offset Hc + 1", kBgr24, false, 50, 0, 0, 6, CANVAS_TILE, RC_BAD_PARAMETER},
        {"x offset -Wc", kBgr24, false, 50, 0, -6, 0, CANVAS_TILE, RC_SUCCESS},
        {"x offset -Wc - 1", kBgr24, false, 50, 0, -7, 0, CANVAS_TILE, RC_BAD_PARAMETER},
        {"y offset -Hc - 1", kBgr24, false, 50, 0, 0, -6, CANVAS_TILE, RC_BAD_PARAMETER},
        {"offsets against the stretched size", kBgr24, false, 50, 0, 9, 7, CANVAS_STRETCH | CANVAS_BILINEAR,
         RC_SUCCESS},
        {"mode bits unused when tiling", kBgr24, false, 50, 0, 0, 0, CANVAS_TILE | CANVAS_COVERAGE, RC_SUCCESS},
    };
    for (const Case &c : cases) {
        TestBitmap b(9, 7, c.depth);
        if (!(c.depth.bitsPerPixel == 32 && IsGrey(c.depth))) b.FillNoise(1);
        const auto before = b.StoredBytes();
        fxtest::MemoryCheck memory;
        EXPECT_EQ(Fx_CanvasBitmap(b.get(), c.nullCanvas ? nullptr : canvas.get(), c.level, c.depth_, c.x, c.y, 0,
                                  c.flags),
                  c.expected)
            << c.what;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
    // A null bitmap gets the row access's code; so does an unallocated one.
    EXPECT_EQ(Fx_CanvasBitmap(nullptr, canvas.get(), 50, 50, 0, 0, 0, CANVAS_TILE), RC_NULL_ARGUMENT);
    BitmapRecord bare{};
    ASSERT_EQ(PlatInitBitmapRecord(&bare, 168, 4, 4, 24), RC_SUCCESS);
    EXPECT_EQ(Fx_CanvasBitmap(&bare, canvas.get(), 50, 50, 0, 0, 0, CANVAS_TILE), RC_BITMAP_NOT_ALLOCATED);
}

// Level 0 is the texture; level 100 with depth 0 the picture or one less
// (on 16-bit samples v + floor((t - v) / 256)).
TEST(Canvas, LevelEnds) {
    for (const Depth &d : {kGray8, kBgr24, kBgr48}) {
        TestBitmap canvas(5, 4, d);
        canvas.FillNoise(7);
        TestBitmap b(12, 9, d);
        b.FillNoise(8);
        const TestBitmap original = b.Clone();
        ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), 100, 0, 0, 0, 0, CANVAS_TILE), RC_SUCCESS);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 12; ++x)
                for (int32_t c = 0; c < b.PixelStep(); ++c) {
                    // v + floor((t - v) / 256): on 8-bit samples v or one less.
                    const int64_t v = original.Sample(x, y, c), got = b.Sample(x, y, c);
                    const int64_t d256 = static_cast<int64_t>(canvas.Sample(x % 5, y % 4, c)) - v;
                    EXPECT_EQ(got, v + (d256 >= 0 ? d256 / 256 : -((-d256 + 255) / 256))) << d.name << " " << x << "," << y;
                    if (!Wide(d)) {
                        EXPECT_LE(v - got, 1);
                    }
                }
        ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), 0, 150, 0, 0, 0, CANVAS_TILE), RC_SUCCESS);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 12; ++x)
                for (int32_t c = 0; c < b.PixelStep(); ++c)
                    ASSERT_EQ(b.Sample(x, y, c), canvas.Sample(x % 5, y % 4, c)) << d.name << " " << x << "," << y;
    }
}

// Tiling with offsets and a row shift: the texture pixel under image pixel
// (k, i), with every remainder taken non-negative (a shift that makes the
// phase sum negative moves a tile row by the shift alone).
TEST(Canvas, TilePhases) {
    const int32_t wc = 7, hc = 3, w = 20, h = 11;
    TestBitmap canvas(wc, hc, kGray8);
    canvas.FillNoise(3);
    for (const auto &[xo, yo, shift] : {std::tuple{0, 0, 0}, {7, 3, 0}, {2, 1, 3}, {-3, -2, -5}, {1, 0, -1000000007},
                                        {7, 2, 2147483647}}) {
        TestBitmap b(w, h, kGray8);
        ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), 0, 0, xo, yo, shift, CANVAS_TILE), RC_SUCCESS);
        const int64_t x = xo <= 0 ? xo + wc : xo, y = yo <= 0 ? yo + hc : yo;
        int64_t tiles = h / hc;
        if ((y + tiles) * hc < h) ++tiles;
        int64_t phase = Mod(x + tiles * shift, wc), counter = hc - y - 1;
        for (int32_t i = 0; i < h; ++i) {
            if (++counter == hc) counter = 0, phase = Mod(phase - shift, wc);
            const int64_t p = phase < 1 ? phase + wc : phase;
            for (int32_t k = 0; k < w; ++k)
                ASSERT_EQ(b.Sample(k, i), canvas.Sample(static_cast<int32_t>((k + wc - p) % wc),
                                                        static_cast<int32_t>(counter)))
                    << xo << " " << yo << " " << shift << " at " << k << "," << i;
        }
    }
    // xOffset = Wc is xOffset 0; the shift moves every later tile row.
    TestBitmap a(w, h, kGray8), b(w, h, kGray8), c(w, h, kGray8);
    ASSERT_EQ(Fx_CanvasBitmap(a.get(), canvas.get(), 0, 0, 0, 0, 4, CANVAS_TILE), RC_SUCCESS);
    ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), 0, 0, wc, 0, 4, CANVAS_TILE), RC_SUCCESS);
    ASSERT_EQ(Fx_CanvasBitmap(c.get(), canvas.get(), 0, 0, 0, 0, 0, CANVAS_TILE), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
    EXPECT_NE(a.StoredBytes(), c.StoredBytes());
}

// Every image layout under every canvas layout: at level 0 the output is
// the texture value itself, and at level 50, depth 100 the formula of it.
TEST(Canvas, LayoutTable) {
    const Depth images[] = {kGray8, kGray16, kBgr24, kBgr32, kBgr48};
    const Depth canvases[] = {kGray8, kBgr24, kBgr32, kBgr48};
    for (const Depth &id : images)
        for (const Depth &cd : canvases)
            for (const auto &[level, depth] : {std::pair{0u, 0u}, std::pair{50u, 100u}}) {
                TestBitmap canvas(4, 3, cd);
                canvas.FillNoise(21);
                TestBitmap b(9, 5, id);
                b.FillNoise(22);
                const TestBitmap original = b.Clone();
                ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), level, depth, 0, 0, 0, CANVAS_TILE), RC_SUCCESS);
                for (int32_t y = 0; y < 5; ++y)
                    for (int32_t x = 0; x < 9; ++x)
                        for (int32_t c = 0; c < b.PixelStep(); ++c) {
                            const int64_t t = TextureValue(canvas, id, cd, x % 4, y % 3, c);
                            const int64_t v = original.Sample(x, y, c);
                            const int64_t want = t < 0 ? v : Combined(v, t, level, depth, Wide(id));
                            ASSERT_EQ(b.Sample(x, y, c), want)
                                << id.name << " on " << cd.name << " level " << level << " at " << x << "," << y
                                << " sample " << c;
                        }
            }
}

// The texture is the canvas's region bounds, wherever they lie; the image's
// region bounds are printed whole, the rest of the image is left.
TEST(Canvas, RegionsOfBothBitmaps) {
    TestBitmap canvas(20, 20, kBgr24);
    canvas.FillNoise(5);
    fxtest::SetRegionRect(canvas.get(), 5, 7, 12, 13);
    TestBitmap b(16, 12, kBgr24);
    b.FillNoise(6);
    const TestBitmap original = b.Clone();
    fxtest::SetRegionEllipse(b.get(), 2, 3, 14, 11);
    ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), 0, 0, 0, 0, 0, CANVAS_TILE), RC_SUCCESS);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14 && y >= 3 && y < 11;
            const uint32_t want = inside ? canvas.Sample(5 + (x - 2) % 7, 7 + (y - 3) % 6, 1) : original.Sample(x, y, 1);
            ASSERT_EQ(b.Sample(x, y, 1), want) << x << "," << y;
        }
    EXPECT_NE(b.Sample(2, 3, 0), original.Sample(2, 3, 0)); // a corner outside the ellipse
}

// Stretching resizes the texture to the rectangle: at level 0 a texture
// stretched by an exact factor with nearest resampling repeats its pixels.
TEST(Canvas, StretchAndEmptyRectangle) {
    TestBitmap canvas(4, 3, kGray8);
    canvas.FillNoise(9);
    TestBitmap b(12, 9, kGray8);
    ASSERT_EQ(Fx_CanvasBitmap(b.get(), canvas.get(), 0, 0, 0, 0, 5, CANVAS_STRETCH | CANVAS_NEAREST), RC_SUCCESS);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(b.Sample(x, y), canvas.Sample(x / 3, y / 3)) << x << "," << y;
    // A flat mid-grey texture at depth 200 only scales: s / 256 of (v - 128) + 128.
    TestBitmap grey(4, 4, kGray8);
    ASSERT_EQ(PlatFillBitmap(grey.get(), 0x808080), RC_SUCCESS);
    TestBitmap c(6, 2, kGray8);
    c.SetRow(0, {0, 50, 128, 200, 255, 129});
    ASSERT_EQ(Fx_CanvasBitmap(c.get(), grey.get(), 60, 200, 0, 0, 0, CANVAS_STRETCH | CANVAS_BILINEAR), RC_SUCCESS);
    EXPECT_EQ(c.Row(0), (std::vector<uint32_t>{51, 81, 128, 171, 203, 128}));

    TestBitmap e(6, 6, kBgr24);
    e.FillNoise(1);
    const uint8_t none[36] = {};
    ASSERT_EQ(PlatSetRegionMask(e.get(), nullptr, none, 6, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = e.StoredBytes();
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Fx_CanvasBitmap(e.get(), canvas.get(), 50, 50, 0, 0, 0, CANVAS_STRETCH | CANVAS_BILINEAR), RC_SUCCESS);
    EXPECT_EQ(e.StoredBytes(), before);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

} // namespace
