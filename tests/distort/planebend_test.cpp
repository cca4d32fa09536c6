// Plane bend: checks in order, walls as the transposed floor and ceiling,
// the eye's row, the fogged background past the last copy, regions, depths.
#include <gtest/gtest.h>

#include <climits>

#include "distort_support.h"
#include "support/effect_checks.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// These defaults are a set the call accepts, so a test changes only the fields it is about. Equal
// fogStart and fogEnd keep the fog from changing with distance; the checks below refuse
// fogDistance 0 once the two differ.
struct Args {
    int32_t cx = 4, cy = 3, offset = 0, focal = 20;
    uint32_t planeDistance = 10;
    // A count of -1 sets no limit on the copies of the texture and 0 draws none; -2 is refused.
    int32_t repeat = -1, angle = 0;
    uint32_t depthScale = 100, bend = 200, fogStart = 0, fogEnd = 0;
    int32_t fogDistance = 5;
    uint32_t fog = 0, fill = 0x00FF00, flags = PLANE_BACK_COLOR | PLANE_FLOOR | PLANE_CEILING;
};

// The arguments are captured by value, so the callable stays usable after the temporary Args it
// was built from is gone.
auto Bend(Args a) {
    return [=](BitmapRecord *b) {
        return Fx_PlaneBendBitmap(b, a.cx, a.cy, a.offset, a.focal, a.planeDistance, a.repeat, a.angle, a.depthScale,
                                  a.bend, a.fogStart, a.fogEnd, a.fogDistance, a.fog, a.fill, a.flags);
    };
}

// Each call edits a fresh Args{}, so a change made for one case cannot carry over into the next.
template <class F>
Args With(F change) {
    return fxtest::Edited(Args{}, change);
}

// Matches the default fill 0x00FF00 exactly, so a test that sets another fill cannot use it to
// find the background.
bool Green(const TestBitmap &b, int32_t x, int32_t y) {
    return b.Sample(x, y, 0) == 0 && b.Sample(x, y, 1) == 255 && b.Sample(x, y, 2) == 0;
}

TEST(PlaneBend, ChecksInOrder) {
    // Flags 0x51 are refused in the table below, so a bitmap's own code can come back here only if
    // that check runs before the flags are judged.
    distorttest::ExpectBitmapChecksInOrder(Bend(With([](Args &a) { a.flags = 0x51; })), fx::checks::kN814_S_G_T_A);
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    // The rectangle spans rows 3 to 4 with the end excluded, which is one row; oneColumn spans
    // columns 4 to 5. The loop at the end of this test reads only their region.
    const Subject oneRow{24, 1, 168, 0, false, {1, 3, 8, 4}};
    const Subject oneColumn{24, 1, 168, 0, false, {4, 0, 5, 7}};
    // Bend factors 99 and 100 pin the lower limit from both sides. For the fog shares only the
    // refused 101 stands here; 100 is accepted in the test of the fogged background.
    distorttest::ExpectCodes({
        {"repeat count -2", Bend(With([](Args &a) { a.repeat = -2; })), RC_BAD_PARAMETER},
        {"left wall and ceiling", Bend(With([](Args &a) { a.flags = 0x51; })), RC_BAD_PARAMETER},
        {"right wall and floor", Bend(With([](Args &a) { a.flags = 0xA2; })), RC_BAD_PARAMETER},
        {"both walls", Bend(With([](Args &a) { a.flags = 0x31; })), RC_SUCCESS},
        {"flags 3", Bend(With([](Args &a) { a.flags = 0x83; })), RC_BAD_PARAMETER},
        {"flags 0x102", Bend(With([](Args &a) { a.flags = 0x182; })), RC_BAD_PARAMETER},
        {"fog start 101", Bend(With([](Args &a) { a.fogStart = 101; })), RC_BAD_PARAMETER},
        {"fog end 101", Bend(With([](Args &a) { a.fogEnd = 101; })), RC_BAD_PARAMETER},
        {"bend factor 99", Bend(With([](Args &a) { a.bend = 99; })), RC_BAD_PARAMETER},
        {"bend factor 100", Bend(With([](Args &a) { a.bend = 100; })), RC_SUCCESS},
        {"angle 36001", Bend(With([](Args &a) { a.angle = 36001; })), RC_BAD_PARAMETER},
        {"angle INT_MIN", Bend(With([](Args &a) { a.angle = INT_MIN; })), RC_BAD_PARAMETER},
        {"fog distance 0 with a changing fog", Bend(With([](Args &a) { a.fogEnd = 9, a.fogDistance = 0; })),
         RC_BAD_PARAMETER},
        {"empty rectangle", Bend({}), RC_SUCCESS, empty},
        {"eye and distances far out", Bend(With([](Args &a) {
             // Each value sits at an end of its type, where a 32-bit negation, sum or product
             // would overflow. Only the return code is checked, not the picture.
             a.cx = INT_MIN, a.cy = INT_MAX, a.focal = INT_MIN, a.planeDistance = UINT32_MAX, a.offset = INT_MAX;
             a.depthScale = UINT32_MAX, a.bend = UINT32_MAX;
         })),
         RC_SUCCESS},
        {"turned rows beyond the edges", Bend(With([](Args &a) { a.angle = 6000, a.bend = 150, a.cy = 0; })), RC_SUCCESS},
    });
    // One row in the view worked on: nothing to bend.
    for (auto [subject, flags] : {std::pair{oneRow, PLANE_FLOOR}, std::pair{oneColumn, PLANE_LEFT_WALL}}) {
        TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
        fxtest::SetRegionRect(b.get(), subject.region.left, subject.region.top, subject.region.right, subject.region.bottom);
        const auto before = b.StoredBytes();
        EXPECT_EQ(Bend(With([&](Args &a) { a.flags = PLANE_BACK_COLOR | flags; }))(b.get()), RC_SUCCESS);
        // RC_SUCCESS also comes back from a real bend, so only the unchanged bytes show that
        // nothing was drawn.
        EXPECT_EQ(b.StoredBytes(), before);
    }
}

