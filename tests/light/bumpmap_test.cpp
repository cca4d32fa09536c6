// Bump map: checks in order and the silent no-ops, the light vector on flat
// reliefs, the level tables, where each placement puts the relief's
// columns and rows, the picture as its own relief, depths and regions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::Flat;

namespace {

BumpMapParams Params(int32_t azimuth = 135, uint32_t elevation = 45, int32_t depth = 5) {
    return {sizeof(BumpMapParams), azimuth, elevation, depth, 0, 0, 0, 0, 0, 0, 0, nullptr};
}

// A flat grey relief with bright columns and rows where `bright` says.
TestBitmap Relief(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)> &bright) {
    TestBitmap b(w, h, kGray8);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.SetSample(x, y, 0, bright(x, y) ? 200 : 100);
    return b;
}

TEST(BumpMap, ChecksInOrderAndSilentNoOps) {
    TestBitmap relief = Relief(8, 8, [](int32_t x, int32_t) { return x == 3; });
    struct Case {
        const char *what;
        std::function<void(BitmapRecord &image, BitmapRecord &bump, BumpMapParams &p)> change;
        int expected;
        bool changes;
    };
    const Case cases[] = {
        {"image size first", [](BitmapRecord &i, BitmapRecord &b, BumpMapParams &) { i.structSize = 1, b.structSize = 1; },
         RC_WRONG_STRUCT_SIZE, false},
        {"image storage kind", [](BitmapRecord &i, BitmapRecord &, BumpMapParams &) { i.flags |= 0x200; },
         RC_STORAGE_NOT_SUPPORTED, false},
        {"relief size", [](BitmapRecord &, BitmapRecord &b, BumpMapParams &p) { b.structSize = 1, p.structSize = 1; },
         RC_WRONG_STRUCT_SIZE, false},
        {"relief storage kind", [](BitmapRecord &, BitmapRecord &b, BumpMapParams &) { b.flags |= 0x200; },
         RC_STORAGE_NOT_SUPPORTED, false},
        {"record size", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.structSize = 48 + 100; },
         RC_WRONG_STRUCT_SIZE, false},
        {"output offset 1001 before the silent fields",
         [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.outputOffset = 1001, p.elevation = 181; },
         RC_BAD_PARAMETER, false},
        {"input offset -1001", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.inputOffset = -1001; },
         RC_BAD_PARAMETER, false},
        {"elevation 181", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.elevation = 181; }, RC_SUCCESS, false},
        {"azimuth 361", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.azimuth = 361; }, RC_SUCCESS, false},
        {"azimuth INT_MIN", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.azimuth = INT32_MIN; },
         RC_SUCCESS, false},
        {"depth 0", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.depth = 0; }, RC_SUCCESS, false},
        {"bumpX past the relief", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.bumpX = 9; }, RC_SUCCESS,
         false},
        {"bumpY -8", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.bumpY = -8; }, RC_SUCCESS, true},
        {"destX past the image", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.destX = 13; }, RC_SUCCESS,
         false},
        {"destY -11", [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.destY = -11; }, RC_SUCCESS, false},
        {"azimuth -360, offsets at the limits",
         [](BitmapRecord &, BitmapRecord &, BumpMapParams &p) { p.azimuth = -360, p.outputOffset = -1000, p.inputOffset = 1000; },
         RC_SUCCESS, true},
    };
    for (const Case &c : cases) {
        TestBitmap image = TestBitmap::Card(12, 10, kBgr24);
        const auto before = image.StoredBytes();
        BumpMapParams p = Params();
        c.change(*image.get(), *relief.get(), p);
        const int64_t signals = fx::diag::UnchangedSignals();
        EXPECT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), c.expected) << c.what;
        EXPECT_EQ(fx::diag::UnchangedSignals(), signals) << c.what;
        image->structSize = relief->structSize = 168;
        image->flags &= ~0x200u;
        relief->flags &= ~0x200u;
        EXPECT_EQ(image.StoredBytes() != before, c.changes) << c.what;
    }
    TestBitmap image = TestBitmap::Card(12, 10, kBgr24);
    const BumpMapParams p = Params();
    EXPECT_EQ(Fx_BumpMapBitmap(nullptr, relief.get(), &p), RC_NULL_ARGUMENT);
    EXPECT_EQ(Fx_BumpMapBitmap(image.get(), nullptr, &p), RC_NULL_ARGUMENT);
    EXPECT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), nullptr), RC_NULL_ARGUMENT);
}

