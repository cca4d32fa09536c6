// Mosaic tiles: check order, the mix, the grid's lines and draws, circles,
// grey pictures and the shadow step.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24;
using tiletest::Image;
using tiletest::Lcg;

namespace {

// Tests Fx_MosaicTilesBitmap, which draws a grid, or rings with rays, on a plain layer and mixes
// that layer into the picture. The tests start from Params(), a valid record whose unset fields
// are zero, so flags 0 means a grid without shadow, and then change just the fields under test.
// Drawing the grid consumes PlatRand, so a test that depends on the exact lines must call
// PlatSrand directly before the effect. Where lines may wander, the tests search a band of pixels
// instead of one position.
MosaicTilesParams Params() {
    MosaicTilesParams p{};
    p.structSize = sizeof p;
    p.mix = 100;
    p.penWidth = 1;
    p.tileWidth = 25;
    p.tileHeight = 25;
    p.lineColor = 0xFFFFFF;
    p.backColor = 0x000000;
    return p;
}

TEST(MosaicTiles, ChecksInOrderAndChangeNothing) {
    // With both pointers null the bitmap's code wins; a null record beside a valid bitmap gives
    // RC_BAD_PARAMETER, as the end of this test shows.
    EXPECT_EQ(Fx_MosaicTilesBitmap(nullptr, nullptr), RC_NULL_ARGUMENT);
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize;
        // Each row changes a valid record through a lambda without captures, which converts to
        // this plain function pointer; a capturing lambda would not compile here.
        void (*edit)(MosaicTilesParams &);
        int expected;
    };
    // 30 x 20 stored, seen in orientation 6; measured in orientation 1,
    // where D = trunc(sqrt(900 + 400 + 1)) = 36.
    const auto none = [](MosaicTilesParams &) {};
    // The neighbouring rows mark the limits. Ring spacing may equal D = 36 but not 37, while a
    // grid accepts a tile height of 500. The centre may lie on the far edge, x = 30, but not at
    // 31. Shadow arguments are checked only when a shadow bit is set, so shadowA = 99 passes
    // without one.
    const Case cases[] = {
        {"size before grey 32", 32, 2, 100, none, RC_WRONG_STRUCT_SIZE},
        {"grey 32 before the record", 32, 2, 168, [](MosaicTilesParams &p) { p.structSize = 47; }, RC_GRAY32_NOT_SUPPORTED},
        {"record size", 24, 1, 168, [](MosaicTilesParams &p) { p.structSize = 47; }, RC_WRONG_STRUCT_SIZE},
        {"flags 34", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 34; }, RC_BAD_PARAMETER},
        {"flags 0x21", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 0x21; p.centerX = 3; }, RC_SUCCESS},
        {"mix 101", 24, 1, 168, [](MosaicTilesParams &p) { p.mix = 101; }, RC_BAD_PARAMETER},
        {"pen 0", 24, 1, 168, [](MosaicTilesParams &p) { p.penWidth = 0; }, RC_BAD_PARAMETER},
        {"pen 16", 24, 1, 168, [](MosaicTilesParams &p) { p.penWidth = 16; }, RC_BAD_PARAMETER},
        {"pen 15", 24, 1, 168, [](MosaicTilesParams &p) { p.penWidth = 15; }, RC_SUCCESS},
        {"circles: ring spacing D", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 1; p.tileHeight = 36; }, RC_SUCCESS},
        {"circles: ring spacing D + 1", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 1; p.tileHeight = 37; },
         RC_BAD_PARAMETER},
        {"circles: ray angle 361", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 1; p.tileWidth = 361; }, RC_BAD_PARAMETER},
        {"circles: centre x W", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 1; p.centerX = 30; }, RC_SUCCESS},
        {"circles: centre x W + 1", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 1; p.centerX = 31; }, RC_BAD_PARAMETER},
        {"circles: centre y -1", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 3; p.centerY = -1; }, RC_BAD_PARAMETER},
        {"grid: tile width 0", 24, 1, 168, [](MosaicTilesParams &p) { p.tileWidth = 0; }, RC_BAD_PARAMETER},
        {"grid: spacing beyond D", 24, 1, 168, [](MosaicTilesParams &p) { p.tileHeight = 500; }, RC_SUCCESS},
        {"shadow direction 8", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 0x10; p.shadowA = 8; }, RC_BAD_PARAMETER},
        {"shadow threshold 256", 24, 1, 168, [](MosaicTilesParams &p) { p.flags = 0x20; p.shadowB = 256; }, RC_BAD_PARAMETER},
        {"no shadow: its arguments unread", 24, 1, 168, [](MosaicTilesParams &p) { p.shadowA = 99; }, RC_SUCCESS},
    };
    for (const Case &c : cases) {
        TestBitmap b(30, 20, Depth{"", c.bits, c.order});
        b.FillNoise(3);
        // The turn needs an intact record, so it comes before the struct size is damaged, and the
        // snapshot is taken after it.
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
        const auto before = b.StoredBytes();
        b->structSize = c.structSize;
        MosaicTilesParams p = Params();
        c.edit(p);
        EXPECT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), c.expected) << c.what;
        // The true size goes back before the bitmap is used again, since the damage was meant for
        // the one call only.
        b->structSize = 168;
        // The orientation must read 6 after successes and failures alike, although the effect
        // measures in orientation 1.
        EXPECT_EQ(b->viewOrientation, 6) << c.what;
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
    TestBitmap b(10, 10, kBgr24);
    EXPECT_EQ(Fx_MosaicTilesBitmap(b.get(), nullptr), RC_BAD_PARAMETER) << "null params";
}

