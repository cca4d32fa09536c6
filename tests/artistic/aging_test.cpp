// Aging: argument checks, the exact fade and noise, the marks and regions.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::PinnedClock;
using fxtest::TestBitmap;

namespace {

// Ages small bitmaps and checks the result against values worked out in the test itself. The exact
// tests replay the noise with an Lcg given the same seed as the effect, so the seeding has to come
// before the call and the draws have to follow in the same order. Without marks the seed is the
// one set by PlatSrand; with marks it comes from the clock, which PinnedClock holds still. Age
// fills in common arguments, and tests that need separate colours or counts call Fx_AgingBitmap
// directly.
constexpr uint32_t kAllMarks =
    AGING_VERTICAL_SCRATCHES | AGING_HORIZONTAL_SCRATCHES | AGING_SPOTS | AGING_WALKS;

using fxtest::Lcg;

int Age(BitmapRecord *b, uint32_t flags, uint32_t scratchLength = 10, uint32_t spotDensity = 5,
        uint32_t walkDensity = 5, uint32_t walkLength = 10, uint32_t colour = 0xFFFFFF, uint32_t scratches = 3) {
    // One count serves both scratch directions and one colour all three kinds of mark.
    return Fx_AgingBitmap(b, scratches, scratches, scratchLength, spotDensity, walkDensity, walkLength, colour,
                          colour, colour, flags);
}

TEST(Aging, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        bool unallocate;
        uint32_t flags, scratchLength, spotDensity, walkDensity, walkLength;
        int expected;
    };
    // Rows with two faults fix the order of the checks: the wrong size 100 is reported ahead of
    // flag 0x200, grey 32 also ahead of it, and a missing allocation ahead of the bad flag 0x80.
    const Case cases[] = {
        {"size before storage kind", 24, 1, 100, 0x200, false, 0, 10, 5, 5, 5, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, false, 0, 10, 5, 5, 5, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, false, 0, 10, 5, 5, 5, RC_STORAGE_NOT_SUPPORTED},
        {"allocated flag last", 24, 1, 168, 0, true, 0x80, 10, 5, 5, 5, RC_BITMAP_NOT_ALLOCATED},
        {"flag 0x80", 24, 1, 168, 0, false, 0x80, 10, 5, 5, 5, RC_BAD_PARAMETER},
        {"flag 0x8000", 24, 1, 168, 0, false, 0x8000, 10, 5, 5, 5, RC_BAD_PARAMETER},
        {"scratch length 1", 24, 1, 168, 0, false, AGING_VERTICAL_SCRATCHES, 1, 5, 5, 5, RC_BAD_PARAMETER},
        {"scratch length 1, horizontal", 24, 1, 168, 0, false, AGING_HORIZONTAL_SCRATCHES, 1, 5, 5, 5, RC_BAD_PARAMETER},
        {"spot density 1001", 24, 1, 168, 0, false, AGING_SPOTS, 10, 1001, 5, 5, RC_BAD_PARAMETER},
        {"walk density 1001", 24, 1, 168, 0, false, AGING_WALKS, 10, 5, 1001, 5, RC_BAD_PARAMETER},
        {"walk length 0", 24, 1, 168, 0, false, AGING_WALKS, 10, 5, 5, 0, RC_BAD_PARAMETER},
        {"unused values are not checked", 24, 1, 168, 0, false, AGING_SPOTS, 0, 5, 5000, 0, RC_SUCCESS},
        {"bits above 0xFFFF ignored", 24, 1, 168, 0, false, 0xFFFF0000u, 10, 5, 5, 5, RC_SUCCESS},
    };
    EXPECT_EQ(Age(nullptr, 0), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        TestBitmap b(5, 4, Depth{"", c.bits, c.order});
        b.FillNoise(3);
        const auto before = b.StoredBytes();
        const uint32_t savedFlags = b->flags;
        b->structSize = c.structSize;
        b->flags |= c.extraFlags;
        if (c.unallocate) b->flags &= ~PLAT_BITMAP_ALLOCATED;
        PinnedClock clock;
        EXPECT_EQ(Fx_AgingBitmap(b.get(), 3, 3, c.scratchLength, c.spotDensity, c.walkDensity, c.walkLength, 0,
                                 0, 0, c.flags),
                  c.expected)
            << c.what;
        // The true size and flags go back before the pixels are read and before the bitmap's
        // destructor runs, since both would otherwise meet the altered record.
        b->structSize = 168;
        b->flags = savedFlags;
        // The successful cases do age the picture, so only refused calls are held to unchanged
        // bytes.
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
}

// Faded value of one sample with the next two draws.
template <int First, int Second>
uint32_t Faded(uint32_t v, Lcg &g) {
    // The two draws stand in separate statements because the operands of + have no fixed order of
    // evaluation, and swapping them would give each mask the other's draw.
    const int a = g.Next() & First;
    const int b = g.Next() & Second;
    // A quarter is taken off and 0 to 40 added at 8 bits: 255 - 63 = 192, plus at most 24 + 16,
    // gives 232.
    return v - (v >> 2) + a + b;
}

TEST(Aging, FadeAndNoiseAreExactOnEveryDepth) {
    for (const Depth &depth : fxtest::kEffectDepths) {
        TestBitmap b = TestBitmap::Card(7, 5, depth);
        const auto before = b.Samples();
        const int32_t step = b.PixelStep();
        const bool deep = b.SampleBits() == 16;
        PlatSrand(77);
        ASSERT_EQ(Age(b.get(), 0), RC_SUCCESS) << depth.name;
        // Without marks the generator is not reseeded: the noise continues from 77.
        Lcg g{77};
        std::vector<uint32_t> expected = before;
        // A fourth sample takes no draws; counting it here would shift the noise of all later
        // pixels.
        const int32_t samples = step == 1 ? 1 : 3;
        // Rows, then pixels, then samples: this nesting is the order in which the effect draws its
        // noise.
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                for (int32_t s = 0; s < samples; ++s) {
                    uint32_t &v = expected[(static_cast<size_t>(y) * b.width() + x) * step + s];
                    // The 16-bit masks repeat the 8-bit ones in both bytes. The largest result is
                    // 65535 - 16383 + 0x1818 + 0x1010 = 59432, so the sum stays within 16 bits.
                    v = deep ? Faded<0x1818, 0x1010>(v, g) : Faded<0x18, 0x10>(v, g);
                }
        EXPECT_EQ(b.Samples(), expected) << depth.name; // the fourth sample included, untouched
    }
}

TEST(Aging, WhiteFadesToAtMost232) {
    TestBitmap b(16, 16, 8);
    PlatFillBitmap(b.get(), 0xFFFFFF);
    ASSERT_EQ(Age(b.get(), 0x10000), RC_SUCCESS); // bits above 0xFFFF: plain fade
    for (uint32_t v : b.Samples()) {
        EXPECT_GE(v, 192u);
        EXPECT_LE(v, 232u);
        // 192 and all the noise steps are multiples of 8, so a remainder would mean a wrong fade
        // or mask.
        EXPECT_EQ(v % 8, 0u);
    }
}

TEST(Aging, MarksAreSeededFromTheCalendarClock) {
    // Full-density inverting spots draw no positions: every pixel is the
    // inverse of its fade, with the noise drawn from the clock's seed.
    TestBitmap b(6, 3, 24);
    PlatFillBitmap(b.get(), 0x406080);
    const auto before = b.Samples();
    PinnedClock clock(0x1234567890LL);
    // A different seed on purpose: if the effect kept it instead of taking the low 32 bits of the
    // clock, the noise would not match the Lcg below.
    PlatSrand(5);
    ASSERT_EQ(Age(b.get(), AGING_SPOTS, 10, 1000), RC_SUCCESS);
    Lcg g{0x34567890u};
    std::vector<uint32_t> expected = before;
    // Each stored sample can be visited in turn because a 24-bit pixel has no fourth sample to
    // skip.
    for (uint32_t &v : expected) v = 255 - Faded<0x18, 0x10>(v, g);
    EXPECT_EQ(b.Samples(), expected);
}

TEST(Aging, SameClockSamePicture) {
    auto run = [](int64_t seconds) {
        TestBitmap b = TestBitmap::Card(40, 30, {"bgr24", 24, 1});
        PinnedClock clock(seconds);
        PlatSrand(static_cast<uint32_t>(seconds * 7)); // overridden by the clock's seed
        EXPECT_EQ(Age(b.get(), kAllMarks | AGING_SPOT_COLOR, 12, 20, 10, 15, 0x00FF00), RC_SUCCESS);
        return b.StoredBytes();
    };
    EXPECT_EQ(run(1000), run(1000));
    EXPECT_NE(run(1000), run(1001));
}

// Painted white marks stand out: a fade never exceeds 232.
std::vector<bool> WhitePixels(const TestBitmap &b) {
    // There is one entry per sample, so an index is a pixel position only for one-sample bitmaps
    // such as the 8-bit one below.
    std::vector<bool> white;
    for (uint32_t v : b.Samples()) white.push_back(v == 255);
    return white;
}

TEST(Aging, ScratchesOfLengthTwo) {
    // Many seeds are tried so that the start positions vary, with the edge case handled by its own
    // branch.
    for (int64_t seconds = 1; seconds <= 40; ++seconds) {
        for (uint32_t kind : {AGING_VERTICAL_SCRATCHES, AGING_HORIZONTAL_SCRATCHES}) {
            TestBitmap b(9, 7, 8);
            PinnedClock clock(seconds);
            ASSERT_EQ(Fx_AgingBitmap(b.get(), 1, 1, 2, 0, 0, 0, 0xFFFFFF, 0, 0, kind | AGING_SCRATCH_COLOR),
                      RC_SUCCESS);
            const auto white = WhitePixels(b);
            std::vector<int32_t> marked;
            for (int32_t i = 0; i < 63; ++i)
                if (white[i]) marked.push_back(i);
            ASSERT_FALSE(marked.empty());
            const bool vertical = kind == AGING_VERTICAL_SCRATCHES;
            // The marks were collected in rising order, so the first is the top or left end. For a
            // vertical scratch, index 20 is row 2, column 2, and its partner is 29; index 58 is
            // row 6, the last row, so no second pixel fits.
            const int32_t first = marked[0], along = vertical ? first / 9 : first % 9, last = vertical ? 6 : 8;
            if (along == last) {
                EXPECT_EQ(marked.size(), 1u) << "cut at the edge";
            } else {
                ASSERT_EQ(marked.size(), 2u);
                EXPECT_EQ(marked[1] - marked[0], vertical ? 9 : 1);
            }
        }
    }
}

TEST(Aging, FullDensityMarksEveryPixelWithOneKind) {
    // Full-density spots cover walks of half density, but walks at full density win over spots,
    // even full ones.
    struct Case {
        uint32_t spotDensity, walkDensity;
        uint32_t expectedGrey;
    };
    // Spots painted 100, walks painted 200, scratches 255 never appear.
    for (const Case &c : {Case{1000, 500, 100}, Case{1000, 1000, 200}, Case{10, 1000, 200}}) {
        TestBitmap b(8, 6, 8);
        PinnedClock clock;
        ASSERT_EQ(Fx_AgingBitmap(b.get(), 5, 5, 4, c.spotDensity, c.walkDensity, 5, 0xFFFFFF, 0x646464, 0xC8C8C8,
                                 0x7F),
                  RC_SUCCESS);
        for (uint32_t v : b.Samples()) EXPECT_EQ(v, c.expectedGrey);
    }
}

TEST(Aging, ColourFlagWithoutItsMarkPaintsNothing) {
    auto run = [](uint32_t flags) {
        TestBitmap b = TestBitmap::Card(12, 9, {"bgr24", 24, 1});
        // Seeding inside the lambda gives both runs the same noise; otherwise the second would
        // carry on from where the first stopped.
        PlatSrand(9);
        EXPECT_EQ(Age(b.get(), flags), RC_SUCCESS);
        return b.StoredBytes();
    };
    EXPECT_EQ(run(AGING_SCRATCH_COLOR | AGING_SPOT_COLOR | AGING_WALK_COLOR), run(0));
}

TEST(Aging, ColoursAtEveryDepth) {
    // Every pixel carries the walk mark; the painted value is the converted colour.
    struct Case {
        Depth depth;
        uint32_t colour;
        std::vector<uint32_t> pixel;
    };
    // The colour is 0x00BBGGRR, so 0x123456 has blue 0x12. Pure green becomes 5 * 255 / 8 = 159 in
    // grey, and at 48 bits each byte moves up by 8 bits, 0x12 to 0x1200. In 0x4001234 the low 16
    // bits are the grey level itself.
    const Case cases[] = {
        {{"gray8", 8, 2}, 0x00FF00, {159}},
        {{"gray16", 16, 2}, 0x00FF00, {(5 * 0xFF00) / 8}},
        {{"gray16", 16, 2}, 0x4001234, {0x1234}},
        {{"bgr24", 24, 1}, 0x123456, {0x12, 0x34, 0x56}},
        {{"bgr48", 48, 1}, 0x123456, {0x1200, 0x3400, 0x5600}},
    };
    for (const Case &c : cases) {
        TestBitmap b(3, 2, c.depth);
        PinnedClock clock;
        // Zero scratch and spot values are accepted because only the walk flags are set; walk
        // density 1000 covers all pixels.
        ASSERT_EQ(Fx_AgingBitmap(b.get(), 0, 0, 0, 0, 1000, 3, 0, 0, c.colour, AGING_WALKS | AGING_WALK_COLOR),
                  RC_SUCCESS);
        const auto row = b.Row(1);
        EXPECT_EQ(std::vector<uint32_t>(row.begin(), row.begin() + c.pixel.size()), c.pixel) << c.depth.name;
    }
}

TEST(Aging, RegionKeepsOutsidePixels) {
    TestBitmap b = TestBitmap::Card(30, 20, {"bgr32", 32, 1});
    fxtest::SetRegionEllipse(b.get(), 4, 3, 26, 17);
    const TestBitmap before = b.Clone();
    PinnedClock clock;
    ASSERT_EQ(Age(b.get(), kAllMarks, 8, 30, 20, 10), RC_SUCCESS);
    int changedInside = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            // Only the first two samples are compared, so a pixel counts as changed when either of
            // them differs.
            const bool same = b.Sample(x, y, 0) == before.Sample(x, y, 0) && b.Sample(x, y, 1) == before.Sample(x, y, 1);
            if (!fxtest::InRegion(b.get(), x, y)) {
                EXPECT_TRUE(same) << x << "," << y;
            } else {
                changedInside += same ? 0 : 1;
            }
        }
    // The ellipse spans 22 by 14 pixels, about 242 in area. The bound is lower because noise can
    // cancel the fade: 32 loses 8 and may get 8 back.
    EXPECT_GT(changedInside, 150);
}

