// Spherize: checks in order, the pixels that stay, the clipped centre, the
// window and whole-rectangle paths agreeing, degenerate rectangles, depths.
#include <gtest/gtest.h>

#include <cmath>

#include "distort/warpframe.h"
#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// Runs Fx_SpherizeBitmap on small bitmaps and checks return codes, which pixels may change and
// what the clipped centre receives. Sph packs the arguments into a callable that takes only the
// bitmap, so the shared helpers can run it on bitmaps of their own; it takes flags before fill,
// the reverse of the call it makes. One test bypasses that entry point and drives RunRadialWarp
// with its own formula to compare two window sizes. Pixel tests keep a clone from before the call
// as the reference.
auto Sph(int32_t amount, int32_t x, int32_t y, uint32_t flags = 0, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_SpherizeBitmap(b, amount, POINT{x, y}, fill, flags); };
}

TEST(Spherize, ChecksInOrder) {
    distorttest::ExpectBitmapChecksFirst(Sph(501, 50, 50, 0x20));
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    // Rows with several bad arguments fix the order: amount 501 is reported ahead of a bad centre
    // and bad flags, the empty rectangle ahead of both, and the centre ahead of the flags.
    distorttest::ExpectCodes({
        {"amount 501 before the centre and flags", Sph(501, 50, 50, 0x20), RC_VALUE_OUT_OF_RANGE},
        {"amount -501", Sph(-501, 4, 3), RC_VALUE_OUT_OF_RANGE},
        {"amount -500", Sph(-500, 4, 3), RC_SUCCESS},
        {"amount 0 is a no-op before the flags", Sph(0, 50, 50, 0x20), RC_SUCCESS},
        {"empty rectangle before the centre", Sph(100, 50, 50, 0x20), RC_EMPTY_REGION, empty},
        {"centre before the flags", Sph(100, -2, 3, 0x20), RC_VALUE_OUT_OF_RANGE},
        {"centre one pixel outside", Sph(100, 9, -1), RC_SUCCESS},
        {"flags 0x20", Sph(100, 4, 3, 0x20), RC_BAD_PARAMETER},
        {"edge mode 3", Sph(100, 4, 3, 0x03), RC_BAD_PARAMETER},
        {"repeat with clip inner", Sph(100, 4, 3, EDGE_REPEAT | SPHERIZE_CLIP_INNER), RC_SUCCESS},
        {"bits above 0xFF are not examined", Sph(100, 4, 3, 0x100), RC_SUCCESS},
    });
}

TEST(Spherize, CentreAndOutsideTheEllipseStay) {
    // 23 x 15, centre (8, 6): semi-axes 11 and 7 around the centre.
    for (int32_t amount : {300, -300}) {
        TestBitmap b(23, 15, 24);
        b.FillNoise(2);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(Fx_SpherizeBitmap(b.get(), amount, POINT{8, 6}, 0xFFFFFF, EDGE_FILL_COLOR), RC_SUCCESS);
        const auto changed = distorttest::Changed(b, before);
        // The index is y * width + x, so this is the centre (8, 6).
        EXPECT_FALSE(changed[6 * 23 + 8]);
        int moved = 0;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 23; ++x) {
                const double dx = x - 8, dy = y - 6, r2 = dx * dx + dy * dy;
                // Squared distance from the centre to the ellipse's edge, in the direction of this
                // pixel. At dx = 14, dy = 0 it is 121 while r2 is 196, so that pixel must stay.
                // The centre has no direction and would divide by zero, hence the 0.
                const double R2 = r2 == 0 ? 0 : (121.0 * dx * dx + 49.0 * dy * dy) / r2;
                // The margin leaves pixels exactly on the edge, such as dx = 11, dy = 0, unjudged,
                // so rounding in R2 cannot fail them.
                if (r2 > R2 + 1e-9) {
                    EXPECT_FALSE(changed[y * 23 + x]) << amount << " at " << x << "," << y;
                }
                moved += changed[y * 23 + x];
            }
        // Without this a call that changed nothing would pass the checks above.
        EXPECT_GT(moved, 100) << amount;
    }
    distorttest::ExpectRegionAndFourthSampleKept(Sph(-400, 12, 9, EDGE_FILL_COLOR, 0x00FF00), 24, 18, {3, 2, 22, 17});
}