TEST(MosaicTiles, PlainBackgroundMixesByTheWeight) {
    for (const Depth &depth : fxtest::kEffectDepths)
        for (uint32_t mix : {0u, 50u, 100u}) {
            TestBitmap b(16, 12, depth);
            b.FillNoise(mix + 1);
            const Image in(b);
            MosaicTilesParams p = Params();
            // With flags 2 the layer stays plain background, so the expected value needs no line
            // positions.
            p.flags = 2;
            p.mix = mix;
            p.backColor = 0x2060A0;
            ASSERT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), RC_SUCCESS);
            const bool wide = b.SampleBits() == 16;
            const double full = wide ? 65535 : 255;
            // The lowest byte of a colour is red, so 0x2060A0 is listed here as blue 0x20, green
            // 0x60, red 0xA0. Its grey is (2 * 160 + 5 * 96 + 32) / 8 = 104.
            const uint32_t bgr[3] = {0x20, 0x60, 0xA0}, grey = (2 * 0xA0 + 5 * 0x60 + 0x20) / 8;
            const Image out(b);
            const double x = mix / 100.0;
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t px = 0; px < 16; ++px)
                    for (int32_t s = 0; s < std::min(out.step, 3); ++s) {
                        // The factor 257 stretches 8 bits to 16 exactly: 255 * 257 = 65535.
                        const double t = (out.step == 1 ? grey : bgr[s]) * (wide ? 257.0 : 1.0);
                        // Layer and picture are scaled by the same weight and then added. For blue
                        // 32 over a picture value of 200, mix 50 gives 16 + 100 = 116, mix 100
                        // gives 232, and mix 0 gives black. Red 160 over 200 at mix 100 is 360,
                        // held at 255.
                        const auto want = static_cast<uint32_t>(std::min(full, x * t + x * in.At(px, y)[s]));
                        ASSERT_EQ(out.At(px, y)[s], want) << depth.name << " mix " << mix;
                    }
            // The fourth sample takes no part in the mix and must come through unchanged.
            if (out.step == 4) {
                for (int32_t y = 0; y < 12; ++y) ASSERT_EQ(out.At(3, y)[3], in.At(3, y)[3]);
            }
        }
}

TEST(MosaicTiles, GridOfTwentyFivesDrawsFiveLinesEachWay) {
    // White lines on a black layer over a black picture, mix 100: the
    // output is the layer itself.
    TestBitmap b(100, 100, kBgr24);
    MosaicTilesParams p = Params();
    // The same seed goes to the generator the effect uses and to the test's own copy, g, so the
    // two can be compared afterwards.
    PlatSrand(77);
    ASSERT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), RC_SUCCESS);
    // Five lines of 100 / 3 = 33 points and one closing draw, each way.
    Lcg g{77};
    for (int i = 0; i < 2 * 5 * 34; ++i) g.Next();
    // Equal numbers here mean the effect made exactly 2 * 5 * 34 = 340 draws. One draw more or
    // less would shift the sequence for whatever uses the generator next.
    EXPECT_EQ(PlatRand(), g.Next());
    const Image out(b);
    const auto lit = [&](int32_t x, int32_t y) { return out.At(x, y)[0] == 255; };
    // Only four of the five lines can be looked for: the band of a fifth would start at 25 * 4 + 1
    // = 101, outside the 100 pixels.
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t along : {12, 40, 63, 88}) {
            bool horizontal = false, vertical = false;
            // A line wanders with the random draws, so it may cross at any of five neighbouring
            // pixels; one lit pixel among them is enough.
            for (int32_t k = 1; k <= 5; ++k) {
                horizontal |= lit(along, 25 * j + k);
                vertical |= lit(25 * j + k, along);
            }
            EXPECT_TRUE(horizontal) << "line " << j << " at x " << along;
            EXPECT_TRUE(vertical) << "line " << j << " at y " << along;
        }
    // Inside a tile, away from every line, the layer is black.
    for (int32_t y : {12, 37, 62, 87})
        for (int32_t x : {12, 37, 62, 87}) EXPECT_FALSE(lit(x, y)) << x << "," << y;
}

