// Clouds: argument checks, the flat middle level, the modes worked out by
// hand, seeds, square cells, regions and orientation.
#include <gtest/gtest.h>

#include <set>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

// Runs the effect on small in-memory bitmaps and compares samples with levels worked out by hand,
// or with a second run that must match. Most tests go through this wrapper, which hands back the
// status code for the caller to assert. Its defaults replace the old pixels with a black-to-white
// texture, so tests that leave them alone need not account for earlier content. The argument
// checks call the effect directly, because they need a bare record and a null pointer.
int Clouds(TestBitmap &b, uint32_t seed, uint32_t frequency, uint32_t octaves, uint32_t opacity = 50,
           uint32_t low = 0x000000, uint32_t high = 0xFFFFFF, uint32_t mode = CLOUDS_REPLACE) {
    return Fx_CloudsBitmap(b.get(), seed, frequency, octaves, opacity, low, high, mode);
}

// Rows with several faults at once pin which check wins; rows with one fault pin a single limit.
// The last row sits exactly on the limits (16, 16, 100, mode 2) and must pass, so each refusal
// begins one above.
TEST(Clouds, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        uint32_t frequency, octaves, opacity, mode;
        int expected;
    };
    const Case cases[] = {
        {"size before everything", 32, 2, 100, 0x200, 17, 17, 101, 3, RC_WRONG_STRUCT_SIZE},
        {"grey 32 before the arguments", 32, 2, 168, 0, 17, 17, 101, 3, RC_GRAY32_NOT_SUPPORTED},
        {"mode 3", 24, 1, 168, 0, 4, 4, 50, 3, RC_BAD_PARAMETER},
        {"frequency 17", 24, 1, 168, 0, 17, 4, 50, 0, RC_BAD_PARAMETER},
        {"octaves 17", 24, 1, 168, 0, 4, 17, 50, 0, RC_BAD_PARAMETER},
        {"opacity 101", 24, 1, 168, 0, 4, 4, 101, 0, RC_BAD_PARAMETER},
        {"storage kind is not tested", 24, 1, 168, 0x200, 16, 16, 100, 2, RC_SUCCESS},
    };
    // Null is tested apart from the table, since there is no record whose fields could be damaged.
    EXPECT_EQ(Fx_CloudsBitmap(nullptr, 1, 4, 4, 50, 0, 0xFFFFFF, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        const auto call = [&](BitmapRecord *b) {
            return Fx_CloudsBitmap(b, 1, c.frequency, c.octaves, c.opacity, 0, 0xFFFFFF, c.mode);
        };
        const fxtest::Damaged d{6, 5, Depth{"", c.bits, c.order}, 3, c.structSize, c.extraFlags, 6};
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
}

// Without octaves, or with frequency 0, every pixel sits on a lattice corner:
// the octave sum is 0 and the level floor(0.5452 x M). Black to white shows
// the level itself; a fourth sample keeps its value.
TEST(Clouds, FlatMiddleLevelWithoutOctavesOrFrequency) {
    struct Case {
        Depth depth;
        uint32_t level;
    };
    for (const Case &c : {Case{kGray8, 139}, Case{kGray16, 35729}, Case{kBgr24, 139}, Case{kBgr32, 139},
                          Case{kBgr48, 35729}}) {
        // Three ways to reach the flat level: no frequency, no octaves, neither. The other
        // argument stays nonzero in the first two pairs, so each zero has to work by itself.
        for (const auto &[frequency, octaves] : {std::pair{0u, 5u}, std::pair{7u, 0u}, std::pair{0u, 0u}}) {
            TestBitmap b(9, 4, c.depth);
            b.FillNoise(11);
            const auto before = b.Samples();
            // Starts after the bitmap and its copy exist and is read before the next copy, so it
            // brackets the effect call.
            fxtest::MemoryCheck memory;
            ASSERT_EQ(Clouds(b, 5, frequency, octaves), RC_SUCCESS) << c.depth.name;
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
            const auto after = b.Samples();
            const int32_t step = b.PixelStep();
            for (size_t k = 0; k < after.size(); ++k) {
                // Only four-sample pixels have a sample to keep; there the indices 3, 7, 11 and so
                // on must still hold the noise.
                const bool fourth = step == 4 && k % 4 == 3;
                EXPECT_EQ(after[k], fourth ? before[k] : c.level) << c.depth.name << " sample " << k;
            }
        }
    }
}

TEST(Clouds, ModesOnAFlatLevelWorkedOutByHand) {
    // Level 139 of 255 mixes blue 200 -> 0, green 20 -> 100, red 10 -> 250
    // into h = (90, 63, 140); the pixel is (50, 200, 140). At 16 bits every
    // value is x 257 and the level 35729.
    constexpr uint32_t kLow = 0xC8140A, kHigh = 0x0064FA, kPixel = 0x32C88C;
    struct Case {
        Depth depth;
        uint32_t mode, opacity;
        std::vector<uint32_t> pixel;
    };
    // The expected values fit these rules, with fractions dropped. Replace ignores opacity.
    // Difference takes d = |pixel - h| and subtracts opacity x d x d / M: green gives d = 137, and
    // at 60 percent 137 - 0.6 x 73.6 = 92. Average moves the pixel towards the mean by the
    // opacity: blue goes from 50 towards 70, and at 60 percent reaches 62. Red 216 at 16 bits
    // shows that h keeps its finer levels: 36197 and 35980 differ by 217, while at 8 bits both are
    // 140.
    const Case cases[] = {
        {kBgr24, CLOUDS_REPLACE, 0, {90, 63, 140}},
        {kBgr24, CLOUDS_DIFFERENCE, 60, {36, 92, 0}},
        {kBgr24, CLOUDS_DIFFERENCE, 0, {40, 137, 0}},
        {kBgr24, CLOUDS_DIFFERENCE, 100, {33, 63, 0}},
        {kBgr24, CLOUDS_AVERAGE, 60, {62, 158, 140}},
        {kBgr24, CLOUDS_AVERAGE, 100, {70, 131, 140}},
        {kBgr24, CLOUDS_AVERAGE, 0, {50, 200, 140}},
        {kBgr48, CLOUDS_REPLACE, 100, {23377, 16349, 36197}},
        {kBgr48, CLOUDS_DIFFERENCE, 60, {9512, 23802, 216}},
        {kBgr48, CLOUDS_AVERAGE, 60, {16008, 40884, 36045}},
        // Grey takes the rounded levels 40 and 125 of the colours.
        {kGray8, CLOUDS_REPLACE, 0, {86}},
    };
    for (const Case &c : cases) {
        TestBitmap b(5, 3, c.depth);
        ASSERT_EQ(PlatFillBitmap(b.get(), kPixel), RC_SUCCESS);
        // Frequency 0 forces the flat level, so neither the seed nor the pixel's position affects
        // the result.
        ASSERT_EQ(Clouds(b, 1, 0, 3, c.opacity, kLow, kHigh, c.mode), RC_SUCCESS);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                for (size_t s = 0; s < c.pixel.size(); ++s)
                    ASSERT_EQ(b.Sample(x, y, static_cast<int32_t>(s)), c.pixel[s])
                        << c.depth.name << " mode " << c.mode << " opacity " << c.opacity << " sample " << s;
    }
}

std::vector<uint8_t> Texture(uint32_t seed, int32_t width = 40, int32_t height = 30, uint32_t frequency = 3,
                             uint32_t octaves = 6) {
    TestBitmap b(width, height, kBgr24);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(Clouds(b, seed, frequency, octaves), RC_SUCCESS);
    return b.StoredBytes();
}

TEST(Clouds, SeedDecidesTheTexture) {
    // The two runs with seed 12345 start from different generator states, so equal bytes show that
    // the caller's state does not leak into the texture.
    PlatSrand(99); // the call seeds the generator itself
    const auto first = Texture(12345);
    PlatSrand(7);
    EXPECT_EQ(Texture(12345), first);
    EXPECT_NE(Texture(12346), first);
    // A real texture: many levels, and the top-left corner (a lattice corner
    // at every octave) at the middle level.
    const std::set<uint8_t> levels(first.begin(), first.end());
    // A flat result would hold a single level, so this also guards the comparisons above against
    // passing on an empty texture.
    EXPECT_GT(levels.size(), 60u);
    EXPECT_EQ(first[0], 139);
}

TEST(Clouds, CellsStaySquareOnLongRectangles) {
    // Both strips scale the lattice by their longer side, 64: where they
    // overlap they show the same noise.
    TestBitmap wide(64, 8, kGray8), tall(8, 64, kGray8);
    // Scaling each axis by its own side would stretch the cells differently in the two strips, and
    // the shared 8 x 8 corner would no longer match.
    ASSERT_EQ(Clouds(wide, 3, 5, 7), RC_SUCCESS);
    ASSERT_EQ(Clouds(tall, 3, 5, 7), RC_SUCCESS);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(wide.Sample(x, y), tall.Sample(x, y)) << x << "," << y;
}

TEST(Clouds, RegionPaintsItsBoundsFromTheirCorner) {
    // Inside the region: the texture of a bitmap the size of the region's
    // bounds; outside: untouched.
    TestBitmap b = TestBitmap::Card(30, 24, kBgr32);
    fxtest::SetRegionEllipse(b.get(), 5, 4, 25, 20);
    RECT bounds;
    ASSERT_EQ(PlatGetRegionBounds(b.get(), nullptr, &bounds), RC_SUCCESS);
    const TestBitmap before = b.Clone();
    // Sized from the bounds read back, because the lattice scale depends on the longer side;
    // another size would give another texture.
    TestBitmap alone(bounds.right - bounds.left, bounds.bottom - bounds.top, kBgr32);
    ASSERT_EQ(Clouds(b, 8, 2, 5), RC_SUCCESS);
    ASSERT_EQ(Clouds(alone, 8, 2, 5), RC_SUCCESS);
    int inside = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 30; ++x)
            for (int32_t s = 0; s < 4; ++s) {
                const bool in = fxtest::InRegion(b.get(), x, y) && s < 3;
                // Subtracting the bounds' corner maps a pixel to its place in the separate bitmap.
                // The fourth sample is expected unchanged even inside the region.
                const uint32_t want = in ? alone.Sample(x - bounds.left, y - bounds.top, s) : before.Sample(x, y, s);
                ASSERT_EQ(b.Sample(x, y, s), want) << x << "," << y << " sample " << s;
                inside += in;
            }
    // Counts samples, not pixels: an ellipse in a 20 x 16 box covers about 251 pixels, or some 750
    // colour samples. The floor keeps the loop from passing with an almost empty region.
    EXPECT_GT(inside, 600);
}

