// Free radial bend: checks in order, the curve resampled, identity and
// constant shifts, the clipped centre, window and whole-rectangle rows,
// regions and depths.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "distort/resamplecurve.h"
#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

auto Bend(std::vector<int32_t> curve, uint32_t scale, int32_t x, int32_t y, uint32_t flags = EDGE_REPEAT,
          uint32_t fill = 0, int32_t length = INT32_MIN) {
    return [=](BitmapRecord *b) {
        return Fx_FreeRadBendBitmap(b, curve.empty() ? nullptr : curve.data(),
                                    length != INT32_MIN ? length : static_cast<int32_t>(curve.size()), scale, x, y, fill,
                                    flags);
    };
}

TEST(ResampleCurve, StretchesTheCurveOverTheTable) {
    struct Case {
        const char *what;
        std::vector<int32_t> curve;
        int32_t n;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"two values onto five", {0, 1000}, 5, {0, 0.25, 0.5, 0.75, 1}},
        {"three values onto five", {1000, -1000, 500}, 5, {1, 0, -1, -0.25, 0.5}},
        {"five values onto three", {0, 100, 200, 300, 400}, 3, {0, 0.2, 0.4}},
        {"one value is a constant", {-750}, 4, {-0.75, -0.75, -0.75, -0.75}},
        {"one entry takes the first value", {300, 900}, 1, {0.3}},
    };
    for (const Case &c : cases) {
        std::vector<double> table(static_cast<size_t>(c.n), 99);
        fx::ResampleCurve(table.data(), c.curve.data(), static_cast<int32_t>(c.curve.size()), c.n);
        for (int32_t i = 0; i < c.n; ++i) EXPECT_DOUBLE_EQ(table[i], c.expected[i]) << c.what << " " << i;
    }
}

TEST(FreeRadBend, ChecksInOrder) {
    distorttest::ExpectBitmapChecksInOrder(Bend({}, 1, 50, 50, 0x20), fx::checks::kN814_S_G_T_A);
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    distorttest::ExpectCodes({
        {"null curve", Bend({}, 1, 4, 3, 0x20, 0, 3), RC_BAD_PARAMETER},
        {"curve length 0", Bend({1, 2}, 1, 4, 3, 0x20, 0, 0), RC_BAD_PARAMETER},
        {"negative curve length", Bend({1, 2}, 1, 4, 3, 0, 0, -1), RC_BAD_PARAMETER},
        {"scale 0 is a no-op before the flags", Bend({1000}, 0, 50, 50, 0x23), RC_SUCCESS},
        {"empty rectangle", Bend({1000}, 1, 50, 50, 0x20), RC_EMPTY_REGION, empty},
        {"centre two pixels right", Bend({1000}, 1, 10, 3, 0x20), RC_VALUE_OUT_OF_RANGE},
        {"centre one pixel out is accepted", Bend({1000}, 1, -1, 7), RC_SUCCESS},
        {"flags 0x20", Bend({1000}, 1, 4, 3, 0x20), RC_BAD_PARAMETER},
        {"edge mode 3", Bend({1000}, 1, 4, 3, 3), RC_BAD_PARAMETER},
        {"flags 0x10", Bend({1000}, 1, 4, 3, 0x10), RC_SUCCESS},
        {"flags 0", Bend({1000}, 1, 4, 3, 0), RC_SUCCESS},
        {"bits above 0xFF ignored", Bend({1000}, 1, 4, 3, 0x102), RC_SUCCESS},
        {"scale 2^31: the whole rectangle", Bend({1000, -3000}, 0x80000000u, 4, 3, EDGE_REPEAT), RC_SUCCESS},
        {"largest scale", Bend({5000}, 0xFFFFFFFFu, 4, 3, EDGE_FILL_COLOR | 0x10), RC_SUCCESS},
    });
    TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
    const auto before = b.StoredBytes();
    EXPECT_EQ(Bend({0, 0, 0}, 7, 4, 3, EDGE_FILL_COLOR)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before) << "a curve of zeros is the identity";
}

// A 16-bit grey image linear in x and y: a sample tells the position.
TestBitmap Linear(int32_t w, int32_t h) {
    return distorttest::Ramp(w, h, {"", 16, PLAT_ORDER_GRAY},
                             [](int32_t x, int32_t y, int32_t) { return static_cast<uint32_t>(1000 + 900 * x + 700 * y); });
}

