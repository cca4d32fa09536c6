// Plane: checks in order, no planes, the eye's row and column, repetitions,
// fog, the turned view, the eye's own pixel, fresh memory, regions, depths.
#include <gtest/gtest.h>

#include <climits>

#include "distort_support.h"
#include "support/effect_checks.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// One call's arguments with defaults the effect accepts, so a test spells out just what it varies.
// The eye at (4, 3) suits small pictures; tests with larger ones move it.
struct Args {
    int32_t cx = 4, cy = 3, offset = 0, focal = 20;
    uint32_t planeDistance = 10;
    // A repeat of -1 sets no limit on the texture's copies, and a count of 1 draws a single one.
    // The angle is in hundredths of a degree: 4500 is 45 degrees.
    int32_t repeat = -1, angle = 0;
    uint32_t depthScale = 100, fogStart = 0, fogEnd = 0;
    // Must stay nonzero: a test that changes only fogEnd makes the fog vary with distance, and
    // that is refused when the distance is 0.
    int32_t fogDistance = 5;
    // The fill has to match what Green looks for. Start and end of the fog are both 0 above, so
    // the black fog colour has no effect by default.
    uint32_t fog = 0, fill = 0x00FF00, flags = PLANE_BACK_COLOR | PLANE_FLOOR | PLANE_CEILING;
};

// Captures the arguments by value, so the callable can be kept and run on several bitmaps after
// the Args it came from is gone. The arguments are passed by position and nearly all are integers,
// so two swapped ones would still compile.
auto Plane(Args a) {
    return [=](BitmapRecord *b) {
        return Fx_PlaneBitmap(b, a.cx, a.cy, a.offset, a.focal, a.planeDistance, a.repeat, a.angle, a.depthScale,
                              a.fogStart, a.fogEnd, a.fogDistance, a.fog, a.fill, a.flags);
    };
}

// Each call begins with fresh defaults, so no change carries over from one case to the next.
template <class F>
Args With(F change) {
    return fxtest::Edited(Args{}, change);
}

// Recognises the default fill at 8 bits a sample only; on a 16-bit sample full green is not 255. A
// noise pixel that happened to be pure green would pass as background too, which is one reason the
// tests below ask for minimum counts rather than exact ones.
bool Green(const TestBitmap &b, int32_t x, int32_t y) {
    return b.Sample(x, y, 0) == 0 && b.Sample(x, y, 1) == 255 && b.Sample(x, y, 2) == 0;
}

TEST(Plane, ChecksInOrder) {
    // Flags 3 are themselves refused, as a case below shows, so a bitmap's own code can come back
    // only if the bitmap is checked before the flags.
    distorttest::ExpectBitmapChecksInOrder(Plane(With([](Args &a) { a.flags = 3; })), fx::checks::kN814_S_G_T_A);
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    // The angle is tried on both sides of its limit, a full turn: -36000 passes and -36001 does
    // not. INT_MIN has its own case because its negation does not fit in an int, so a check built
    // on the absolute value could let it through. In 0x300F2 the bits above the low sixteen are
    // dropped and 0xF2 remains, while the stray bit of 0x102 lies inside them and is refused.
    distorttest::ExpectCodes({
        {"repeat count -2", Plane(With([](Args &a) { a.repeat = -2; })), RC_BAD_PARAMETER},
        {"fog start 101", Plane(With([](Args &a) { a.fogStart = 101; })), RC_BAD_PARAMETER},
        {"fog end 101", Plane(With([](Args &a) { a.fogEnd = 101; })), RC_BAD_PARAMETER},
        {"angle 36001", Plane(With([](Args &a) { a.angle = 36001; })), RC_BAD_PARAMETER},
        {"angle -36001", Plane(With([](Args &a) { a.angle = -36001; })), RC_BAD_PARAMETER},
        {"angle INT_MIN", Plane(With([](Args &a) { a.angle = INT_MIN; })), RC_BAD_PARAMETER},
        {"angle -36000", Plane(With([](Args &a) { a.angle = -36000; })), RC_SUCCESS},
        {"flags 3", Plane(With([](Args &a) { a.flags = 3; })), RC_BAD_PARAMETER},
        {"flags 0x102", Plane(With([](Args &a) { a.flags = 0x102; })), RC_BAD_PARAMETER},
        {"bits above 0xFFFF ignored", Plane(With([](Args &a) { a.flags = 0x300F2; })), RC_SUCCESS},
        {"fog distance 0 with a changing fog", Plane(With([](Args &a) { a.fogEnd = 1, a.fogDistance = 0; })),
         RC_BAD_PARAMETER},
        {"fog distance 0 with a constant fog", Plane(With([](Args &a) { a.fogStart = a.fogEnd = 60, a.fogDistance = 0; })),
         RC_SUCCESS},
        {"empty rectangle", Plane({}), RC_SUCCESS, empty},
        {"eye and distances far out", Plane(With([](Args &a) {
             // A pixel's offset from an eye at INT_MIN does not fit in 32 bits, so the position
             // arithmetic has to be wider than the arguments. Only the return code is looked at
             // here.
             a.cx = INT_MIN, a.cy = INT_MAX, a.focal = INT_MIN, a.planeDistance = UINT32_MAX, a.offset = INT_MAX;
             a.depthScale = UINT32_MAX, a.flags = 0xF1;
         })),
         RC_SUCCESS},
        {"a ray along a plane", Plane(With([](Args &a) { a.angle = 13500, a.flags = 0xF2; })), RC_SUCCESS},
    });
}