TEST(PlaneBend, WallsAreTheTransposedFloorAndCeiling) {
    // The sides differ so that a mix-up of width and height cannot go unnoticed.
    const int32_t w = 17, h = 13;
    TestBitmap a(w, h, {"", 32, PLAT_ORDER_BGR});
    a.FillNoise(7);
    // The copy is h wide and w high, with pixel (x, y) of the first bitmap at (y, x).
    TestBitmap t(h, w, {"", 32, PLAT_ORDER_BGR});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t s = 0; s < 4; ++s) t.SetSample(y, x, s, a.Sample(x, y, s));
    struct Case {
        uint32_t walls, planes;
    };
    // Transposing turns the left columns into the top rows, so the left wall pairs with the
    // ceiling and the right wall with the floor. The single pairs would expose two swapped walls.
    for (const Case &c : {Case{PLANE_LEFT_WALL | PLANE_RIGHT_WALL, PLANE_CEILING | PLANE_FLOOR},
                          Case{PLANE_LEFT_WALL, PLANE_CEILING}, Case{PLANE_RIGHT_WALL, PLANE_FLOOR}}) {
        TestBitmap aw = a.Clone(), tf = t.Clone();
        // The eye is transposed along with the picture: (6, 4) here becomes (4, 6) in the call for
        // the planes. A fog that changes with distance brings the depths into the comparison too.
        ASSERT_EQ(Bend(With([&](Args &g) { g.cx = 6, g.cy = 4, g.fogEnd = 60, g.flags = PLANE_BACK_COLOR | c.walls; }))(aw.get()),
                  RC_SUCCESS);
        ASSERT_EQ(Bend(With([&](Args &g) { g.cx = 4, g.cy = 6, g.fogEnd = 60, g.flags = PLANE_BACK_COLOR | c.planes; }))(tf.get()),
                  RC_SUCCESS);
        // Two untouched bitmaps would also be each other's transpose, so more than 100 of the 17 *
        // 13 * 4 = 884 samples must differ from the source.
        int changed = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t s = 0; s < 4; ++s) {
                    EXPECT_EQ(aw.Sample(x, y, s), tf.Sample(y, x, s)) << c.walls << ": " << x << "," << y;
                    changed += aw.Sample(x, y, s) != a.Sample(x, y, s);
                }
        EXPECT_GT(changed, 100);
    }
}