TEST(Spherize, ClippedInnerPixels) {
    // s = 5: near the centre the remapped distance is negative.
    TestBitmap plain(15, 11, 24);
    plain.FillNoise(8);
    const auto centre = [](const TestBitmap &b) { return std::vector<uint32_t>{b.Sample(7, 5, 0), b.Sample(7, 5, 1), b.Sample(7, 5, 2)}; };
    {
        // Fill: the centre's row neighbours fill the centre too.
        TestBitmap b = plain.Clone();
        ASSERT_EQ(Fx_SpherizeBitmap(b.get(), 500, POINT{7, 5}, 0x123456, EDGE_FILL_COLOR | SPHERIZE_CLIP_INNER), RC_SUCCESS);
        const std::vector<uint32_t> fill{0x12, 0x34, 0x56}; // blue, green, red
        EXPECT_EQ(centre(b), fill);
        for (auto [x, y] : {std::pair{6, 5}, std::pair{8, 5}, std::pair{7, 4}, std::pair{7, 6}})
            EXPECT_EQ((std::vector<uint32_t>{b.Sample(x, y, 0), b.Sample(x, y, 1), b.Sample(x, y, 2)}), fill);
    }
    {
        // Repeat: clipped pixels sample the centre.
        TestBitmap b = plain.Clone();
        // The fill colour is 0 here but must not appear: the neighbours have to equal the old
        // centre pixel.
        ASSERT_EQ(Fx_SpherizeBitmap(b.get(), 500, POINT{7, 5}, 0, EDGE_REPEAT | SPHERIZE_CLIP_INNER), RC_SUCCESS);
        EXPECT_EQ(centre(b), centre(plain));
        for (auto [x, y] : {std::pair{6, 5}, std::pair{8, 5}, std::pair{7, 4}, std::pair{6, 6}})
            EXPECT_EQ((std::vector<uint32_t>{b.Sample(x, y, 0), b.Sample(x, y, 1), b.Sample(x, y, 2)}), centre(plain));
    }
    {
        // Without the flag they sample the point mirrored through the centre; a pinch never clips.
        TestBitmap b = plain.Clone(), pinched = plain.Clone();
        ASSERT_EQ(Fx_SpherizeBitmap(b.get(), 500, POINT{7, 5}, 0, EDGE_NO_CHANGE), RC_SUCCESS);
        ASSERT_EQ(Fx_SpherizeBitmap(pinched.get(), -500, POINT{7, 5}, 0, EDGE_NO_CHANGE | SPHERIZE_CLIP_INNER), RC_SUCCESS);
        TestBitmap pinchedPlain = plain.Clone();
        ASSERT_EQ(Fx_SpherizeBitmap(pinchedPlain.get(), -500, POINT{7, 5}, 0, EDGE_NO_CHANGE), RC_SUCCESS);
        // The pinch must give identical bytes with and without the clip flag.
        EXPECT_EQ(pinched.StoredBytes(), pinchedPlain.StoredBytes());
        // (8, 5) remaps to about -0.8: between the centre and its left neighbour.
        for (int32_t s = 0; s < 3; ++s) {
            // Column 7 - 0.8 = 6.2 lies between columns 6 and 7, and a blend of two values cannot
            // leave their range. The bounds come from the untouched picture.
            const uint32_t lo = std::min(plain.Sample(6, 5, s), plain.Sample(7, 5, s));
            const uint32_t hi = std::max(plain.Sample(6, 5, s), plain.Sample(7, 5, s));
            EXPECT_GE(b.Sample(8, 5, s), lo);
            EXPECT_LE(b.Sample(8, 5, s), hi);
        }
    }
    // A centre outside the rectangle: the neighbour at its end fills nothing beyond it.
    TestBitmap edge(9, 7, 24);
    // The region starts at column 2 and the centre is at column 1. Pixel (2, 3) is the centre's
    // right neighbour and gets filled, while (1, 3) lies outside the region and must keep its
    // value.
    fxtest::SetRegionRect(edge.get(), 2, 0, 9, 7);
    const TestBitmap before = edge.Clone();
    ASSERT_EQ(Fx_SpherizeBitmap(edge.get(), 500, POINT{1, 3}, 0xFFFFFF, EDGE_FILL_COLOR | SPHERIZE_CLIP_INNER), RC_SUCCESS);
    EXPECT_EQ(edge.Sample(1, 3, 0), before.Sample(1, 3, 0));
    EXPECT_EQ(edge.Sample(2, 3, 0), 255u);
}

