// Tile grid helpers: the geometry, the grid outline, block copies, row
// tables and the progress step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/host.h"
#include "tiles/tilegrid.h"

using fxtest::TestBitmap;

namespace {

// A row table of width x height pixels of `step` samples of T, every sample `fill`.
template <class T>
struct Table {
    Table(int32_t w, int32_t h, int32_t pixelStep, T fill = 0)
        : width(w), step(pixelStep), samples(static_cast<size_t>(h), std::vector<T>(w * pixelStep, fill)) {
        for (auto &row : samples) rows.push_back(reinterpret_cast<uint8_t *>(row.data()));
    }
    T At(int32_t x, int32_t y, int32_t s = 0) const { return samples[y][x * step + s]; }
    int32_t width, step;
    std::vector<std::vector<T>> samples;
    std::vector<uint8_t *> rows;
};

TEST(TileGeometry, SizesFromFlags) {
    struct Case {
        uint32_t flags, a;
        int32_t extent;
        int32_t width;
        uint32_t tile, count;
    };
    constexpr uint32_t kPixels = TILE_SIZE_IN_PIXELS, kTiles = TILE_SIZE_IN_TILES, kFit = TILE_FIT_TO_TILES;
    const Case cases[] = {
        {kPixels | kFit, 30, 100, 90, 30, 3},  // remainder 10 < 15 rounds down
        {kPixels | kFit, 40, 100, 120, 40, 3}, // remainder 20 >= 20 rounds up
        {kTiles | kFit, 7, 100, 98, 14, 7},
        {kTiles | kFit, 6, 100, 102, 17, 6},
        {kPixels | kFit, 1, 100, 100, 1, 100}, // whole tiles already: no stretch by one
        {kTiles | kFit, 1, 100, 100, 100, 1},
        {kPixels | kFit, 25, 100, 100, 25, 4},
        {kPixels, 30, 100, 100, 30, 4}, // partial column counted
        {kPixels, 25, 100, 100, 25, 4},
        {kTiles, 7, 100, 100, 14, 8}, // 100 mod 7 != 0: one more column
        {kTiles, 40, 100, 100, 2, 41},
        {kTiles, 25, 100, 100, 4, 25},
    };
    for (const Case &c : cases) {
        // The rectangle's offset plays no part; heights follow the same rule.
        const RECT rect{10, 20, 10 + c.extent, 20 + c.extent};
        const fx::TileGeometry g = fx::MakeTileGeometry(rect, c.a, c.a, c.flags);
        const std::string what = "flags " + std::to_string(c.flags) + " a " + std::to_string(c.a);
        EXPECT_EQ(g.width, c.width) << what;
        EXPECT_EQ(g.tileWidth, c.tile) << what;
        EXPECT_EQ(g.columns, c.count) << what;
        EXPECT_EQ(g.height, c.width) << what;
        EXPECT_EQ(g.tileHeight, c.tile) << what;
        EXPECT_EQ(g.rows, c.count) << what;
        EXPECT_EQ(g.rect.left, 10);
    }
}

TEST(DrawTileGrid, LinesOnBothSidesOfEveryBoundary) {
    // Tiles 5 x 5: lines 0, 1, 4, 5, 9, 10; line 11 only when the table ends on a whole tile.
    for (int32_t extent : {12, 15}) {
        Table<uint8_t> t(extent, extent, 1);
        fx::DrawTileGrid(t.rows.data(), extent, extent, 5, 5, 1, 8, 0xFFFFFF, PLAT_ORDER_GRAY);
        auto line = [&](int32_t i) { return i == 1 || i % 5 == 0 || i % 5 == 4; };
        for (int32_t y = 0; y < extent; ++y)
            for (int32_t x = 0; x < extent; ++x)
                EXPECT_EQ(t.At(x, y), line(x) || line(y) ? 255 : 0) << extent << ": " << x << "," << y;
    }
}

TEST(DrawTileGrid, NothingBelowFivePixelsAndNoLineOneWhereNone) {
    Table<uint8_t> t(10, 10, 3);
    fx::DrawTileGrid(t.rows.data(), 10, 10, 4, 10, 3, 8, 0xFFFFFF, PLAT_ORDER_BGR);
    fx::DrawTileGrid(t.rows.data(), 10, 10, 10, 4, 3, 8, 0xFFFFFF, PLAT_ORDER_BGR);
    for (const auto &row : t.samples)
        for (uint8_t v : row) EXPECT_EQ(v, 0);
    // A table one pixel high or wide has no row or column 1 to paint.
    for (auto [w, h] : {std::pair{1, 6}, std::pair{6, 1}}) {
        Table<uint8_t> thin(w, h, 1);
        fx::DrawTileGrid(thin.rows.data(), w, h, 5, 5, 1, 8, 0xFFFFFF, PLAT_ORDER_GRAY);
        EXPECT_EQ(thin.At(0, 0), 255);
    }
}

TEST(DrawTileGrid, ColourAtEveryLayout) {
    struct Case {
        const char *what;
        int32_t step, bits, order;
        uint32_t color;
        std::vector<uint32_t> pixel; // the painted pixel; the fourth sample started at 7
    };
    // Red 0x10, green 0x80, blue 0xF0: grey (2R + 5G + B + 4) >> 3 = 114.
    const uint32_t c = 0xF08010;
    const Case cases[] = {
        {"grey 8", 1, 8, PLAT_ORDER_GRAY, c, {114}},
        {"grey 8, colour bit ignored", 1, 8, PLAT_ORDER_GRAY, c | 0x4000000, {114}},
        {"colour 8", 3, 8, PLAT_ORDER_BGR, c, {0xF0, 0x80, 0x10}},
        {"colour order 2 on three samples", 3, 8, PLAT_ORDER_GRAY, c, {114, 114, 114}},
        {"four samples keep the fourth", 4, 8, PLAT_ORDER_RGB, c, {0xF0, 0x80, 0x10, 7}},
        {"grey 16", 1, 16, PLAT_ORDER_GRAY, c, {114 * 257}},
        {"grey 16, level given", 1, 16, PLAT_ORDER_GRAY, 0x4001234, {0x1234}},
        {"one sample is grey whatever the order", 1, 16, PLAT_ORDER_BGR, c, {114 * 257}},
        {"colour 16", 3, 16, PLAT_ORDER_BGR, c | 0x4000000, {0xF0 * 257, 0x80 * 257, 0x10 * 257}},
        {"four samples 16", 4, 16, PLAT_ORDER_BGR, c, {0xF0 * 257, 0x80 * 257, 0x10 * 257, 7}},
    };
    for (const Case &k : cases) {
        std::vector<uint32_t> got;
        if (k.bits == 16) {
            Table<uint16_t> t(6, 6, k.step, 7);
            fx::DrawTileGrid(t.rows.data(), 6, 6, 5, 5, k.step, 16, k.color, k.order);
            for (int32_t s = 0; s < k.step; ++s) got.push_back(t.At(0, 0, s));
        } else {
            Table<uint8_t> t(6, 6, k.step, 7);
            fx::DrawTileGrid(t.rows.data(), 6, 6, 5, 5, k.step, 8, k.color, k.order);
            for (int32_t s = 0; s < k.step; ++s) got.push_back(t.At(0, 0, s));
        }
        EXPECT_EQ(got, k.pixel) << k.what;
    }
}

TEST(CopyBlock, RowsFromTheSourceRectPixelsFromTheDestination) {
    // 16-bit samples, three a pixel: six bytes a pixel.
    Table<uint16_t> src(6, 5, 3), dst(6, 5, 3);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t i = 0; i < 18; ++i) src.samples[y][i] = static_cast<uint16_t>(1000 * y + i + 1);
    fx::CopyBlock(src.rows.data(), RECT{1, 2, 3, 4}, dst.rows.data(), RECT{3, 0, 5, 2}, 3, 16);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            for (int32_t s = 0; s < 3; ++s) {
                const bool copied = y < 2 && x >= 3 && x < 5;
                EXPECT_EQ(dst.At(x, y, s), copied ? src.At(x - 2, y + 2, s) : 0) << x << "," << y;
            }
}

