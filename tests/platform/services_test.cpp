// Services: the random generator, the pinnable clocks, the row ring order,
// colour samples, the bilinear table and the rectangle functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/gdi.h"
#include "support/host.h"

namespace {

// Collects the next n values of PlatRand in call order. They come from the calling thread's
// generator and move it on, so a repeatable run needs PlatSrand on that same thread first.
std::vector<int> Draw(int n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(PlatRand());
    return values;
}

// The first five draws after seed 1. The first follows from the recurrence in Lcg
// (effect_checks.h): 1 x 214013 + 2531011 = 2745024, and shifted right by 16 bits that is 41.
const std::vector<int> kSeedOne = {41, 18467, 6334, 26500, 19169};

TEST(Rand, ClassicSequenceUnseededAsSeedOneAndPerThread) {
    PlatSrand(1);
    EXPECT_EQ(Draw(5), kSeedOne);

    std::vector<int> fresh;
    std::thread([&] { fresh = Draw(5); }).join();
    EXPECT_EQ(fresh, kSeedOne) << "a new thread starts as if seeded with 1";

    // Another thread drawing and seeding does not move this thread's state.
    PlatSrand(12345);
    // Four draws in one go are the yardstick. The same seed is then drawn as two and two, with
    // another thread seeding and drawing in between; with shared state the last two values would
    // carry on from seed 99.
    const std::vector<int> reference = Draw(4);
    PlatSrand(12345);
    std::vector<int> mine = Draw(2);
    std::thread([] {
        PlatSrand(99);
        Draw(10);
    }).join();
    for (int v : Draw(2)) mine.push_back(v);
    EXPECT_EQ(mine, reference);
    for (int v : reference) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

TEST(Clock, PinnedAndRunning) {
    {
        fxtest::PinnedClock pinned(1234567890, 42);
        EXPECT_EQ(PlatCalendarTime(), 1234567890);
        EXPECT_EQ(PlatTickCount(), 42u);
        int64_t seen = 0;
        std::thread([&] { seen = PlatCalendarTime(); }).join();
        EXPECT_EQ(seen, 1234567890) << "a pinned clock is process-wide";
        // A first argument of 1 pins the tick count, here replacing the 42 already pinned; 0, used
        // further down, lets it run again.
        PlatPinTickCount(1, 43);
        EXPECT_EQ(PlatTickCount(), 43u);
    }
    // Running again: the calendar follows the system clock, and the tick count
    // leaves a value pinned far from it.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    // The reading is bracketed by two system times because the second may change between the
    // calls, so an equality check could fail by chance.
    const int64_t now = PlatCalendarTime();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    // The sum is unsigned, so it wraps cleanly near the top of the range. Being 2^30 ticks ahead,
    // it is a value the running count will not reach by the last check, which can therefore tell a
    // released clock from a pinned one.
    const uint32_t far = PlatTickCount() + 0x40000000u;
    PlatPinTickCount(1, far);
    EXPECT_EQ(PlatTickCount(), far);
    PlatPinTickCount(0, 0);
    EXPECT_NE(PlatTickCount(), far);
}

TEST(OrderRowRing, RingAroundTheCentre) {
    struct RingCase {
        int32_t count, centre;
        std::vector<int> expected; // ring indices in order
    };
    // Slot j takes ring index centre + j - count / 2, wrapped into the ring, so the centre lands
    // in slot count / 2. With 5 rows and centre 0, slot 0 is -2, which wraps to 3. An even count
    // of 4 puts two rows before the centre and one after.
    const RingCase cases[] = {
        {5, 2, {0, 1, 2, 3, 4}}, {5, 0, {3, 4, 0, 1, 2}}, {5, 4, {2, 3, 4, 0, 1}},
        {4, 0, {2, 3, 0, 1}},    {4, 3, {1, 2, 3, 0}},    {1, 0, {0}},
    };
    // Only the addresses matter: they give distinct pointers to compare, and the ints are never
    // read.
    int slots[5];
    void *ring[5];
    for (int i = 0; i < 5; ++i) ring[i] = &slots[i];
    for (const RingCase &c : cases) {
        void *ordered[5] = {};
        PlatOrderRowRing(ring, ordered, c.count, c.centre);
        for (int32_t j = 0; j < c.count; ++j)
            EXPECT_EQ(ordered[j], ring[c.expected[j]]) << "count " << c.count << " centre " << c.centre << " slot " << j;
    }
}

// The window slides' name for the same order, centres outside 0 .. count - 1
// taken modulo the count; a bad table or count writes nothing.
TEST(OrderRowWindow, SameOrderAsTheRing) {
    int slots[9];
    void *ring[9];
    for (int i = 0; i < 9; ++i) ring[i] = &slots[i];
    // The centres run two full turns below zero and up to two turns above, so wrapping is tried on
    // both sides.
    for (int32_t count = 1; count <= 9; ++count)
        for (int32_t centre = -2 * count; centre < 2 * count; ++centre) {
            void *byRing[9] = {}, *byWindow[9] = {};
            PlatOrderRowRing(ring, byRing, count, centre);
            PlatOrderRowWindow(ring, byWindow, count, centre);
            for (int32_t j = 0; j < count; ++j) {
                ASSERT_EQ(byWindow[j], byRing[j]) << count << " " << centre << " " << j;
                // C++ keeps the sign of the dividend in %, hence the added count and second
                // reduction: for count 5, centre -10 and slot 0, -12 % 5 is -2, and -2 + 5 gives
                // 3.
                ASSERT_EQ(byWindow[j], ring[((centre + j - count / 2) % count + count) % count]);
            }
        }
    void *window[2] = {nullptr, nullptr};
    PlatOrderRowWindow(ring, window, 0, 0);
    PlatOrderRowWindow(nullptr, window, 2, 0);
    EXPECT_EQ(window[0], nullptr);
    PlatOrderRowWindow(ring, nullptr, 2, 0); // no crash
}

TEST(ColorToSamples, EightAndSixteenBitsGreyAndColour) {
    // 0x00BBGGRR: blue 0x33, green 0x66, red 0x99; grey (2R + 5G + B) / 8 = 108.
    const uint32_t colour = 0x00336699;
    uint8_t b8[4];
    // The 0xEE filler shows how far the call writes: with three samples the fourth byte must
    // survive.
    std::memset(b8, 0xEE, sizeof b8);
    ASSERT_EQ(PlatColorToSamples(b8, colour, 8, 3), RC_SUCCESS);
    EXPECT_EQ((std::vector<uint8_t>(b8, b8 + 4)), (std::vector<uint8_t>{0x33, 0x66, 0x99, 0xEE}));
    std::memset(b8, 0xEE, sizeof b8);
    // One sample asks for grey: (2 x 153 + 5 x 102 + 51) / 8 = 867 / 8, truncated to 108.
    ASSERT_EQ(PlatColorToSamples(b8, colour, 8, 1), RC_SUCCESS);
    EXPECT_EQ((std::vector<uint8_t>(b8, b8 + 2)), (std::vector<uint8_t>{108, 0xEE}));

    uint16_t b16[4];
    std::fill(std::begin(b16), std::end(b16), 0xEEEE);
    ASSERT_EQ(PlatColorToSamples(b16, colour, 16, 3), RC_SUCCESS);
    EXPECT_EQ((std::vector<uint16_t>(b16, b16 + 4)), (std::vector<uint16_t>{0x3333, 0x6666, 0x9999, 0xEEEE}));
    std::fill(std::begin(b16), std::end(b16), 0xEEEE);
    // Grey is truncated to 8 bits before it is widened: 108 x 257 = 27756, whereas weighting the
    // 16-bit samples would give 27852.
    ASSERT_EQ(PlatColorToSamples(b16, colour, 16, 1), RC_SUCCESS);
    EXPECT_EQ((std::vector<uint16_t>(b16, b16 + 2)), (std::vector<uint16_t>{108 * 257, 0xEEEE}));

    EXPECT_EQ(PlatColorToSamples(b8, colour, 12, 1), RC_BAD_PARAMETER);
    EXPECT_EQ(PlatColorToSamples(b8, colour, 8, 0), RC_BAD_PARAMETER);
    EXPECT_EQ(PlatColorToSamples(nullptr, colour, 8, 1), RC_NULL_ARGUMENT);
}

TEST(BilinearTable, WeightsSumToTenThousandWithExactCorners) {
    // Static because the table takes over 160,000 bytes, a lot for a stack. Both indices are
    // hundredths of a pixel, 0 to 100 inclusive.
    static int32_t table[101][101][4];
    PlatInitBilinearTable(table);
    for (int fx = 0; fx <= 100; ++fx)
        for (int fy = 0; fy <= 100; ++fy) {
            const int32_t *w = table[fx][fy];
            ASSERT_EQ(w[0] + w[1] + w[2] + w[3], 10000) << fx << "," << fy;
            ASSERT_EQ(w[0], (100 - fx) * (100 - fy)) << fx << "," << fy;
            ASSERT_EQ(w[3], fx * fy) << fx << "," << fy;
        }
    using W = std::vector<int32_t>;
    // The loop above fixes only the first and last weights and the sum; these points settle which
    // middle weight belongs to x and which to y.
    auto at = [&](int fx, int fy) { return W(table[fx][fy], table[fx][fy] + 4); };
    EXPECT_EQ(at(0, 0), (W{10000, 0, 0, 0}));
    EXPECT_EQ(at(100, 0), (W{0, 10000, 0, 0})); // (x + 1, y)
    EXPECT_EQ(at(0, 100), (W{0, 0, 10000, 0})); // (x, y + 1)
    EXPECT_EQ(at(100, 100), (W{0, 0, 0, 10000}));
    EXPECT_EQ(at(25, 0), (W{7500, 2500, 0, 0}));
    EXPECT_EQ(at(0, 25), (W{7500, 0, 2500, 0}));
    EXPECT_EQ(at(50, 50), (W{2500, 2500, 2500, 2500}));
}

// Rectangles: left and top inclusive, right and bottom exclusive.
TEST(RectFunctions, Table) {
    using fx::CopyRect;
    using fx::InflateRect;
    using fx::IntersectRect;
    using fx::OffsetRect;
    using fx::PtInRect;
    using fx::SetRect;
    RECT r{};
    EXPECT_EQ(SetRect(&r, 1, 2, 5, 7), 1);
    EXPECT_EQ(r, (RECT{1, 2, 5, 7}));
    EXPECT_EQ(OffsetRect(&r, -3, 4), 1);
    EXPECT_EQ(r, (RECT{-2, 6, 2, 11}));
    // A negative amount shrinks: x grows by 2 on both sides, while top goes from 6 to 7 and bottom
    // from 11 to 10.
    EXPECT_EQ(InflateRect(&r, 2, -1), 1);
    EXPECT_EQ(r, (RECT{-4, 7, 4, 10}));
    RECT copy{};
    EXPECT_EQ(CopyRect(&copy, &r), 1);
    EXPECT_EQ(copy, r);

    struct IntersectCase {
        RECT a, b, expected;
        int result;
    };
    const IntersectCase intersections[] = {
        {{0, 0, 10, 10}, {5, 3, 15, 8}, {5, 3, 10, 8}, 1},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, {2, 2, 4, 4}, 1},
        {{0, 0, 5, 5}, {5, 0, 9, 5}, {0, 0, 0, 0}, 0}, // touching edges share no pixel
        {{0, 0, 5, 5}, {7, 7, 9, 9}, {0, 0, 0, 0}, 0},
        {{3, 3, 3, 8}, {0, 0, 9, 9}, {0, 0, 0, 0}, 0}, // empty input
    };
    for (const IntersectCase &c : intersections) {
        // Starting from -1 proves that an empty intersection is written out as all zeros rather
        // than left alone.
        RECT out{-1, -1, -1, -1};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.result) << testing::PrintToString(c.a);
        EXPECT_EQ(out, c.expected) << testing::PrintToString(c.a);
    }

    struct PointCase {
        POINT p;
        int inside;
    };
    const RECT box{1, 2, 4, 6};
    const PointCase points[] = {
        {{1, 2}, 1}, {{3, 5}, 1}, {{4, 3}, 0}, {{2, 6}, 0}, {{0, 3}, 0}, {{2, 1}, 0},
    };
    for (const PointCase &c : points)
        EXPECT_EQ(PtInRect(&box, c.p), c.inside) << c.p.x << "," << c.p.y;

    EXPECT_EQ(SetRect(nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(IntersectRect(nullptr, &box, &box), 0);
    EXPECT_EQ(PtInRect(nullptr, POINT{1, 2}), 0);
}

} // namespace