// On a flat relief every gradient is 0: shade = trunc(Lz) / trunc(sqrt(Lz)).
TEST(BumpMap, FlatReliefShadesByTheLightsHeight) {
    struct Case {
        const char *what;
        BumpMapParams p;
        uint32_t from, to; // a grey 8-bit level
    };
    const double lz90 = 255.0 * 1530; // elevation 90, depth 1
    const auto shade = [](double lz) {
        return static_cast<uint32_t>(static_cast<int64_t>(lz) / static_cast<int64_t>(std::sqrt(lz)));
    };
    const Case cases[] = {
        {"elevation 90, depth 1530: 255 / 15", Params(0, 90, 1530), 200, 200 * shade(255) / 255},
        {"elevation 90, depth 1: saturated, the identity", Params(77, 90, 1), 200, std::min(255u, shade(lz90)) * 200 / 255},
        {"depth 1531: Lz 0, black", Params(0, 45, 1531), 200, 0},
        {"depth -1: Lz negative, black", Params(0, 45, -1), 200, 0},
    };
    for (const Case &c : cases) {
        TestBitmap image = Flat(10, 8, kGray8, c.from), relief = Flat(10, 8, kGray8, 90);
        ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &c.p), RC_SUCCESS) << c.what;
        EXPECT_EQ(image.Sample(5, 4), c.to) << c.what;
        EXPECT_EQ(image.Sample(0, 0), c.to) << c.what;
    }
    // Level tables: input offset 1000 lifts every level to the maximum
    // before a full shade; output offset -500 then takes half the scale off.
    TestBitmap image = Flat(10, 8, kGray8, 3), relief = Flat(10, 8, kGray8, 90);
    BumpMapParams p = Params(0, 90, 1);
    p.inputOffset = 1000;
    ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS);
    EXPECT_EQ(image.Sample(4, 4), 255u);
    p.inputOffset = 0;
    p.outputOffset = -500;
    ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS);
    EXPECT_EQ(image.Sample(4, 4), 255u - 127u); // (256 x -500 + 500) / 1000 = -127
}

TEST(BumpMap, AzimuthMinus90Is270) {
    TestBitmap relief = TestBitmap::Card(20, 14, kGray8);
    TestBitmap a = TestBitmap::Card(20, 14, kBgr24), b = TestBitmap::Card(20, 14, kBgr24);
    const BumpMapParams p = Params(-90, 30, 20), q = Params(270, 30, 20);
    ASSERT_EQ(Fx_BumpMapBitmap(a.get(), relief.get(), &p), RC_SUCCESS);
    ASSERT_EQ(Fx_BumpMapBitmap(b.get(), relief.get(), &q), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

// Columns of the image that the relief's slopes shade. With depth 4 at 45
// degrees the light's height term (68879) gives flat parts and slopes
// towards the light a full shade, which keeps the level: only the column
// whose slope faces away (a bright relief column's left neighbour for
// azimuth 0) darkens.
std::vector<int32_t> ShadedColumns(TestBitmap &image, uint32_t level, int32_t row = -1) {
    std::vector<int32_t> columns;
    if (row < 0) row = image.height() / 2;
    for (int32_t x = 0; x < image.width(); ++x)
        if (image.Sample(x, row) != level) columns.push_back(x);
    return columns;
}

TEST(BumpMap, SinglePlacementPutsReliefColumnsWhereTheOffsetsSay) {
    struct Case {
        const char *what;
        int32_t destX, bumpX;
        std::vector<int32_t> columns;
    };
    // The relief's bright column 12 shades bump column 11.
    const Case cases[] = {
        {"identity", 0, 0, {11}},
        {"destX -10: image column 0 takes bump column 10", -10, 0, {1}},
        {"destX 5", 5, 0, {16}},
        {"bumpX 4", 0, 4, {7}},
        {"both negative", -6, -2, {7}},
        {"bumpX -5", 0, -5, {16}},
    };
    TestBitmap relief = Relief(30, 12, [](int32_t x, int32_t) { return x == 12; });
    for (const Case &c : cases) {
        TestBitmap image = Flat(30, 12, kGray8, 100);
        BumpMapParams p = Params(0, 45, 4);
        p.destX = c.destX;
        p.bumpX = c.bumpX;
        ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS) << c.what;
        EXPECT_EQ(ShadedColumns(image, 100), c.columns) << c.what;
    }
    // An overlap of no width: nothing to do.
    TestBitmap image = Flat(30, 12, kGray8, 100);
    const auto before = image.StoredBytes();
    BumpMapParams p = Params();
    p.destX = 30;
    const int64_t signals = fx::diag::UnchangedSignals();
    ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS);
    EXPECT_EQ(image.StoredBytes(), before);
    EXPECT_EQ(fx::diag::UnchangedSignals(), signals + 1);
}

