// Plasma: argument checks, transparency 100 and 0, colours worked out by
// hand, the shapes against a direct evaluation, grey pixels and regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray12, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

// Fills the record by position. In the record shift comes before scale, while here it is the last
// argument. 40, 90 and 200 are the three colour periods. Scale counts in hundredths, so the
// default 300 divides pixel distances by 3 before the sine.
PlasmaParams Params(uint32_t flags, uint32_t transparency = 0, uint32_t scale = 300, uint32_t shift = 0) {
    return PlasmaParams{sizeof(PlasmaParams), 40, 90, 200, transparency, shift, scale, flags};
}

TEST(Plasma, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags;
        PlasmaParams params;
        bool nullParams;
        int expected;
    };
    const PlasmaParams ok = Params(PLASMA_SHAPE_RINGS);
    auto with = [&](auto change) { return fxtest::Edited(ok, change); };
    // The first rows keep later faults in place behind the earlier one, and record size 28 must
    // win over scale 0. Shapes run from 0 to 6, so 7 fails, and so does 8 inside 0x18; 0x1234
    // passes because only its low byte 0x34 counts, which is shape 4. Shift must fit a sample:
    // 4095 passes at 12 bits and 4096 does not. A period of 256 is refused at 24 bits for the
    // custom palette, while the rainbow lets 70000 through.
    const Case cases[] = {
        {"size before the storage kind", kBgr24, 100, 0x200, ok, true, RC_WRONG_STRUCT_SIZE},
        {"grey 32", {"", 32, 2}, 168, 0x200, ok, true, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind before the record", kBgr24, 168, 0x200, ok, true, RC_STORAGE_NOT_SUPPORTED},
        {"null record", kBgr24, 168, 0, ok, true, RC_NULL_ARGUMENT},
        {"record size", kBgr24, 168, 0, with([](PlasmaParams &p) { p.structSize = 28, p.scale = 0; }), false,
         RC_WRONG_STRUCT_SIZE},
        {"scale 0", kBgr24, 168, 0, with([](PlasmaParams &p) { p.scale = 0; }), false, RC_BAD_PARAMETER},
        {"shape 7", kBgr24, 168, 0, with([](PlasmaParams &p) { p.flags = 7; }), false, RC_BAD_PARAMETER},
        {"palette 0x40", kBgr24, 168, 0, with([](PlasmaParams &p) { p.flags = 0x40; }), false, RC_BAD_PARAMETER},
        {"shape 8 of palette 0x10", kBgr24, 168, 0, with([](PlasmaParams &p) { p.flags = 0x18; }), false,
         RC_BAD_PARAMETER},
        {"transparency 101", kBgr24, 168, 0, with([](PlasmaParams &p) { p.transparency = 101; }), false,
         RC_BAD_PARAMETER},
        {"shift 256 at 24 bits", kBgr24, 168, 0, with([](PlasmaParams &p) { p.shift = 256; }), false,
         RC_BAD_PARAMETER},
        {"shift 4095 at 12 bits", kGray12, 168, 0, with([](PlasmaParams &p) { p.shift = 4095; }), false,
         RC_SUCCESS},
        {"shift 4096 at 12 bits", kGray12, 168, 0, with([](PlasmaParams &p) { p.shift = 4096; }), false,
         RC_BAD_PARAMETER},
        {"shift 65535 at 48 bits", kBgr48, 168, 0, with([](PlasmaParams &p) { p.shift = 65535; }), false,
         RC_SUCCESS},
        {"custom period 256 at 24 bits", kBgr24, 168, 0,
         with([](PlasmaParams &p) { p.flags = PLASMA_PALETTE_CUSTOM, p.greenPeriod = 256; }), false,
         RC_BAD_PARAMETER},
        {"periods unused by the rainbow", kBgr24, 168, 0, with([](PlasmaParams &p) { p.bluePeriod = 70000; }), false,
         RC_SUCCESS},
        {"bits above 0xFF ignored", kBgr24, 168, 0, with([](PlasmaParams &p) { p.flags = 0x1234; }), false,
         RC_SUCCESS},
    };
    const PlasmaParams params = ok;
    EXPECT_EQ(Fx_PlasmaFilterBitmap(nullptr, &params), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        PlasmaParams record = c.params;
        // The filter gets the address of a copy of the row's params, so the comparison after the
        // call shows a write into it. Rows with nullParams pass null instead.
        const auto call = [&](BitmapRecord *b) { return Fx_PlasmaFilterBitmap(b, c.nullParams ? nullptr : &record); };
        EXPECT_EQ(fxtest::CallDamaged({6, 5, c.depth, 3, c.structSize, c.extraFlags}, call, c.what).code, c.expected) << c.what;
        EXPECT_EQ(std::memcmp(&record, &c.params, sizeof record), 0) << c.what << ": the record is only read";
    }
}