// The pinch formula, for driving the warp frame directly.
struct Pinch {
    // Keeps both ends in place: r = 0 gives 0, and r = R gives R because the sine is 1 there.
    // Between them it reaches further out: r = R / 2 gives about 0.604 R.
    double operator()(double r, double R) const { return r + 0.5 * (R * std::sin(r * 1.57079632675 / R) - r); }
};

TEST(Spherize, WindowAndWholeRectangleGiveTheSamePicture) {
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_REPEAT, EDGE_NO_CHANGE}) {
        TestBitmap a = TestBitmap::Card(31, 40, {"", 24, 1});
        TestBitmap b = a.Clone();
        fx::RadialWarp w;
        w.rect = {2, 3, 29, 38};
        w.cx = 14;
        w.cy = 18;
        w.a = 13;
        w.b = 17;
        w.edge = edge;
        w.fill = {255, 0, 255};
        // The arguments are the length of the diagonal of the semi-axes, about 21.4, the strength
        // 0.5 that Pinch uses, and the rectangle's height, 38 - 3 = 35.
        const int32_t n = fx::WarpWindowRows(std::sqrt(13.0 * 13 + 17 * 17), 0.5, 35);
        // A window as high as the rectangle would make both runs below the same and the comparison
        // worthless.
        ASSERT_LT(n, 35);
        ASSERT_EQ(fx::RunRadialWarp(a.get(), w, n, Pinch{}), RC_SUCCESS);
        ASSERT_EQ(fx::RunRadialWarp(b.get(), w, 35, Pinch{}), RC_SUCCESS);
        const auto sa = a.Samples(), sb = b.Samples();
        int differ = 0;
        for (size_t i = 0; i < sa.size(); ++i) {
            // The two paths may differ by one step in a few samples, but not by more.
            EXPECT_LE(std::abs(int(sa[i]) - int(sb[i])), 1) << i;
            differ += sa[i] != sb[i];
        }
        EXPECT_LT(differ, 10) << "edge " << edge;
    }
}

TEST(Spherize, DegenerateRectanglesKeepTheirAxisPixels) {
    // One pixel wide: a = 0, R = 0 on the centre's own row; two high: b = 0.
    for (RECT region : {RECT{4, 0, 5, 7}, RECT{0, 2, 9, 4}, RECT{3, 3, 4, 4}}) {
        TestBitmap b(9, 7, 24);
        b.FillNoise(4);
        fxtest::SetRegionRect(b.get(), region.left, region.top, region.right, region.bottom);
        const TestBitmap before = b.Clone();
        // For the single-pixel region this centre is (3, 4), one row below the rectangle, which
        // the centre check still accepts.
        ASSERT_EQ(Fx_SpherizeBitmap(b.get(), 500, POINT{region.left, region.top + 1}, 0, EDGE_REPEAT), RC_SUCCESS);
        EXPECT_EQ(b.Sample(region.left, region.top + 1, 0), before.Sample(region.left, region.top + 1, 0));
    }
}

TEST(Spherize, SixteenBitAgreesWithEightBit) {
    for (auto [narrow, deep, order] : distorttest::kDepthPairs) {
        // The two calls cover both signs of the amount and two edge modes, at the same centre.
        distorttest::ExpectDepthsAgree(Sph(250, 9, 6, EDGE_REPEAT), 19, 13, narrow, deep, order);
        distorttest::ExpectDepthsAgree(Sph(-350, 9, 6, EDGE_FILL_COLOR, 0x808080), 19, 13, narrow, deep, order);
    }
}

} // namespace