// A 10 x 10 relief with its bright column 8 repeats every 10 columns from
// destX, image column destX taking bump column bumpX mod 10; rows likewise.
TEST(BumpMap, TiledPlacementRepeatsFromThePhase) {
    TestBitmap relief = Relief(10, 10, [](int32_t x, int32_t) { return x == 8; });
    BumpMapParams p = Params(0, 45, 4);
    p.tile = 1;
    p.bumpX = -3; // phase 7: image column destX takes bump column 7
    p.destX = 2;
    TestBitmap image = Flat(34, 6, kGray8, 100);
    ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS);
    EXPECT_EQ(ShadedColumns(image, 100), (std::vector<int32_t>{2, 12, 22, 32}));

    // Rows: a bright row 8 gives bump rows 7 and 8 (the last row is read as
    // row 8) a slope away from a light at 270 degrees; bumpY -3: image row
    // destY takes bump row 7.
    TestBitmap rows = Relief(10, 10, [](int32_t, int32_t y) { return y == 8; });
    BumpMapParams q = Params(270, 45, 4);
    q.tile = 1;
    q.bumpY = -3;
    q.destY = 1;
    TestBitmap tall = Flat(6, 30, kGray8, 100);
    fxtest::ProgressRecorder recorder;
    ASSERT_EQ(Fx_BumpMapBitmap(tall.get(), rows.get(), &q), RC_SUCCESS);
    std::vector<int32_t> shaded;
    for (int32_t y = 0; y < 30; ++y)
        if (tall.Sample(3, y) != 100) shaded.push_back(y);
    EXPECT_EQ(shaded, (std::vector<int32_t>{1, 2, 11, 12, 21, 22}));
    EXPECT_EQ(recorder.percents().back(), 100);
    EXPECT_EQ(tall.Sample(3, 0), 100u); // above destY: outside the area
}

TEST(BumpMap, ReliefOneRowHighAndTheImageAsItsOwnRelief) {
    {
        TestBitmap relief = Relief(20, 1, [](int32_t x, int32_t) { return x == 5; });
        TestBitmap image = Flat(20, 6, kGray8, 100);
        BumpMapParams p = Params(0, 45, 4);
        ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS);
        // Placed once it covers image row 0 only; tiled, every row.
        EXPECT_EQ(ShadedColumns(image, 100, 0), (std::vector<int32_t>{4}));
        EXPECT_EQ(ShadedColumns(image, 100, 1), (std::vector<int32_t>{}));
        TestBitmap tiled = Flat(20, 6, kGray8, 100);
        p.tile = 1;
        ASSERT_EQ(Fx_BumpMapBitmap(tiled.get(), relief.get(), &p), RC_SUCCESS);
        EXPECT_EQ(ShadedColumns(tiled, 100, 5), (std::vector<int32_t>{4}));
    }
    for (const Depth &d : {kGray8, kGray16, kBgr24, kBgr32}) {
        for (uint32_t tile : {0u, 1u}) {
            TestBitmap a = TestBitmap::Card(25, 17, d);
            ASSERT_EQ(PlatChangeOrientation(nullptr, a.get(), 168, 5, 0), RC_SUCCESS);
            BitmapRecord copy{};
            ASSERT_EQ(PlatChangeOrientation(&copy, a.get(), 168, 1, 7), RC_SUCCESS);
            TestBitmap explicitCopy = TestBitmap::Adopt(copy);
            TestBitmap b = a.Clone();
            BumpMapParams p = Params(200, 35, 7);
            p.tile = tile;
            p.destX = 3;
            p.bumpY = 2;
            ASSERT_EQ(Fx_BumpMapBitmap(a.get(), a.get(), &p), RC_SUCCESS) << d.name;
            ASSERT_EQ(Fx_BumpMapBitmap(b.get(), explicitCopy.get(), &p), RC_SUCCESS) << d.name;
            EXPECT_EQ(a.StoredBytes(), b.StoredBytes()) << d.name << " tile " << tile;
            EXPECT_EQ(a->viewOrientation, 5);
        }
    }
}

