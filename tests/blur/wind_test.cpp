// Wind: checks in order, the streak lit downwind and never upwind, the fade
// percentages, and exactly one draw per streak line.
#include <gtest/gtest.h>

#include <tuple>

#include "distort/distort_support.h"

using fxtest::TestBitmap;

namespace {

// The capture is by value because the returned lambda outlives this call; references to the
// parameters would dangle by the time the case table runs it.
auto Wind(uint32_t length, int32_t angle, uint32_t opacity) {
    return [=](BitmapRecord *b) { return Fx_WindBitmap(b, length, angle, opacity); };
}

TEST(Wind, ChecksInOrder) {
    // A null bitmap gives a different code here than the null-argument one Rev returns.
    EXPECT_EQ(Fx_WindBitmap(nullptr, 0, 0, 0), RC_BITMAP_NOT_ALLOCATED);
    const RECT empty{20, 20, 30, 30};
    // Most rows naming an order break two rules at once, so the code returned shows which check
    // ran first. Length 1 with angle 40000 must still fail: the range checks come before the early
    // return for short lengths. Angles are hundredths of a degree, and exactly 36000 is accepted.
    distorttest::ExpectCodes({
        {"size before storage kind", Wind(0, 0, 0), RC_WRONG_STRUCT_SIZE, {24, 1, 100, 0x200, false, {}}},
        {"grey 32 before storage kind", Wind(0, 0, 0), RC_GRAY32_NOT_SUPPORTED, {32, PLAT_ORDER_GRAY, 168, 0x200}},
        {"storage kind before the length", Wind(0, 0, 0), RC_STORAGE_NOT_SUPPORTED, {24, 1, 168, 0x200}},
        {"the allocated flag is not looked at", Wind(1, 0, 0), RC_SUCCESS, {24, 1, 168, 0, true}},
        {"length 0", Wind(0, 0, 50), RC_BAD_PARAMETER},
        {"angle past a turn, even with length 1", Wind(1, 40000, 50), RC_BAD_PARAMETER},
        {"angle below minus a turn", Wind(8, -36001, 50), RC_BAD_PARAMETER},
        {"opacity above 100", Wind(8, 0, 101), RC_BAD_PARAMETER},
        {"length 2: untouched", Wind(2, 36000, 100), RC_SUCCESS},
        {"empty region: nothing to write", Wind(8, 0, 50), RC_SUCCESS, {24, 1, 168, 0, false, empty}},
    });
    // Lengths 1 and 2 are valid but draw nothing, even with a slanted angle and partial opacity; 3
    // is the shortest length the fade test sees a streak for.
    for (uint32_t length : {1u, 2u}) {
        TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
        const auto before = b.StoredBytes();
        EXPECT_EQ(Fx_WindBitmap(b.get(), length, 4500, 30), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before);
    }
}

// A white dot at (x0, y0) of a black 8-bit image.
TestBitmap Dot(int32_t w, int32_t h, int32_t x0, int32_t y0) {
    // The tests below expect 0 away from the streak, so they depend on a new bitmap starting out
    // black.
    TestBitmap b(w, h, 8);
    b.SetSample(x0, y0, 0, 255);
    return b;
}

TEST(Wind, FullOpacityLightsTheDotsRowDownwindOnly) {
    // Blowing right and left: the streaks along the row.
    for (const int32_t angle : {0, 18000})
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            // Streak lengths are random, hence several seeds. From column 15 a streak of 8 ends at
            // column 22 or 8, so the image edge never cuts it short.
            const int32_t along = angle == 0 ? 1 : -1;
            TestBitmap b = Dot(30, 9, 15, 4);
            PlatSrand(seed);
            ASSERT_EQ(Fx_WindBitmap(b.get(), 8, angle, 100), RC_SUCCESS);
            int lit = 0;
            for (int32_t y = 0; y < 9; ++y)
                for (int32_t i = 0; i < 30; ++i) {
                    // Walking downwind makes lit the distance from the dot, so the position check
                    // below fails on a gap or on a streak that doesn't start at the dot itself.
                    const int32_t x = along > 0 ? i : 29 - i; // downwind order
                    const uint32_t v = b.Sample(x, y);
                    if (y != 4 || (x - 15) * along < 0) {
                        EXPECT_EQ(v, 0u) << angle << ": " << x << "," << y;
                    } else if (v != 0) {
                        // Full opacity may still lose one level to rounding.
                        EXPECT_GE(v, 254u) << angle << ": " << x;
                        EXPECT_EQ(x, 15 + along * lit) << angle << ": one unbroken streak";
                        ++lit;
                    }
                }
            EXPECT_GE(lit, 1) << angle;
            EXPECT_LE(lit, 8) << angle;
        }
}