TEST(PlaneBend, EyesRowSeesNoPlane) {
    // Wherever the eye is, its row has no ray up or down: background.
    for (int32_t cy : {2, 7, 12}) {
        // Rows run from 0 to 12, so the last of the three eyes stands on the bottom row and has
        // only a ceiling to see.
        TestBitmap b(15, 13, 24);
        b.FillNoise(8);
        ASSERT_EQ(Bend(With([&](Args &a) { a.cx = 7, a.cy = cy; }))(b.get()), RC_SUCCESS);
        // A bitmap filled entirely with green would pass the check of the eye's row; more than 40
        // of the 180 other pixels must therefore show something else.
        int textured = 0;
        for (int32_t y = 0; y < 13; ++y)
            for (int32_t x = 0; x < 15; ++x) {
                if (y == cy) {
                    EXPECT_TRUE(Green(b, x, y)) << cy << ": " << x;
                } else {
                    textured += !Green(b, x, y);
                }
            }
        EXPECT_GT(textured, 40) << cy;
    }
    // The eye on the top row: every row lies at or below the horizon, so a
    // ceiling alone shows nowhere.
    TestBitmap b(15, 13, 24);
    b.FillNoise(9);
    ASSERT_EQ(Bend(With([](Args &a) { a.cx = 7, a.cy = 0, a.flags = PLANE_BACK_COLOR | PLANE_CEILING; }))(b.get()),
              RC_SUCCESS);
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 15; ++x) EXPECT_TRUE(Green(b, x, y)) << x << "," << y;
}

TEST(PlaneBend, BackgroundPastTheLastCopyIsFogged) {
    // No copy drawn and full fog: where a plane lies the pixel is the fog
    // colour, elsewhere the unfogged fill.
    TestBitmap b(15, 13, 24);
    b.FillNoise(10);
    // With both shares at 100 the fog is full at any distance, so a fogged pixel is pure red and
    // not a mix with the green fill.
    ASSERT_EQ(Bend(With([](Args &a) { a.cx = 7, a.cy = 6, a.repeat = 0, a.fogStart = a.fogEnd = 100, a.fog = 0x0000FF; }))(b.get()),
              RC_SUCCESS);
    int fogged = 0;
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            const bool red = b.Sample(x, y, 0) == 0 && b.Sample(x, y, 1) == 0 && b.Sample(x, y, 2) == 255;
            // Only the two pure colours may appear: a surviving noise pixel or a half-fogged fill
            // fails here.
            EXPECT_TRUE(red || Green(b, x, y)) << x << "," << y;
            fogged += red;
        }
    EXPECT_GT(fogged, 40);
}

TEST(PlaneBend, RegionFourthSampleDepthsAndView) {
    // 0xC1 selects ceiling and floor, 0x32 both walls, so the rows and the transposed view are
    // each held to the region.
    for (uint32_t flags : {0xC1u, 0x32u})
        distorttest::ExpectRegionAndFourthSampleKept(Bend(With([&](Args &a) {
                                                         a.cx = 12, a.cy = 9, a.flags = flags, a.fogEnd = 50;
                                                         a.fog = 0x4000000 | 0x3300;
                                                     })),
                                                     24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t flags : {0xC1u, 0x22u})
            distorttest::ExpectDepthsAgree(Bend(With([&](Args &a) {
                                               // The fog colour has three equal bytes, so it means
                                               // the same grey whatever the order of the samples.
                                               a.cx = 9, a.cy = 6, a.fogEnd = 80, a.fog = 0x808080, a.angle = 1000;
                                               a.flags = flags;
                                           })),
                                           19, 13, narrow, deep, order, 3); // sample, average and fog, each truncated
    distorttest::ExpectViewIgnored(Bend(With([](Args &a) { a.flags = 0x31; })), TestBitmap::Card(15, 11, {"", 24, 1}), 2);
}

TEST(PlaneBend, FreshMemoryIgnored) {
    // The eye at (5, 4) leaves rows above and below it and columns on both sides, so both planes
    // and both walls have pixels to draw in the 13 by 9 bitmap.
    for (uint32_t flags : {0xC1u, 0x32u})
        distorttest::ExpectFreshMemoryIgnored(Bend(With([&](Args &a) { a.cx = 5, a.cy = 4, a.fogEnd = 40, a.flags = flags; })),
                                              13, 9);
}

} // namespace