// 16-bit samples shade like 8-bit ones x 257; a fourth sample keeps its
// value; pixels outside the image's region stay.
TEST(BumpMap, DepthsFourthSampleAndRegion) {
    TestBitmap relief = TestBitmap::Card(30, 20, kGray8);
    const BumpMapParams p = Params(60, 40, 9);
    TestBitmap a = Flat(30, 20, kGray8, 150), b = Flat(30, 20, kGray16, 150 * 257);
    ASSERT_EQ(Fx_BumpMapBitmap(a.get(), relief.get(), &p), RC_SUCCESS);
    ASSERT_EQ(Fx_BumpMapBitmap(b.get(), relief.get(), &p), RC_SUCCESS);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) ASSERT_NEAR(b.Sample(x, y) / 257.0, a.Sample(x, y), 1.0) << x << "," << y;

    TestBitmap c = TestBitmap::Card(30, 20, kBgr32);
    fxtest::SetRegionEllipse(c.get(), 4, 3, 26, 17);
    const TestBitmap before = c.Clone();
    for (uint32_t tile : {0u, 1u}) {
        BumpMapParams q = p;
        q.tile = tile;
        ASSERT_EQ(Fx_BumpMapBitmap(c.get(), relief.get(), &q), RC_SUCCESS);
    }
    bool changed = false;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            ASSERT_EQ(c.Sample(x, y, 3), before.Sample(x, y, 3));
            for (int32_t s = 0; s < 3; ++s)
                if (!fxtest::InRegion(c.get(), x, y)) {
                    ASSERT_EQ(c.Sample(x, y, s), before.Sample(x, y, s)) << x << "," << y;
                } else {
                    changed |= c.Sample(x, y, s) != before.Sample(x, y, s);
                }
        }
    EXPECT_TRUE(changed);
}

std::vector<bool> RegionMask(const BitmapRecord *b) {
    std::vector<bool> mask;
    for (int32_t y = 0; y < b->height; ++y)
        for (int32_t x = 0; x < b->width; ++x) mask.push_back(fxtest::InRegion(b, x, y));
    return mask;
}