// At 100 the old pixel has the whole share and the palette none, so the bytes must come back exact
// at each tested depth, with no loss from rounding.
TEST(Plasma, TransparencyHundredKeepsTheImage) {
    for (const Depth &depth : fxtest::kEffectDepths)
        for (uint32_t flags : {PLASMA_SHAPE_RING_WAVES | PLASMA_PALETTE_RAINBOW, PLASMA_SHAPE_GRID | PLASMA_PALETTE_BANDS}) {
            TestBitmap b = TestBitmap::Card(13, 9, depth);
            const auto before = b.StoredBytes();
            const PlasmaParams p = Params(flags, 100);
            ASSERT_EQ(Fx_PlasmaFilterBitmap(b.get(), &p), RC_SUCCESS);
            EXPECT_EQ(b.StoredBytes(), before) << depth.name;
        }
}

TEST(Plasma, ColoursWorkedOutByHand) {
    // Rows shape: row 0 has sin 0, so value n/2 (128 or 32768). Rainbow
    // entry 128 is hue 180.2 degrees: red 0, green 254, blue 255; entry 0 is
    // red. Entry 32768 of 65536 is red 0, green 65535, blue 64991. The bands
    // palette at 128 sits on the falling side of a sine zero: 127, 127, 128.
    // The pixel is blue 50, green 200, red 140 (grey 166), or white.
    struct Case {
        const char *what;
        Depth depth;
        uint32_t flags, transparency, shift;
        std::vector<uint32_t> pixel;
        // Red is the lowest byte, 0x8C = 140, then green 0xC8 = 200 and blue 0x32 = 50. The
        // expected samples run the other way: blue, green, red.
        uint32_t fill = 0x32C88C;
    };
    // At transparency 40 the colour has 60 parts and the pixel 40: blue 153 + 20 = 173, green 152
    // + 80 = 232, red 0 + 56. On white at 50 each share is rounded by itself, halves upwards: blue
    // 128 + 128 = 256 is cut to 255, and red is 0 + 128. Grey 190 is (2 x 0 + 5 x 254 + 255) / 8
    // without its fraction. Shift 128 takes index 128 to 256, which wraps to entry 0, red.
    const Case cases[] = {
        {"rainbow middle", kBgr24, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 0, 0, {255, 254, 0}},
        {"fourth sample kept", kBgr32, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 0, 0, {255, 254, 0, 255}},
        {"half a turn", kBgr24, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 0, 128, {0, 0, 255}},
        {"bands", kBgr24, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_BANDS, 0, 0, {128, 127, 127}},
        {"transparency 40", kBgr24, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 40, 0, {173, 232, 56}},
        {"clamped at the top", kBgr24, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 50, 0, {255, 255, 128}, 0xFFFFFF},
        {"grey level of the colour", kGray8, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 0, 0, {190}},
        {"grey plus the kept share", kGray8, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 50, 0, {95 + 83}},
        {"16 bits", kBgr48, PLASMA_SHAPE_ROWS | PLASMA_PALETTE_RAINBOW, 0, 0, {64991, 65535, 0}},
    };
    for (const Case &c : cases) {
        TestBitmap b(4, 2, c.depth);
        ASSERT_EQ(PlatFillBitmap(b.get(), c.fill), RC_SUCCESS);
        const PlasmaParams p = Params(c.flags, c.transparency, 300, c.shift);
        ASSERT_EQ(Fx_PlasmaFilterBitmap(b.get(), &p), RC_SUCCESS) << c.what;
        // The rows shape depends on y alone, so all four pixels of row 0 share one index.
        for (int32_t x = 0; x < 4; ++x)
            for (size_t s = 0; s < c.pixel.size(); ++s)
                EXPECT_EQ(b.Sample(x, 0, static_cast<int32_t>(s)), c.pixel[s]) << c.what << " x " << x << " sample " << s;
    }
}