TEST(FreeRadBend, ConstantCurveSamplesFartherOut) {
    // 1000 at scale 5: every pixel shows the picture 5 pixels farther out;
    // one value and a flat curve of several agree.
    const int32_t w = 31, h = 25, cx = 15, cy = 12;
    for (const std::vector<int32_t> &curve : {std::vector<int32_t>{1000}, std::vector<int32_t>{1000, 1000, 1000}}) {
        TestBitmap b = Linear(w, h);
        ASSERT_EQ(Bend(curve, 5, cx, cy, EDGE_NO_CHANGE)(b.get()), RC_SUCCESS);
        int checked = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
                if (r == 0) continue;
                const double sx = cx + (r + 5) * dx / r, sy = cy + (r + 5) * dy / r;
                if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
                    EXPECT_EQ(b.Sample(x, y), 1000u + 900 * x + 700 * y) << "kept " << x << "," << y;
                    continue;
                }
                // Within the last pixel the sampler holds the edge column or row.
                EXPECT_NEAR(double(b.Sample(x, y)), 1000 + 900 * std::min(sx, w - 1.0) + 700 * std::min(sy, h - 1.0), 1.5)
                    << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 200);
    }
}

TEST(FreeRadBend, ClippedCentreFillsTheDisc) {
    // -1000 at scale 4 with the clip: u = r - 4 <= 0 within radius 4, filled;
    // the centre pixel too, through its row neighbours.
    TestBitmap b(21, 17, 24);
    b.FillNoise(3);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Bend({-1000}, 4, 10, 8, EDGE_FILL_COLOR | FREERADBEND_CLIP_CENTRE, 0x00FF00)(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 17; ++y)
        for (int32_t x = 0; x < 21; ++x) {
            const double r = std::hypot(x - 10.0, y - 8.0);
            const bool green = b.Sample(x, y, 0) == 0 && b.Sample(x, y, 1) == 255 && b.Sample(x, y, 2) == 0;
            if (r <= 4) {
                EXPECT_TRUE(green) << x << "," << y;
            }
        }
    // Without the clip the inner pixels sample across the centre instead.
    TestBitmap c = before.Clone();
    ASSERT_EQ(Bend({-1000}, 4, 10, 8, EDGE_FILL_COLOR, 0x00FF00)(c.get()), RC_SUCCESS);
    // (12, 8): u = -2, so the source is (8, 8).
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(c.Sample(12, 8, s), before.Sample(8, 8, s));
    // Repeat with the clip samples the centre itself.
    TestBitmap d = before.Clone();
    ASSERT_EQ(Bend({-1000}, 4, 10, 8, EDGE_REPEAT | FREERADBEND_CLIP_CENTRE)(d.get()), RC_SUCCESS);
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(d.Sample(12, 9, s), before.Sample(10, 8, s));
}

TEST(FreeRadBend, WindowAndWholeRectangleAgree) {
    // The same displacement (2 pixels at the rim), once from a 9-row window
    // (500 at scale 4) and once from all rows (100 at scale 20).
    TestBitmap a(27, 23, 24), b(27, 23, 24);
    a.FillNoise(5);
    b.FillNoise(5);
    ASSERT_EQ(Bend({0, 500, -500}, 4, 11, 9, EDGE_REPEAT)(a.get()), RC_SUCCESS);
    ASSERT_EQ(Bend({0, 100, -100}, 20, 11, 9, EDGE_REPEAT)(b.get()), RC_SUCCESS);
    const auto sa = a.Samples(), sb = b.Samples();
    for (size_t i = 0; i < sa.size(); ++i) EXPECT_LE(std::abs(int(sa[i]) - int(sb[i])), 1) << i;
}

TEST(FreeRadBend, RegionFourthSampleDepthsAndView) {
    for (uint32_t flags : {EDGE_FILL_COLOR, EDGE_NO_CHANGE | FREERADBEND_CLIP_CENTRE})
        distorttest::ExpectRegionAndFourthSampleKept(Bend({-800, 900, 400}, 3, 12, 9, flags, 0xFF00FF), 24, 18,
                                                     {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t scale : {2u, 30u})
            distorttest::ExpectDepthsAgree(Bend({1000, -500}, scale, 9, 6, EDGE_FILL_COLOR, 0x808080), 19, 13, narrow,
                                           deep, order);
    // The centre is in orientation-1 coordinates whatever the view.
    distorttest::ExpectViewIgnored(Bend({700}, 3, 3, 2), TestBitmap::Card(15, 11, {"", 24, 1}), 6);
}

TEST(FreeRadBend, FreshMemoryIgnored) {
    for (uint32_t scale : {2u, 40u}) // a window, then the whole rectangle
        distorttest::ExpectFreshMemoryIgnored(Bend({1000, -600, 300}, scale, 6, 4, EDGE_FILL_COLOR, 0xFF), 13, 9);
}

} // namespace