TEST(Plane, NoPlanesFillOrKeep) {
    TestBitmap b(11, 9, 24);
    b.FillNoise(1);
    const TestBitmap before = b.Clone();
    // The keeping call goes first, while the bitmap still holds noise; after the fill, an
    // unchanged picture would prove much less.
    ASSERT_EQ(Plane(With([](Args &a) { a.flags = PLANE_KEEP_BACK; }))(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before.StoredBytes());
    ASSERT_EQ(Plane(With([](Args &a) { a.flags = PLANE_BACK_COLOR; }))(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 11; ++x) EXPECT_TRUE(Green(b, x, y)) << x << "," << y;
}

// With the view not turned, a ray through the eye's row runs parallel to floor and ceiling and
// never meets them; the same holds for its column and the walls. The eye at (7, 5) is the exact
// middle of 15 x 11, so both sides of it are seen.
TEST(Plane, EyesRowAndColumnSeeNoPlane) {
    // Floor and ceiling: the eye's row is background; walls: its column.
    TestBitmap b(15, 11, 24);
    b.FillNoise(2);
    ASSERT_EQ(Plane(With([](Args &a) { a.cx = 7, a.cy = 5; }))(b.get()), RC_SUCCESS);
    int textured = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            if (y == 5) {
                EXPECT_TRUE(Green(b, x, y)) << x;
            } else {
                textured += !Green(b, x, y);
            }
        }
    // Ten rows of 15 pixels lie off the eye's row, 150 in all. Just over 40 is enough, because
    // background may also show where a plane leaves the rectangle.
    EXPECT_GT(textured, 40);
    TestBitmap c(15, 11, 24);
    c.FillNoise(2);
    ASSERT_EQ(Plane(With([](Args &a) { a.cx = 7, a.cy = 5, a.flags = PLANE_BACK_COLOR | PLANE_LEFT_WALL | PLANE_RIGHT_WALL; }))(c.get()),
              RC_SUCCESS);
    textured = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            if (x == 7) {
                EXPECT_TRUE(Green(c, x, y)) << y;
            } else {
                textured += !Green(c, x, y);
            }
        }
    EXPECT_GT(textured, 50);
}

TEST(Plane, OneCopyShowsBackgroundBeyondIt) {
    for (uint32_t planes : {PLANE_FLOOR | PLANE_CEILING, PLANE_LEFT_WALL | PLANE_RIGHT_WALL}) {
        TestBitmap one(15, 11, 24), endless(15, 11, 24);
        one.FillNoise(3);
        endless.FillNoise(3);
        // Both calls differ in the repeat count alone and start from the same noise, so any
        // difference between the pictures comes from the limit on copies.
        const auto args = [&](int32_t repeat) {
            return With([&](Args &a) { a.cx = 7, a.cy = 5, a.repeat = repeat, a.flags = PLANE_BACK_COLOR | planes; });
        };
        ASSERT_EQ(Plane(args(1))(one.get()), RC_SUCCESS);
        ASSERT_EQ(Plane(args(-1))(endless.get()), RC_SUCCESS);
        int background = 0, same = 0;
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 15; ++x) {
                // Green in one picture and textured in the other means a copy was left out. Pixels
                // that are background in both, such as the eye's row, fall to the second branch
                // and count as the same: 15 of them for floor and ceiling, 11 for the walls, so
                // the minimum of 30 asks for more than those.
                if (Green(one, x, y) && !Green(endless, x, y)) ++background;
                else if (one.Sample(x, y, 0) == endless.Sample(x, y, 0)) ++same;
            }
        EXPECT_GT(background, 5) << planes;
        EXPECT_GT(same, 30) << planes;
    }
}

TEST(Plane, FullFogTakesEveryTexturedPixel) {
    // Every textured pixel becomes the fog colour; the background (the
    // eye's row, and where the floor leaves the rectangle) is not fogged.
    TestBitmap b(15, 11, 24);
    b.FillNoise(4);
    // Equal start and end make the fog constant, so depth plays no part, and at 100 the texture's
    // share is nothing. The fog colour differs from the green fill, which keeps the two apart
    // below.
    ASSERT_EQ(Plane(With([](Args &a) { a.cx = 7, a.cy = 5, a.fogStart = a.fogEnd = 100, a.fog = 0x112233; }))(b.get()),
              RC_SUCCESS);
    int fogged = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            if (Green(b, x, y)) continue;
            EXPECT_NE(y, 5);
            EXPECT_EQ(b.Sample(x, y, 0), 0x11u) << x << "," << y;
            EXPECT_EQ(b.Sample(x, y, 2), 0x33u) << x << "," << y;
            ++fogged;
        }
    EXPECT_GT(fogged, 40);
}