// The rows share one block: each must hold its full length (the extra bytes
// too, cleared) without reaching into its neighbours.
TEST(RowArray, RowsAreClearedAndKeptApart) {
    struct SizeCase {
        int32_t width, bits, extra;
    };
    const SizeCase cases[] = {{7, 24, 0}, {5, 8, 3}, {3, 64, 17}, {1, 1, 0}};
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.bits) + " + " + std::to_string(c.extra));
        TestBitmap b(c.width, 6, c.bits);
        fx::RowAccess access;
        ASSERT_EQ(access.Begin(b.get()), RC_SUCCESS);
        fxtest::MemoryCheck memory;
        {
            fx::RowArray rows;
            ASSERT_EQ(rows.Allocate(access, RECT{0, 1, c.width, 5}, c.extra), RC_SUCCESS);
            ASSERT_EQ(rows.count(), 4);
            EXPECT_EQ(rows.top(), 1);
            const auto bytes = static_cast<size_t>(access.byteCount() + c.extra);
            for (int32_t i = 0; i < 4; ++i) {
                for (size_t k = 0; k < bytes; ++k) ASSERT_EQ(rows[i][k], 0) << i << " " << k;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(rows[i]) % 16, 0u);
            }
            for (int32_t i = 0; i < 4; ++i) std::memset(rows[i], 0x40 + i, bytes);
            for (int32_t i = 0; i < 4; ++i)
                for (size_t k = 0; k < bytes; ++k) ASSERT_EQ(rows[i][k], 0x40 + i) << i << " " << k;
        }
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
}

