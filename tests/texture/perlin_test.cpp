// Perlin: argument checks, the plain pattern against clouds, the patterns
// on a flat noise worked out by hand, and the blends above 2.
#include <gtest/gtest.h>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24;

namespace {

// A refused call must leave the stored pixels, the view orientation and the memory balance as they
// were. The two accepted calls may paint, so only their orientation and memory are checked.
TEST(Perlin, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize;
        uint32_t frequency, octaves, opacity, amplitude, flags;
        int expected;
    };
    // The first two rows carry several faults at once, so the code returned tells which check runs
    // first: structSize 100 wins over grey 32, and grey 32 wins over the bad arguments. The later
    // refused rows have one fault each, just past a limit, such as 17 against 16 or 52 against
    // 0x33, which is 51.
    const Case cases[] = {
        {"size before everything", 32, 2, 100, 17, 17, 101, 101, 52, RC_WRONG_STRUCT_SIZE},
        {"grey 32 before the arguments", 32, 2, 168, 17, 17, 101, 101, 52, RC_GRAY32_NOT_SUPPORTED},
        {"flags 52", 24, 1, 168, 4, 4, 50, 50, 52, RC_BAD_PARAMETER},
        {"frequency 17", 24, 1, 168, 17, 4, 50, 50, 0, RC_BAD_PARAMETER},
        {"octaves 17", 24, 1, 168, 4, 17, 50, 50, 0, RC_BAD_PARAMETER},
        {"opacity 101", 24, 1, 168, 4, 4, 101, 50, 0, RC_BAD_PARAMETER},
        {"amplitude 101", 24, 1, 168, 4, 4, 50, 101, 0, RC_BAD_PARAMETER},
        {"flags 0x33 pass", 24, 1, 168, 16, 16, 100, 100, 0x33, RC_SUCCESS},
        {"blend 15 of inverted passes", 24, 1, 168, 4, 4, 0, 0, 0x2F, RC_SUCCESS},
    };
    EXPECT_EQ(Fx_PerlinBitmap(nullptr, 1, 4, 4, 50, 0, 0xFFFFFF, 0, 0, 10, 1, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        TestBitmap b(6, 5, Depth{"", c.bits, c.order});
        b.FillNoise(3);
        // The bitmap is viewed in orientation 3 during the call, so a function that turns the view
        // for its own work has to turn it back on refusal as well as on success.
        ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 3, 0), RC_SUCCESS);
        const auto before = b.StoredBytes();
        b->structSize = c.structSize;
        // The counter starts once the bitmap and its snapshot exist, so the zero expected later
        // concerns blocks taken by the call.
        fxtest::MemoryCheck memory;
        EXPECT_EQ(Fx_PerlinBitmap(b.get(), 1, c.frequency, c.octaves, c.opacity, 0, 0xFFFFFF, 2, 2, 10, c.amplitude,
                                  c.flags),
                  c.expected)
            << c.what;
        b->structSize = 168;
        EXPECT_EQ(b->viewOrientation, 3) << c.what;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
}

// The centre, the wave frequency 10 and the amplitude 50 have no counterpart in the clouds call,
// so equal bytes also show that the plain pattern ignores them.
TEST(Perlin, PlainPatternIsTheCloudsTexture) {
    // Same noise and colours; Perlin's blends 1 and 2 are the clouds' modes 2 and 1.
    struct Case {
        uint32_t blend, cloudsMode;
    };
    for (const Depth &depth : fxtest::kEffectDepths)
        for (const Case &c : {Case{PERLIN_REPLACE, CLOUDS_REPLACE}, Case{PERLIN_AVERAGE, CLOUDS_AVERAGE},
                              Case{PERLIN_DIFFERENCE, CLOUDS_DIFFERENCE}}) {
            TestBitmap perlin = TestBitmap::Card(33, 21, depth);
            fxtest::SetRegionEllipse(perlin.get(), 2, 3, 30, 20);
            // Cloned after the region is set and before either call, so both effects start from
            // the same state.
            TestBitmap clouds = perlin.Clone();
            ASSERT_EQ(Fx_PerlinBitmap(perlin.get(), 99, 3, 7, 65, 0x102030, 0xF0E0D0, 5, 5, 10, 50,
                                      PERLIN_PLAIN | c.blend),
                      RC_SUCCESS);
            ASSERT_EQ(Fx_CloudsBitmap(clouds.get(), 99, 3, 7, 65, 0x102030, 0xF0E0D0, c.cloudsMode), RC_SUCCESS);
            EXPECT_EQ(perlin.StoredBytes(), clouds.StoredBytes()) << depth.name << " blend " << c.blend;
        }
}