TEST(Plane, TurnedHalfAQuarterTakesOneColumnPerFloorRow) {
    // At 45 degrees kx is nearly 0: after its first pixel (which averages
    // from the row's start) a floor row repeats one texel (within the
    // truncation of positions a hair apart).
    TestBitmap b(15, 11, 24);
    b.FillNoise(5);
    ASSERT_EQ(Plane(With([](Args &a) { a.cx = 7, a.cy = 2, a.angle = 4500, a.flags = PLANE_BACK_COLOR | PLANE_FLOOR; }))(b.get()),
              RC_SUCCESS);
    // Row 3 is the first one below the eye at row 2. Column 0 is left out for its longer average,
    // and column 1 serves as the reference for the rest of the row.
    for (int32_t y = 3; y < 11; ++y)
        for (int32_t x = 2; x < 15; ++x)
            for (int32_t s = 0; s < 3; ++s) EXPECT_NEAR(double(b.Sample(x, y, s)), double(b.Sample(1, y, s)), 1.0) << x << "," << y;
}

TEST(Plane, EyeOnThePictureAndFreshMemory) {
    // focalDistance 0: the eye's own pixel has no ray and takes the
    // background; nothing depends on what fresh blocks held (the walls'
    // memory of the previous row among them).
    const auto call = Plane(With([](Args &a) {
        // The fog runs from 10 to 70 over the default distance of 5, so the eye's own pixel, which
        // has no depth, is tried with a fog that depends on depth.
        a.cx = 6, a.cy = 4, a.focal = 0, a.flags = 0xF1, a.fogStart = 10, a.fogEnd = 70;
    }));
    TestBitmap a(13, 9, 24);
    a.FillNoise(6);
    ASSERT_EQ(call(a.get()), RC_SUCCESS);
    EXPECT_TRUE(Green(a, 6, 4));
    distorttest::ExpectFreshMemoryIgnored(call, 13, 9);
    // With the eye at y = -3 no row of the picture is the eye's row; all of them lie below it.
    distorttest::ExpectFreshMemoryIgnored(Plane(With([](Args &g) { g.cx = 6, g.cy = -3, g.flags = 0x32, g.fogStart = g.fogEnd = 50; })), 13, 9);
}

TEST(Plane, RegionFourthSampleDepthsAndView) {
    for (uint32_t flags : {0xF1u, 0x32u, 0xC2u})
        distorttest::ExpectRegionAndFourthSampleKept(Plane(With([&](Args &a) {
                                                         a.cx = 12, a.cy = 9, a.flags = flags, a.fogEnd = 50;
                                                         // Bit 26 is set above the three colour bytes 00 33
                                                         // 00, so the fog value is wider than a plain colour.
                                                         a.fog = 0x4000000 | 0x3300;
                                                     })),
                                                     24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t flags : {0xF1u, 0xC2u})
            distorttest::ExpectDepthsAgree(Plane(With([&](Args &a) {
                                               // A grey fog is equal in all three channels, so the
                                               // order of the samples cannot cause a difference
                                               // between the depths.
                                               a.cx = 9, a.cy = 6, a.fogEnd = 80, a.fog = 0x808080, a.angle = 1000;
                                               a.flags = flags;
                                           })),
                                           19, 13, narrow, deep, order, 3); // sample, average and fog, each truncated
    distorttest::ExpectViewIgnored(Plane({}), TestBitmap::Card(15, 11, {"", 24, 1}), 3);
}

} // namespace

TEST(Plane, RowsOnWorkersMatchOneThread) {
    // Without walls the rows go to workers; with one they stay in turn
    // (each wall pixel's span starts where the pixel above it ended).
    const Args cases[] = {
        With([](Args &a) { a.cx = 40, a.cy = 61, a.fogEnd = 70, a.fogDistance = 1; }),
        With([](Args &a) { a.cx = 17, a.cy = 90, a.angle = 4500, a.flags = PLANE_BACK_COLOR | PLANE_FLOOR; }),
        With([](Args &a) { a.cx = 50, a.cy = 20, a.repeat = 1, a.flags = PLANE_KEEP_BACK | PLANE_CEILING | PLANE_FLOOR; }),
        With([](Args &a) {
            a.cx = 45, a.cy = 70, a.focal = 12, a.planeDistance = 7;
            a.flags = PLANE_BACK_COLOR | PLANE_FLOOR | PLANE_LEFT_WALL | PLANE_RIGHT_WALL;
        }),
    };
    for (const Args &a : cases)
        for (int32_t bits : {24, 48}) {
            // Each run builds its own bitmap from the same seed, so the worker count is all that
            // differs. The pool is a named local so that it lives until the call has returned.
            const auto run = [&](int32_t workers) {
                fxtest::WorkerThreads pool(workers);
                TestBitmap b(93, 141, bits);
                b.FillNoise(17);
                EXPECT_EQ(Plane(a)(b.get()), RC_SUCCESS);
                return b.StoredBytes();
            };
            // One worker gives the reference. The stored bytes must match exactly, with no
            // tolerance, since sharing out the rows may not change even a rounding.
            EXPECT_EQ(run(3), run(1)) << a.cx << "," << a.cy << " " << bits;
        }
}