TEST(Clouds, WorksInTheUnturnedViewAndRestoresTheOrientation) {
    TestBitmap turned(12, 7, kBgr24), plain(12, 7, kBgr24);
    ASSERT_EQ(PlatChangeOrientation(nullptr, turned.get(), 168, 6, 0), RC_SUCCESS);
    ASSERT_EQ(Clouds(turned, 4, 3, 4), RC_SUCCESS);
    ASSERT_EQ(Clouds(plain, 4, 3, 4), RC_SUCCESS);
    EXPECT_EQ(turned->viewOrientation, 6);
    // Compares stored bytes, not the view, so a texture laid out along the turned axes would show
    // up as a difference.
    EXPECT_EQ(turned.StoredBytes(), plain.StoredBytes());
}

TEST(Clouds, EmptyRectangleSucceedsAndChangesNothing) {
    TestBitmap b(10, 10, kBgr24);
    b.FillNoise(5);
    const RECT outside{20, 20, 30, 30}; // clipped to nothing
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &outside, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = b.StoredBytes();
    fxtest::MemoryCheck memory;
    // The arguments are valid and the mode is replace, so only the empty rectangle can keep the
    // noise intact.
    EXPECT_EQ(Clouds(b, 1, 4, 4), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

TEST(Clouds, ProgressRunsOverTheWholeSpan) {
    TestBitmap b(8, 20, kGray8);
    fxtest::ProgressRecorder recorder;
    ASSERT_EQ(Clouds(b, 1, 4, 4), RC_SUCCESS);
    // Must stop the test when nothing was reported, since the first and last entries are read
    // next.
    ASSERT_FALSE(recorder.percents().empty());
    EXPECT_EQ(recorder.percents().front(), 1);
    EXPECT_EQ(recorder.percents().back(), 100);
}

} // namespace