// Placed once, a region on the relief, moved onto the image, narrows the
// shading to the part it covers; the image's region (or none) and the
// relief's are back afterwards and no region handle is left.
TEST(BumpMap, ReliefRegionNarrowsTheShadingAndEverythingComesBack) {
    struct Case {
        const char *what;
        bool imageRegion;
        int32_t destX;
        int32_t column; // the shaded image column
    };
    const Case cases[] = {
        {"no image region", false, 0, 11},
        {"moved three columns", false, 3, 14},
        {"inside the image's own region", true, 0, 11},
    };
    for (const Case &c : cases) {
        TestBitmap relief = Relief(30, 20, [](int32_t x, int32_t) { return x == 12; });
        fxtest::SetRegionRect(relief.get(), 0, 5, 30, 10);
        TestBitmap image = Flat(30, 20, kGray8, 100);
        if (c.imageRegion) fxtest::SetRegionRect(image.get(), 5, 7, 25, 20);
        const auto imageMask = RegionMask(image.get()), reliefMask = RegionMask(relief.get());
        const bool hadRegion = PlatBitmapHasRegion(image.get()) != 0;
        BumpMapParams p = Params(0, 45, 4);
        p.destX = c.destX;
        fxtest::MemoryCheck memory;
        ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS) << c.what;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        EXPECT_EQ(PlatBitmapHasRegion(image.get()) != 0, hadRegion) << c.what;
        EXPECT_EQ(RegionMask(image.get()), imageMask) << c.what;
        EXPECT_EQ(RegionMask(relief.get()), reliefMask) << c.what;
        for (int32_t y = 0; y < 20; ++y) {
            const bool lit = y >= 5 && y < 10 && (!c.imageRegion || y >= 7);
            EXPECT_EQ(image.Sample(c.column, y) != 100, lit) << c.what << " row " << y;
            EXPECT_EQ(image.Sample(c.column + 1, y), 100u);
        }
    }
    {
        // A relief region that misses the image's region: nothing to do.
        TestBitmap relief = Relief(30, 20, [](int32_t x, int32_t) { return x == 12; });
        fxtest::SetRegionRect(relief.get(), 0, 0, 30, 4);
        TestBitmap image = Flat(30, 20, kGray8, 100);
        fxtest::SetRegionRect(image.get(), 0, 10, 30, 20);
        const auto before = image.StoredBytes();
        const auto mask = RegionMask(image.get());
        const int64_t signals = fx::diag::UnchangedSignals();
        const BumpMapParams p = Params(0, 45, 4);
        ASSERT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS);
        EXPECT_EQ(image.StoredBytes(), before);
        EXPECT_EQ(RegionMask(image.get()), mask);
        EXPECT_EQ(fx::diag::UnchangedSignals(), signals + 1);
    }
    // Every allocation failing in turn: a clean failure, nothing left over.
    for (int64_t n = 1; n < 30; ++n) {
        TestBitmap relief = Relief(30, 20, [](int32_t x, int32_t) { return x == 12; });
        fxtest::SetRegionRect(relief.get(), 0, 5, 30, 10);
        TestBitmap image = Flat(30, 20, kGray8, 100);
        fxtest::SetRegionEllipse(image.get(), 2, 2, 28, 18);
        const BumpMapParams p = Params(0, 45, 4);
        fxtest::MemoryCheck memory;
        int rc;
        {
            fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
            rc = Fx_BumpMapBitmap(image.get(), relief.get(), &p);
        }
        EXPECT_TRUE(rc == RC_OUT_OF_MEMORY || rc == RC_SUCCESS) << n << " " << rc;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << n;
    }
}

} // namespace

// Image rows computed on workers: each keeps the shades of its own bump
// row, also where a slot's previous row had another one (tiles shorter
// than the picture, an area shorter than a tile, so bump rows without an
// image row are skipped), with the pixels and progress of one thread.
TEST(BumpMap, WorkersShadeLikeOneThread) {
    struct Case {
        const char *name;
        int32_t reliefW, reliefH, imageW, imageH;
        uint32_t tile;
        int32_t bumpX, bumpY, destX, destY;
    };
    const Case cases[] = {
        {"short tiles", 9, 5, 40, 90, 1, 2, -3, 1, 4},
        {"area shorter than a tile", 12, 70, 30, 20, 1, -5, 11, 3, 6},
        {"tile taller than the picture", 13, 120, 35, 64, 1, 0, -40, 0, 0},
        {"placed once", 50, 80, 40, 90, 0, 3, 5, -2, 7},
    };
    for (const Case &c : cases)
        for (const Depth &d : {kGray8, kBgr24, fxtest::kBgr48}) {
            const auto run = [&](int32_t workers, std::vector<int32_t> *percents) {
                fxtest::WorkerThreads pool(workers);
                TestBitmap relief = TestBitmap::Card(c.reliefW, c.reliefH, kGray8);
                TestBitmap image = TestBitmap::Card(c.imageW, c.imageH, d);
                BumpMapParams p = Params(150, 40, 3);
                p.tile = c.tile;
                p.bumpX = c.bumpX;
                p.bumpY = c.bumpY;
                p.destX = c.destX;
                p.destY = c.destY;
                fxtest::ProgressRecorder recorder;
                EXPECT_EQ(Fx_BumpMapBitmap(image.get(), relief.get(), &p), RC_SUCCESS) << c.name;
                *percents = recorder.percents();
                return image.StoredBytes();
            };
            std::vector<int32_t> alone, shared;
            const std::vector<uint8_t> expected = run(1, &alone);
            EXPECT_EQ(run(4, &shared), expected) << c.name << " " << d.name;
            EXPECT_EQ(shared, alone) << c.name << " " << d.name;
            EXPECT_NE(expected, TestBitmap::Card(c.imageW, c.imageH, d).StoredBytes()) << c.name << " " << d.name;
        }
}