TEST(ReadRowArray, RowsOfTheRectangleAndNothingLeftOnFailure) {
    TestBitmap b(7, 9, 24);
    b.FillNoise(4);
    RowContext ctx = nullptr;
    ASSERT_EQ(PlatRowBegin(b.get(), &ctx, 2), RC_SUCCESS);
    ASSERT_EQ(PlatRowStart(ctx), RC_SUCCESS);
    {
        fx::RowArray rows;
        ASSERT_EQ(fx::ReadRowArray(&rows, ctx, RECT{0, 3, 7, 6}), RC_SUCCESS);
        ASSERT_EQ(rows.count(), 3);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t s = 0; s < 21; ++s) EXPECT_EQ(rows[i][s], b.Row(3 + i)[s]);
    }
    // Each allocation failed in turn, until the table needs no more.
    for (int64_t n = 1;; ++n) {
        ASSERT_LT(n, 10) << "never succeeded";
        fxtest::MemoryCheck memory;
        {
            fx::RowArray rows;
            fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
            const int rc = fx::ReadRowArray(&rows, ctx, RECT{0, 3, 7, 6});
            if (rc == RC_SUCCESS) {
                EXPECT_GT(n, 1) << "allocates nothing";
                break;
            }
            EXPECT_EQ(rc, RC_OUT_OF_MEMORY);
            EXPECT_EQ(rows.rows(), nullptr);
            EXPECT_EQ(memory.OutstandingBlocks(), 0) << n;
        }
    }
    {
        fx::RowArray rows;
        fxtest::ArmedFault fault(fx::diag::Fault::RowGet, 2);
        EXPECT_EQ(fx::ReadRowArray(&rows, ctx, RECT{0, 3, 7, 6}), PLAT_ERR_INJECTED_FAULT);
        EXPECT_NE(rows.rows(), nullptr); // the caller's to release
    }
    PlatRowEnd(ctx);
}

// Advancing a rectangle's rows in units moves the report over the whole span.
TEST(AdvanceProgress, RectangleRowsSpanTheRange) {
    struct Case {
        int32_t rows;
        std::vector<int32_t> percents; // the start's report, then each unit's
    };
    const Case cases[] = {
        {3, {0, 33, 66, 100}},
        {1, {0, 100}},
        {200, {}}, // checked for its end below
    };
    for (const Case &c : cases) {
        TestBitmap b(2, 2, 8);
        RowContext ctx = nullptr;
        ASSERT_EQ(PlatRowBegin(b.get(), &ctx, 2), RC_SUCCESS);
        fxtest::ProgressRecorder recorder;
        const RECT rect{0, 0, 1, c.rows};
        ASSERT_EQ(PlatRowStartRectRange(ctx, 0, 100, &rect), RC_SUCCESS);
        for (int32_t i = 0; i < c.rows; ++i) ASSERT_EQ(fx::AdvanceProgress(ctx, 1), RC_SUCCESS);
        if (!c.percents.empty()) {
            EXPECT_EQ(recorder.percents(), c.percents) << c.rows;
        }
        EXPECT_EQ(recorder.percents().back(), 100) << c.rows;
        PlatRowEnd(ctx);
    }
}

TEST(AdvanceProgress, EmptyRectanglesCallbacksAndAborts) {
    TestBitmap b(2, 2, 8);
    RowContext ctx = nullptr;
    ASSERT_EQ(PlatRowBegin(b.get(), &ctx, 2), RC_SUCCESS);
    {
        // Zero and negative row counts: the report still moves, nothing divides by zero.
        fxtest::ProgressRecorder recorder;
        for (const RECT rect : {RECT{0, 5, 1, 5}, RECT{0, 5, 1, 2}}) {
            ASSERT_EQ(PlatRowStartRectRange(ctx, 0, 100, &rect), RC_SUCCESS);
            EXPECT_EQ(fx::AdvanceProgress(ctx, 1), RC_SUCCESS);
            EXPECT_EQ(recorder.percents().back(), 100);
        }
    }
    {
        // Without a callback the last result comes back and nothing is called.
        const RECT rect{0, 0, 1, 4};
        ASSERT_EQ(PlatRowStartRectRange(ctx, 0, 100, &rect), RC_SUCCESS);
        EXPECT_EQ(fx::AdvanceProgress(ctx, 2), RC_SUCCESS);
    }
    {
        // More units than percent: only steps that reach a new whole percent call back.
        fxtest::ProgressRecorder recorder(3, -42);
        const RECT rect{0, 0, 1, 300};
        ASSERT_EQ(PlatRowStartRectRange(ctx, 0, 100, &rect), RC_SUCCESS);
        int rc = RC_SUCCESS;
        int32_t units = 0;
        while (rc == RC_SUCCESS && units < 300) rc = fx::AdvanceProgress(ctx, 1), ++units;
        EXPECT_EQ(rc, -42);
        EXPECT_EQ(units, 6); // calls at 0 (start), 1 and 2 percent
        EXPECT_EQ(fx::AdvanceProgress(ctx, 1), -42); // no call due: the last result
        EXPECT_EQ(recorder.calls(), 3);
    }
    PlatRowEnd(ctx);
}

} // namespace
