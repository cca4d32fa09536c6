// Tunnel: checks in order, repetitions, fog, the untextured centre, a
// negative offset kept inside the rectangle, regions, depths.
#include <gtest/gtest.h>

#include <climits>

#include "distort_support.h"
#include "support/effect_checks.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// Checks Fx_TunnelBitmap from its argument checks to its pictures: repetitions, fog, background,
// offsets, regions and depths. Args holds a valid default call, With changes single fields of a
// fresh copy, and Tunnel turns the result into a callable that takes only the bitmap. A test
// therefore names just the values it is about and relies on the defaults for the rest, so changing
// a default can alter what several tests cover.
struct Args {
    POINT centre{4, 3};
    // A repeat of -1 draws copies without end, 0 draws none, and a positive count stops after that
    // many; -2 is refused.
    int32_t offset = 0, eye = 30, radius = 40, repeat = -1, rotation = 0;
    uint32_t depthScale = 100, nearFade = 0, farFade = 0;
    // Must not be 0 while nearFade and farFade differ, so tests that set only one of the fades
    // depend on this default.
    int32_t fadeDistance = 10;
    // The flags pair one background choice with one direction to wrap around. Tests that replace
    // them have to supply both parts.
    uint32_t fade = 0, back = 0xFFFFFF, flags = TUNNEL_BACK_COLOR | TUNNEL_ROWS_AROUND;
};

// The arguments are taken by value and captured by copy, so the callable stays valid after the
// temporary from With is gone.
auto Tunnel(Args a) {
    return [=](BitmapRecord *b) {
        return Fx_TunnelBitmap(b, a.centre, a.offset, a.eye, a.radius, a.repeat, a.rotation, a.depthScale, a.nearFade,
                               a.farFade, a.fadeDistance, a.fade, a.back, a.flags);
    };
}

template <class F>
Args With(F change) {
    return fxtest::Edited(Args{}, change);
}

TEST(Tunnel, ChecksInOrder) {
    distorttest::ExpectBitmapChecksInOrder(Tunnel(With([](Args &a) { a.flags = 0x13; })), fx::checks::kN814_S_G_T_A);
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    // Distance 0 is refused for fades 0 and 30, where the fog changes with distance, but accepted
    // for 30 and 30, where it does not. Bad ranges are reported even when the rectangle is empty;
    // with good arguments an empty rectangle is a success.
    distorttest::ExpectCodes({
        {"repeat count -2", Tunnel(With([](Args &a) { a.repeat = -2; })), RC_BAD_PARAMETER},
        {"near fade 101", Tunnel(With([](Args &a) { a.nearFade = 101; })), RC_BAD_PARAMETER},
        {"far fade 101", Tunnel(With([](Args &a) { a.farFade = 101; })), RC_BAD_PARAMETER},
        {"rotation -1", Tunnel(With([](Args &a) { a.rotation = -1; })), RC_BAD_PARAMETER},
        {"flags 0x13", Tunnel(With([](Args &a) { a.flags = 0x13; })), RC_BAD_PARAMETER},
        {"flags 0x30", Tunnel(With([](Args &a) { a.flags = 0x31; })), RC_BAD_PARAMETER},
        {"flags 0x10", Tunnel(With([](Args &a) { a.flags = 0x10; })), RC_BAD_PARAMETER},
        {"flags 0x112", Tunnel(With([](Args &a) { a.flags = 0x112; })), RC_BAD_PARAMETER},
        {"bits above 0xFFFF ignored", Tunnel(With([](Args &a) { a.flags = 0x70022; })), RC_SUCCESS},
        {"fade distance 0 with a changing fog", Tunnel(With([](Args &a) { a.farFade = 30, a.fadeDistance = 0; })),
         RC_BAD_PARAMETER},
        {"fade distance 0 with a constant fog", Tunnel(With([](Args &a) { a.nearFade = a.farFade = 30, a.fadeDistance = 0; })),
         RC_SUCCESS},
        {"the ranges before the empty rectangle", Tunnel(With([](Args &a) { a.rotation = -1; })), RC_BAD_PARAMETER, empty},
        {"empty rectangle", Tunnel({}), RC_SUCCESS, empty},
        {"centre and distances far out", Tunnel(With([](Args &a) {
             // Only the return code is checked for these extremes, not the picture.
             a.centre = {INT_MIN, INT_MAX}, a.eye = INT_MIN, a.radius = INT_MAX, a.offset = INT_MIN;
             a.depthScale = UINT32_MAX, a.rotation = INT_MAX;
         })),
         RC_SUCCESS},
        {"eye on the picture", Tunnel(With([](Args &a) { a.eye = 0, a.radius = 0; })), RC_SUCCESS},
    });
    // Nothing to wrap around: one row with the rows around, one column with the columns.
    for (auto [region, flags] : {std::pair{RECT{2, 3, 8, 4}, TUNNEL_ROWS_AROUND}, std::pair{RECT{5, 0, 6, 7}, TUNNEL_COLUMNS_AROUND}}) {
        TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
        fxtest::SetRegionRect(b.get(), region.left, region.top, region.right, region.bottom);
        const auto before = b.StoredBytes();
        // A background colour is requested, yet the call must succeed without painting even that.
        EXPECT_EQ(Tunnel(With([&](Args &a) { a.flags = flags | TUNNEL_BACK_COLOR; }))(b.get()), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before);
    }
}