// With frequency 0 each pixel falls on a lattice corner, where the octaves add nothing, and the
// noise is 0.94 x 0.58 = 0.5452. Times 255 that is 139.03, cut to 139; times 65535 it is 35729.7,
// cut to 35729.
TEST(Perlin, PatternsOnAFlatNoiseWorkedOutByHand) {
    // Frequency 0: n = 139 (35729 at 16 bits) everywhere. Black to white
    // shows the level itself.
    struct Case {
        const char *what;
        Depth depth;
        uint32_t pattern;
        int32_t centerX, centerY;
        uint32_t waveFrequency, amplitude;
        int32_t x, y;
        uint32_t level;
    };
    // The angle is the distance to the centre for rings, or x + y for waves, times waveFrequency /
    // 100. Pixel (3, 4) is 5 from centre (0, 0), so frequency 10 gives 0.5 and 139 x 0.4794 =
    // 66.6, cut to 66. Amplitude multiplies before the cut: 3 gives 199.9 and so 199, not 3 x 66.
    // A negative sine ends at 0. At frequency 3000000000 two pixels make 6000000000, so the
    // product must not wrap at 32 bits.
    const Case cases[] = {
        {"ring radius 5: 139 sin 0.5", kGray8, PERLIN_RINGS, 0, 0, 10, 1, 3, 4, 66},
        {"ring at its centre", kGray8, PERLIN_RINGS, 0, 0, 10, 1, 0, 0, 0},
        {"ring amplitude 3", kGray8, PERLIN_RINGS, 0, 0, 10, 3, 3, 4, 199},
        {"ring amplitude 0", kGray8, PERLIN_RINGS, 0, 0, 10, 0, 3, 4, 0},
        {"centre left of and above", kGray8, PERLIN_RINGS, -3, -4, 10, 1, 0, 0, 66},
        {"ring at 16 bits", kGray16, PERLIN_RINGS, 6, 8, 10, 1, 3, 4, 17129},
        {"waves: 139 sin 0.5", kGray8, PERLIN_WAVES, 0, 0, 25, 1, 1, 1, 66},
        {"waves: 139 sin 1.25", kGray8, PERLIN_WAVES, 0, 0, 25, 1, 3, 2, 131},
        {"waves clamp at the top", kGray8, PERLIN_WAVES, 0, 0, 25, 2, 3, 2, 255},
        {"waves: negative sine", kGray8, PERLIN_WAVES, 0, 0, 100, 1, 4, 0, 0},
        {"waves, frequency 0", kGray8, PERLIN_WAVES, 0, 0, 0, 100, 4, 3, 0},
        {"waves beyond 32 bits", kGray8, PERLIN_WAVES, 0, 0, 3000000000u, 1, 1, 0, 134},
        {"waves beyond 32 bits, 2 px", kGray8, PERLIN_WAVES, 0, 0, 3000000000u, 1, 2, 0, 0},
        {"waves beyond 32 bits, 7 px", kGray8, PERLIN_WAVES, 0, 0, 3000000000u, 1, 5, 2, 42},
        {"inverted amplitude 50", kGray8, PERLIN_INVERTED, 0, 0, 0, 50, 2, 2, 202},
        {"inverted amplitude 0", kGray8, PERLIN_INVERTED, 0, 0, 0, 0, 2, 2, 75},
        {"inverted amplitude 100", kGray8, PERLIN_INVERTED, 0, 0, 0, 100, 2, 2, 255},
        {"inverted at 16 bits", kGray16, PERLIN_INVERTED, 0, 0, 0, 50, 2, 2, 52057},
    };
    for (const Case &c : cases) {
        TestBitmap b(7, 5, c.depth);
        ASSERT_EQ(Fx_PerlinBitmap(b.get(), 1, 0, 4, 50, 0x000000, 0xFFFFFF, c.centerX, c.centerY, c.waveFrequency,
                                  c.amplitude, c.pattern | PERLIN_REPLACE),
                  RC_SUCCESS)
            << c.what;
        EXPECT_EQ(b.Sample(c.x, c.y), c.level) << c.what;
    }
}