TEST(Wind, NeverDarkerThanTheInputLessOne) {
    // Brightness is the grey level, or green: the sample the streak compares.
    for (const fxtest::Depth &d : {fxtest::Depth{"", 16, PLAT_ORDER_GRAY}, fxtest::Depth{"", 48, PLAT_ORDER_BGR}}) {
        for (const int32_t angle : {-13500, 0, 18000}) {
            TestBitmap b(31, 23, d);
            b.FillNoise(6);
            const TestBitmap before = b.Clone();
            ASSERT_EQ(Fx_WindBitmap(b.get(), 9, angle, 40), RC_SUCCESS);
            // Green is sample 1 of 3 in the 48-bit layout; the 16-bit one has a single sample.
            const int32_t bright = d.bitsPerPixel == 16 ? 0 : 1;
            // The comparison is in 64-bit signed arithmetic, since an input of 0 less one would
            // wrap to 4294967295 as uint32_t.
            for (int32_t y = 0; y < 23; ++y)
                for (int32_t x = 0; x < 31; ++x)
                    ASSERT_GE(int64_t{b.Sample(x, y, bright)}, int64_t{before.Sample(x, y, bright)} - 1)
                        << angle << ": " << x << "," << y;
        }
    }
}

TEST(Wind, FadeKeepsTheRealQuotient) {
    // Length 3 on an 8 x 5 image at angle 0 makes nine streak lines; find a
    // seed that gives every line the full length 3.
    uint32_t seed = 1;
    for (;; ++seed) {
        PlatSrand(seed);
        bool allFull = true;
        // The draw stands left of && so that it happens on all nine turns; the other way round, a
        // first miss would skip the remaining draws. A remainder of 2 is the largest of 0..2 and
        // stands for length 3.
        for (int i = 0; i < 9; ++i) allFull = (PlatRand() % 3 == 2) && allFull;
        if (allFull) break;
    }
    // Blowing right from column 3, and left (nine lines too) from column 4.
    for (const auto &[angle, x0, along] : {std::tuple{0, 3, 1}, std::tuple{18000, 4, -1}}) {
        TestBitmap b = Dot(8, 5, x0, 2);
        // The search used up draws, and so does each run, so the sequence is restarted for both
        // directions.
        PlatSrand(seed);
        // 300 / 70.0 is 4.2857, giving 23 and 46 after truncation; 77 % of 255 is 196.35, stored
        // as 196. An integer quotient of 4 would give 75 % and 50 %, or 191 and 127, which the
        // checks below reject.
        ASSERT_EQ(Fx_WindBitmap(b.get(), 3, angle, 30), RC_SUCCESS);
        // One step along: 100 - trunc(100 / (300 / 70.0)) = 77 % of white.
        EXPECT_EQ(b.Sample(x0 + along, 2), 196u) << angle;
        // Two steps: 100 - trunc(200 / (300 / 70.0)) = 54 %.
        EXPECT_EQ(b.Sample(x0 + 2 * along, 2), 137u) << angle;
        EXPECT_EQ(b.Sample(x0, 2), 255u) << angle;
        // Length 3 counts the dot's own pixel, so the third step is already past the end.
        EXPECT_EQ(b.Sample(x0 + 3 * along, 2), 0u) << angle;
    }
}

TEST(Wind, OneDrawPerStreakLineAlsoOnAnEmptyRegion) {
    // Angle 0 on 8 x 5: trunc(5 + 8 * |sin|) + 3 + 1 = 9 lines; angle 9000:
    // trunc(5 * |cos| + 8) + 3 + 1 = 12.
    struct Case {
        int32_t angle;
        bool empty;
        int draws;
    };
    for (const Case &c : {Case{0, false, 9}, Case{0, true, 9}, Case{9000, false, 12}}) {
        TestBitmap b(8, 5, 24);
        // The rectangle lies wholly outside the 8 x 5 image. The draws must still happen, so that
        // the random sequence afterwards doesn't depend on the region.
        if (c.empty) fxtest::SetRegionRect(b.get(), 20, 20, 30, 30);
        PlatSrand(77);
        for (int i = 0; i < c.draws; ++i) PlatRand();
        // This is the value that follows exactly c.draws draws; one draw more or fewer in the
        // effect would normally leave a different one next.
        const int next = PlatRand();
        PlatSrand(77);
        ASSERT_EQ(Fx_WindBitmap(b.get(), 5, c.angle, 50), RC_SUCCESS);
        EXPECT_EQ(PlatRand(), next) << c.angle << " " << c.empty;
    }
}

TEST(Wind, AQuarterTurnBackIsThreeQuartersForward) {
    // -9000 + 36000 = 27000, the same direction. Both runs need the same seed, as their streak
    // lengths are drawn at random.
    TestBitmap a = TestBitmap::Card(20, 16, {"", 24, 1}), b = TestBitmap::Card(20, 16, {"", 24, 1});
    PlatSrand(5);
    ASSERT_EQ(Fx_WindBitmap(a.get(), 6, -9000, 50), RC_SUCCESS);
    PlatSrand(5);
    ASSERT_EQ(Fx_WindBitmap(b.get(), 6, 27000, 50), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

TEST(Wind, LongestLengthEndsCleanly) {
    // This length is -1 as a signed 32-bit value and wraps to 0 when one is added, so it exercises
    // the length arithmetic; only the status is checked.
    TestBitmap b = TestBitmap::Card(6, 4, {"", 24, 1});
    EXPECT_EQ(Fx_WindBitmap(b.get(), 0xFFFFFFFFu, 1000, 0), RC_SUCCESS);
}

TEST(Wind, RegionAndFourthSampleKept) {
    // At 30 degrees the streaks run across both rows and columns, not along one axis.
    distorttest::ExpectRegionAndFourthSampleKept(Wind(7, 3000, 70), 26, 20, {3, 2, 22, 17});
}

} // namespace