TEST(Tunnel, NoRepetitionIsAllBackground) {
    for (uint32_t back : {TUNNEL_BACK_COLOR, TUNNEL_KEEP_BACK})
        for (uint32_t around : {TUNNEL_ROWS_AROUND, TUNNEL_COLUMNS_AROUND}) {
            TestBitmap b(13, 9, 24);
            b.FillNoise(1);
            const TestBitmap before = b.Clone();
            // The samples are stored blue, green, red, so 0x102030 is expected as 0x10, 0x20,
            // 0x30, which is 0x10 + 0x10 * s below. With the kept background the old samples must
            // remain instead.
            ASSERT_EQ(Tunnel(With([&](Args &a) { a.repeat = 0, a.back = 0x102030, a.flags = back | around; }))(b.get()),
                      RC_SUCCESS);
            for (int32_t y = 0; y < 9; ++y)
                for (int32_t x = 0; x < 13; ++x)
                    for (int32_t s = 0; s < 3; ++s)
                        EXPECT_EQ(b.Sample(x, y, s), back == TUNNEL_KEEP_BACK ? before.Sample(x, y, s) : 0x10u + 0x10u * s);
        }
}

TEST(Tunnel, FogAndTheUntexturedCentre) {
    // Full fog makes every textured pixel the fog colour; the centre sees
    // no wall and takes the background.
    TestBitmap b(13, 9, 24);
    b.FillNoise(2);
    // Equal fades make the fog the same at any distance, so the default fade distance plays no
    // part. The fog colour reads as 0x40 in sample 0 and 0x60 in sample 2, the background as 0x00
    // and 0xFF, so the two cannot be confused.
    ASSERT_EQ(Tunnel(With([](Args &a) {
                  a.centre = {6, 4}, a.nearFade = a.farFade = 100, a.fade = 0x405060, a.back = 0x0000FF;
              }))(b.get()),
              RC_SUCCESS);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 13; ++x) {
            const bool centre = x == 6 && y == 4;
            EXPECT_EQ(b.Sample(x, y, 0), centre ? 0x00u : 0x40u) << x << "," << y;
            EXPECT_EQ(b.Sample(x, y, 2), centre ? 0xFFu : 0x60u) << x << "," << y;
        }
    // A fog falling with the distance (far below near) is held at none
    // beyond it: with every ray longer than the fade distance, no fog.
    TestBitmap fogged(13, 9, 24), clear(13, 9, 24);
    // The same seed gives both bitmaps the same starting picture.
    fogged.FillNoise(3);
    clear.FillNoise(3);
    // A straight line from 100 at distance 0 to 0 at distance 1 would be at -100 by distance 2.
    // Holding it at 0 is what makes this picture equal the one without fog.
    ASSERT_EQ(Tunnel(With([](Args &a) { a.radius = 200, a.nearFade = 100, a.farFade = 0, a.fadeDistance = 1; }))(fogged.get()),
              RC_SUCCESS);
    ASSERT_EQ(Tunnel(With([](Args &a) { a.radius = 200; }))(clear.get()), RC_SUCCESS);
    EXPECT_EQ(fogged.StoredBytes(), clear.StoredBytes());
}