// The centre (-2, 30) lies outside the rectangle and is counted from its corner. The noise has to
// start at that corner too: pixel (15, 9) of the large bitmap must equal pixel (0, 0) of the 20 x
// 12 one.
TEST(Perlin, RingCentreFromTheRectangleCorner) {
    // A region moves the rings with it: the same rings as on a bitmap the
    // size of the region's bounds.
    TestBitmap b(40, 30, kBgr24), alone(20, 12, kBgr24);
    fxtest::SetRegionRect(b.get(), 15, 9, 35, 21);
    ASSERT_EQ(Fx_PerlinBitmap(b.get(), 3, 2, 3, 0, 0x0000FF, 0xFF0000, -2, 30, 40, 2, PERLIN_RINGS), RC_SUCCESS);
    ASSERT_EQ(Fx_PerlinBitmap(alone.get(), 3, 2, 3, 0, 0x0000FF, 0xFF0000, -2, 30, 40, 2, PERLIN_RINGS), RC_SUCCESS);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x)
            for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(15 + x, 9 + y, s), alone.Sample(x, y, s));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if (x < 15 || x >= 35 || y < 9 || y >= 21) {
                for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(x, y, s), 0u) << x << "," << y;
            }
}

// The same flags give two results by depth: at 24 bits the bytes stay as they were, at 48 bits
// they equal a PERLIN_AVERAGE call. Both return RC_SUCCESS, so a caller cannot tell from the code
// whether anything was painted.
TEST(Perlin, BlendsAboveTwoKeep8BitPixelsAndAverage16BitOnes) {
    for (uint32_t blend : {3u, 9u, 15u}) {
        TestBitmap narrow = TestBitmap::Card(16, 10, kBgr24);
        const auto before = narrow.StoredBytes();
        ASSERT_EQ(Fx_PerlinBitmap(narrow.get(), 5, 3, 4, 70, 0, 0xFFFFFF, 0, 0, 10, 40, PERLIN_INVERTED | blend),
                  RC_SUCCESS);
        EXPECT_EQ(narrow.StoredBytes(), before) << blend;

        TestBitmap wide = TestBitmap::Card(16, 10, {"bgr48", 48, PLAT_ORDER_BGR});
        TestBitmap averaged = wide.Clone();
        ASSERT_EQ(Fx_PerlinBitmap(wide.get(), 5, 3, 4, 70, 0, 0xFFFFFF, 0, 0, 10, 40, PERLIN_INVERTED | blend),
                  RC_SUCCESS);
        ASSERT_EQ(Fx_PerlinBitmap(averaged.get(), 5, 3, 4, 70, 0, 0xFFFFFF, 0, 0, 10, 40,
                                  PERLIN_INVERTED | PERLIN_AVERAGE),
                  RC_SUCCESS);
        EXPECT_EQ(wide.StoredBytes(), averaged.StoredBytes()) << blend;
        // Without this check the comparison above would also pass if both 48-bit calls left the
        // card alone.
        EXPECT_NE(wide.StoredBytes(), TestBitmap::Card(16, 10, {"bgr48", 48, PLAT_ORDER_BGR}).StoredBytes());
    }
}

} // namespace