// The index of pixel (i, j), evaluated straight from the waves.
uint32_t DirectIndex(uint32_t shape, int32_t i, int32_t j, int32_t w, int32_t h, double o, uint32_t n) {
    // n is halved as an integer before it becomes a double: 256 gives 128, so a wave swings
    // between 0 and 256. The caller's modulo brings a 256 back into the table.
    const double half = n / 2;
    const auto wave = [&](double a) { return half + half * std::sin(a); };
    // The centre is at half the size, which need not be a pixel: with w = 23 it is 11.5, so
    // columns 11 and 12 are equally far from it. Column i pairs with w - i, which leaves column 0
    // without a partner. With w = 24 the centre is column 12 itself.
    const double toCentre = std::sqrt((i - 0.5 * w) * (i - 0.5 * w) + (j - 0.5 * h) * (j - 0.5 * h)) / o;
    const double toCorner = std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j) / o;
    switch (shape) {
    case 0: return static_cast<uint32_t>(wave(i / o));
    case 1: return static_cast<uint32_t>(wave(j / o));
    case 2: return static_cast<uint32_t>(wave((i + j) / o));
    // The cast takes in the whole sum, and the division after it is on integers: waves of 100.7
    // and 51.6 give 152 / 2 = 76, while cutting each wave first would give 75.
    case 3: return static_cast<uint32_t>(wave(i / o) + wave(j / o)) / 2;
    case 4: return static_cast<uint32_t>(wave(toCentre));
    // Two of the four waves are stretched to double length by 2 * o, and dividing the sum by 4
    // brings it back to the range of one wave. The default shape differs in one term: the distance
    // to the centre in place of the diagonal.
    case 5: return static_cast<uint32_t>(wave(i / (2 * o)) + wave(j / o) + wave((i + j) / (2 * o)) + wave(toCorner)) / 4;
    default: return static_cast<uint32_t>(wave(i / (2 * o)) + wave(j / o) + wave(toCentre) + wave(toCorner)) / 4;
    }
}

TEST(Plasma, EveryShapeMatchesItsWaves) {
    // A blue-only wave palette of period 255 shows the index: blue(k) =
    // trunc(128 + 128 sin(k pi / 255)), the other samples 0. Odd and even
    // sizes cover the rings' mirrored halves.
    for (const auto &[w, h] : {std::pair{23, 17}, std::pair{24, 16}, std::pair{1, 1}})
        for (uint32_t shape = 0; shape <= PLASMA_SHAPE_RING_WAVES; ++shape) {
            TestBitmap b(w, h, kBgr24);
            // Scale 170 is the 1.7 handed to DirectIndex. Shift 3 is added before the wrap at 256,
            // so an index of 254 shows entry 1.
            PlasmaParams p = Params(shape | PLASMA_PALETTE_CUSTOM, 0, 170, 3);
            p.redPeriod = p.greenPeriod = 0;
            // 255 makes the entries one half sine: 128 at entry 0, 255 near the middle and 128
            // again at entry 255.
            p.bluePeriod = 255;
            ASSERT_EQ(Fx_PlasmaFilterBitmap(b.get(), &p), RC_SUCCESS);
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < w; ++i) {
                    const uint32_t k = (3 + DirectIndex(shape, i, j, w, h, 1.7, 256)) % 256;
                    const uint32_t blue = std::min(255u, static_cast<uint32_t>(128 + 128 * std::sin(k * 3.1415926535 / 255)));
                    ASSERT_EQ(b.Sample(i, j, 0), blue) << "shape " << shape << " at " << i << "," << j << " of " << w;
                    ASSERT_EQ(b.Sample(i, j, 1) + b.Sample(i, j, 2), 0u);
                }
        }
}