TEST(Tunnel, NegativeOffsetSamplesOnlyTheRectangle) {
    // Inside the region the picture is 100 or more; left of it, above and
    // below 0, right of it a copy of its last column (which the texture's
    // last column blends with). Whatever the offset, every textured pixel
    // stays at 100 or more.
    const int32_t w = 24, h = 18;
    const RECT r{6, 5, 17, 13};
    // The region is 11 by 8, so the negative offsets are just below 0, within one size of the
    // region, and many sizes away. 3 and 0 are there for comparison.
    for (int32_t offset : {-1, -7, -1000, 3, 0})
        for (uint32_t around : {TUNNEL_ROWS_AROUND, TUNNEL_COLUMNS_AROUND}) {
            TestBitmap b = distorttest::Ramp(w, h, {"", 8, PLAT_ORDER_GRAY}, [&](int32_t x, int32_t y, int32_t) {
                // Zero marks forbidden source pixels: a sample taken from there, or blended with
                // one, can drop below 100.
                if (y < r.top || y >= r.bottom || x < r.left) return 0u;
                // The modulo keeps values from 100 to 249, which fits 8 bits. Columns past the
                // right edge repeat the last one inside, so blending across that edge does not
                // disturb the lower bound.
                return 100u + static_cast<uint32_t>(((x < r.right ? x : r.right - 1) * 7 + y * 13) % 150);
            });
            fxtest::SetRegionRect(b.get(), r.left, r.top, r.right, r.bottom);
            ASSERT_EQ(Tunnel(With([&](Args &a) {
                          a.centre = {11, 9}, a.offset = offset, a.repeat = 3, a.eye = 10, a.radius = 12;
                          // With the background kept, pixels that get no texture hold their old
                          // value, also 100 or more, so the loop can check the whole region
                          // without telling the two kinds apart.
                          a.flags = TUNNEL_KEEP_BACK | around;
                      }))(b.get()),
                      RC_SUCCESS);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) EXPECT_GE(b.Sample(x, y), 100u) << offset << ": " << x << "," << y;
        }
}

TEST(Tunnel, RepetitionsCountFromTheFirst) {
    // repeatCount 1 draws the first copy only: pixels whose depth lies in
    // [0, along) take texture, the others the background.
    TestBitmap one(15, 11, 24), endless(15, 11, 24);
    one.FillNoise(4);
    endless.FillNoise(4);
    // Both runs differ only in the repeat count, so a pixel covered by the first copy must come
    // out the same in both.
    const auto args = [](int32_t repeat) {
        return With([=](Args &a) { a.centre = {7, 5}, a.repeat = repeat, a.eye = 3, a.radius = 6, a.back = 0x00FF00; });
    };
    ASSERT_EQ(Tunnel(args(1))(one.get()), RC_SUCCESS);
    ASSERT_EQ(Tunnel(args(-1))(endless.get()), RC_SUCCESS);
    int background = 0, same = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            // Matches the background 0x00FF00. A textured pixel that happened to be this green
            // would be counted as background, which does no harm, as that count has only a lower
            // bound.
            const bool green = one.Sample(x, y, 0) == 0 && one.Sample(x, y, 1) == 255 && one.Sample(x, y, 2) == 0;
            if (green) ++background;
            else {
                ++same;
                for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(one.Sample(x, y, s), endless.Sample(x, y, s)) << x << "," << y;
            }
        }
    // Both kinds of pixel must occur, or the comparison would prove nothing.
    EXPECT_GT(background, 5);
    EXPECT_GT(same, 5);
}

TEST(Tunnel, RegionFourthSampleDepthsAndView) {
    // Between them the two flag sets use both backgrounds and both directions.
    for (uint32_t flags : {TUNNEL_BACK_COLOR | TUNNEL_ROWS_AROUND, TUNNEL_KEEP_BACK | TUNNEL_COLUMNS_AROUND})
        distorttest::ExpectRegionAndFourthSampleKept(Tunnel(With([&](Args &a) {
                                                         // The kept background goes with endless copies and
                                                         // the background colour with four, so a limited and
                                                         // an unlimited count are both run.
                                                         a.centre = {12, 9}, a.flags = flags, a.repeat = flags & TUNNEL_KEEP_BACK ? -1 : 4;
                                                         a.nearFade = 10, a.farFade = 60, a.fade = 0x4000000 | 0x3300;
                                                     })),
                                                     24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        distorttest::ExpectDepthsAgree(Tunnel(With([](Args &a) {
                                           // Different near and far fades make the fog vary across
                                           // the picture, so its arithmetic is compared between
                                           // depths as well as the sampling.
                                           a.centre = {9, 6}, a.nearFade = 20, a.farFade = 80, a.fade = 0x808080;
                                           a.rotation = 5;
                                       })),
                                       19, 13, narrow, deep, order, 2); // the sample, then the fog, truncated
    distorttest::ExpectViewIgnored(Tunnel({}), TestBitmap::Card(15, 11, {"", 24, 1}), 8);
}

TEST(Tunnel, FreshMemoryIgnored) {
    // farFade 50 against the default nearFade 0 keeps a changing fog in play for both flag sets.
    for (uint32_t flags : {TUNNEL_BACK_COLOR | TUNNEL_ROWS_AROUND, TUNNEL_KEEP_BACK | TUNNEL_COLUMNS_AROUND})
        distorttest::ExpectFreshMemoryIgnored(Tunnel(With([&](Args &a) { a.centre = {6, 4}, a.flags = flags, a.farFade = 50; })),
                                              13, 9);
}

} // namespace