TEST(MosaicTiles, CirclesAndRaysAroundTheCentre) {
    TestBitmap b(80, 60, kBgr24);
    MosaicTilesParams p = Params();
    p.flags = 1;
    p.tileWidth = 90; // four rays
    p.tileHeight = 10;
    p.centerX = 40;
    p.centerY = 30;
    p.penWidth = 2;
    ASSERT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), RC_SUCCESS);
    const Image out(b);
    // The first ring lies 11 .. 15 pixels out; the rays leave at 91 .. 93
    // degrees and so on, close to the axes.
    int ringPixels = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const double r = std::hypot(x - 40, y - 30);
            // The band is wider than the ring's 11 .. 15 to leave room for the pen and for
            // rounding. A circle of radius 11 is about 69 pixels round, so a count above 60 asks
            // for a nearly closed ring.
            if (r > 9 && r < 17 && out.At(x, y)[0] == 255) ++ringPixels;
        }
    EXPECT_GT(ringPixels, 60);
    // This point lies 7.1 pixels out at 45 degrees, inside the first ring and midway between two
    // rays.
    EXPECT_EQ(out.At(40 + 5, 30 + 5)[0], 0u) << "between ring and rays near the centre";
    bool ray = false;
    // y grows downwards, so the ray near 90 degrees runs down. At 25 rows below the centre, 1 to 3
    // degrees move it about 0.4 to 1.3 pixels to the left, well within 36 .. 44.
    for (int32_t x = 36; x <= 44; ++x) ray |= out.At(x, 55)[0] == 255;
    EXPECT_TRUE(ray) << "the ray downwards";
}

TEST(MosaicTiles, GreyPicturesGetAGreyLayer) {
    const Depth grey{"gray8", 8, PLAT_ORDER_GRAY};
    TestBitmap b(40, 30, grey);
    MosaicTilesParams p = Params();
    p.lineColor = 0x00FF00;
    p.backColor = 0x0000FF;
    ASSERT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), RC_SUCCESS);
    std::set<uint32_t> levels;
    for (uint32_t v : b.Samples()) levels.insert(v);
    // At mix 100 over a black picture the layer's greys arrive unchanged: red 255 becomes 510 / 8
    // = 63 and green 255 becomes 1275 / 8 = 159.
    EXPECT_TRUE(levels.count((2u * 255) / 8)) << "the red background's grey";
    EXPECT_TRUE(levels.count((5u * 255) / 8)) << "the green line's grey";
}

TEST(MosaicTiles, ShadowBitIsTheMixFollowedByAddShadow) {
    for (const Depth &depth : fxtest::kEffectDepths)
        for (uint32_t form : {0x10u, 0x20u}) {
            TestBitmap a(40, 30, depth), b(40, 30, depth);
            a.FillNoise(5);
            b.FillNoise(5);
            MosaicTilesParams p = Params();
            p.mix = 50;
            p.tileWidth = 9;
            p.tileHeight = 7;
            p.shadowA = 3;
            p.shadowB = 20;
            p.flags = form;
            PlatSrand(9);
            fxtest::ProgressRecorder recorder;
            ASSERT_EQ(Fx_MosaicTilesBitmap(a.get(), &p), RC_SUCCESS);
            // Read before the second bitmap is processed, while the last report still belongs to
            // the combined call.
            EXPECT_EQ(recorder.percents().back(), 100) << "the shadow reports nothing of its own";
            p.flags = 0;
            // Seeding again makes the second run draw the same lines; without it the pictures
            // would differ before the shadow is added.
            PlatSrand(9);
            ASSERT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), RC_SUCCESS);
            // Flag 0x10 corresponds to form 0 and 0x20 to form 1, hence the shift and the minus
            // one.
            ASSERT_EQ(Fx_AddShadowBitmap(b.get(), 3, 20, (form >> 4) - 1), RC_SUCCESS);
            EXPECT_EQ(a.Samples(), b.Samples()) << depth.name << " form " << form;
        }
}

TEST(MosaicTiles, EmptyRegionChangesNothing) {
    TestBitmap b(20, 20, kBgr24);
    b.FillNoise(2);
    const RECT none{4, 4, 4, 4};
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &none, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = b.StoredBytes();
    MosaicTilesParams p = Params();
    // Created just before the call, so that blocks left over can be put down to the effect, also
    // on this early way out.
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Fx_MosaicTilesBitmap(b.get(), &p), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

} // namespace