TEST(Plasma, TransparencyZeroReplacesTheImage) {
    // Whatever the picture, the result is the palette's; a grey pixel gets
    // the grey level of the colour pixel's palette entry, one sample each.
    for (uint32_t flags : {PLASMA_SHAPE_COLUMNS | PLASMA_PALETTE_RAINBOW, PLASMA_SHAPE_RING_WAVES | PLASMA_PALETTE_RAINBOW}) {
        const PlasmaParams p = Params(flags, 0, 150);
        TestBitmap card = TestBitmap::Card(20, 6, kBgr24), black(20, 6, kBgr24);
        ASSERT_EQ(Fx_PlasmaFilterBitmap(card.get(), &p), RC_SUCCESS);
        ASSERT_EQ(Fx_PlasmaFilterBitmap(black.get(), &p), RC_SUCCESS);
        EXPECT_EQ(card.StoredBytes(), black.StoredBytes());

        TestBitmap grey(20, 6, kGray8);
        // The region makes the rectangle 19 x 6, the size of the colour bitmap. The ring waves
        // measure from the rectangle's centre, so unequal sizes would give unequal indexes.
        fxtest::SetRegionRect(grey.get(), 0, 0, 19, 6); // the last column stays black
        TestBitmap colour(19, 6, kBgr24);
        ASSERT_EQ(Fx_PlasmaFilterBitmap(grey.get(), &p), RC_SUCCESS);
        ASSERT_EQ(Fx_PlasmaFilterBitmap(colour.get(), &p), RC_SUCCESS);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 19; ++x) {
                const uint32_t b = colour.Sample(x, y, 0), g = colour.Sample(x, y, 1), r = colour.Sample(x, y, 2);
                ASSERT_EQ(grey.Sample(x, y), (2 * r + 5 * g + b) / 8) << x << "," << y;
            }
            EXPECT_EQ(grey.Sample(19, y), 0u);
        }
    }
}

TEST(Plasma, RegionTakesItsBoundsAsTheRectangle) {
    // Inside the region: the plasma of a bitmap the size of the bounds (the
    // picture is replaced, transparency 0); outside: untouched.
    TestBitmap b = TestBitmap::Card(30, 20, kGray16);
    fxtest::SetRegionEllipse(b.get(), 4, 2, 27, 19);
    RECT bounds;
    ASSERT_EQ(PlatGetRegionBounds(b.get(), nullptr, &bounds), RC_SUCCESS);
    // This copy supplies the wanted values outside the ellipse. Inside, they come from a bitmap
    // without a region, shifted by the corner of the bounds.
    const TestBitmap before = b.Clone();
    TestBitmap alone(bounds.right - bounds.left, bounds.bottom - bounds.top, kGray16);
    const PlasmaParams p = Params(PLASMA_SHAPE_RINGS | PLASMA_PALETTE_BANDS, 0, 200, 1000);
    ASSERT_EQ(Fx_PlasmaFilterBitmap(b.get(), &p), RC_SUCCESS);
    ASSERT_EQ(Fx_PlasmaFilterBitmap(alone.get(), &p), RC_SUCCESS);
    int inside = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool in = fxtest::InRegion(b.get(), x, y);
            const uint32_t want = in ? alone.Sample(x - bounds.left, y - bounds.top) : before.Sample(x, y);
            ASSERT_EQ(b.Sample(x, y), want) << x << "," << y;
            inside += in;
        }
    // An ellipse in a 23 x 17 box covers about 307 pixels, so more than 250 shows that the inside
    // branch was really exercised.
    EXPECT_GT(inside, 250);
}

TEST(Plasma, EmptyRectangleSucceedsAndChangesNothing) {
    TestBitmap b(10, 10, kBgr24);
    b.FillNoise(5);
    // The region lies wholly beyond the 10 x 10 bitmap, so there is nothing to paint. That counts
    // as success, and no block may stay allocated.
    const RECT outside{20, 20, 30, 30};
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &outside, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = b.StoredBytes();
    fxtest::MemoryCheck memory;
    const PlasmaParams p = Params(PLASMA_SHAPE_RING_WAVES);
    EXPECT_EQ(Fx_PlasmaFilterBitmap(b.get(), &p), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

} // namespace