TEST(Aging, EmptyRectangleDrawsNothing) {
    TestBitmap b(10, 10, 24);
    const RECT outside{20, 20, 30, 30}; // clipped to nothing
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &outside, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = b.StoredBytes();
    // Started after the bitmap and its region are set up, so the count speaks for the aging call.
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Age(b.get(), kAllMarks), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

TEST(Aging, ScratchesStopWhenNoStartIsLeft) {
    // Two vertical scratches of length 2 fill a 2 x 2 image; the rest find no start.
    TestBitmap b(2, 2, 8);
    PinnedClock clock;
    // The call has to return even though far more scratches are requested than four pixels can
    // start.
    EXPECT_EQ(Fx_AgingBitmap(b.get(), 1000, 1000, 2, 0, 0, 0, 0xFFFFFF, 0, 0,
                             AGING_VERTICAL_SCRATCHES | AGING_HORIZONTAL_SCRATCHES | AGING_SCRATCH_COLOR),
              RC_SUCCESS);
    // A fade ends at 232 or below, so 255 proves that a scratch covered the pixel.
    for (uint32_t v : b.Samples()) EXPECT_EQ(v, 255u);
}

TEST(Aging, PaletteImagesAreAgedThroughTheirColours) {
    TestBitmap b(8, 4, Depth{"pal8", 8, PLAT_ORDER_BGR});
    // Eight bits with the BGR order make a palette image, where order 2 would make it grey.
    PlatFillBitmap(b.get(), 0xFFFFFF);
    ASSERT_EQ(Age(b.get(), 0), RC_SUCCESS);
    // Just the upper bound is tested, because the nearest palette entry need not equal the exact
    // faded value.
    for (uint32_t v : b.Samples()) EXPECT_LE(v, 232u); // nearest grey entry of the ramp
}

} // namespace
