// Perspective: checks in order, the identity corners, the wide picture as
// the tall one transposed, the surround kept or filled, a cancel in the
// first pass, the rectangle's outside kept, slivers, depths.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

using Corners = std::array<POINT, 4>;

// The corners are captured by value, so the returned call owns its array and can outlive the
// argument. They run top left, top right, bottom left, bottom right. Type comes before colour
// here, but the effect takes colour before type.
auto Persp(Corners c, int32_t type = PERSPECTIVE_FILL, uint32_t color = 0x00FF00, bool null = false) {
    return [=](BitmapRecord *b) { return Fx_PerspectiveBitmap(b, null ? nullptr : c.data(), color, type); };
}

TEST(Perspective, ChecksInOrder) {
    const Corners whole{{{0, 0}, {9, 0}, {0, 7}, {9, 7}}};
    // Null corners and type 0 are each refused on their own below, so with both present a bitmap
    // error can only come back if the bitmap is looked at first.
    distorttest::ExpectBitmapChecksInOrder(Persp(whole, 0, 0, true), fx::checks::kN814_S_G_T);
    const Subject region{24, 1, 168, 0, false, {2, 1, 8, 6}};
    // One row high, since the bottom edge 4 is exclusive. The matching case puts its corners
    // exactly on these bounds, so the refusal comes from the size and not from a corner outside.
    // The one-column region works the same way.
    const Subject oneRow{24, 1, 168, 0, false, {2, 3, 8, 4}};
    const Subject oneColumn{24, 1, 168, 0, false, {4, 1, 5, 6}};
    distorttest::ExpectCodes({
        {"null corners", Persp(whole, 1, 0, true), RC_BAD_PARAMETER},
        {"x0 = x1", Persp({{{3, 0}, {3, 0}, {0, 7}, {9, 7}}}), RC_BAD_PARAMETER},
        {"y0 = y2", Persp({{{0, 2}, {9, 0}, {0, 2}, {9, 7}}}), RC_BAD_PARAMETER},
        {"y1 = y3", Persp({{{0, 0}, {9, 5}, {0, 7}, {9, 5}}}), RC_BAD_PARAMETER},
        {"x2 = x3", Persp({{{0, 0}, {9, 0}, {4, 7}, {4, 7}}}), RC_BAD_PARAMETER},
        {"type 0", Persp(whole, 0), RC_BAD_PARAMETER},
        {"type 3", Persp(whole, 3), RC_BAD_PARAMETER},
        {"a corner one pixel right", Persp({{{0, 0}, {10, 0}, {0, 7}, {9, 7}}}), RC_BAD_PARAMETER},
        {"a corner one pixel above", Persp({{{0, -1}, {9, 0}, {0, 7}, {9, 7}}}), RC_BAD_PARAMETER},
        {"corners on the right and bottom edges", Persp(whole), RC_SUCCESS},
        {"a corner left of the region", Persp({{{1, 1}, {8, 1}, {2, 6}, {8, 6}}}), RC_BAD_PARAMETER, region},
        {"corners on the region's bounds", Persp({{{2, 1}, {8, 1}, {2, 6}, {8, 6}}}), RC_SUCCESS, region},
        {"one row", Persp({{{2, 3}, {8, 3}, {2, 4}, {8, 4}}}), RC_BAD_PARAMETER, oneRow},
        {"one column", Persp({{{4, 1}, {5, 1}, {4, 6}, {5, 6}}}), RC_BAD_PARAMETER, oneColumn},
        {"unallocated is not checked first", Persp(whole, 3), RC_BAD_PARAMETER, {24, 1, 168, 0, true, {}}},
    });
}

TestBitmap Noise(int32_t w, int32_t h, int32_t bits, uint32_t seed) {
    TestBitmap b(w, h, bits);
    b.FillNoise(seed);
    return b;
}

TEST(Perspective, IdentityCornersResampleOnlyTheColumns) {
    // On a tall picture the rows keep their span; each column is stretched
    // from H - 1 source rows onto H + 0.00005.
    const int32_t w = 7, h = 11;
    TestBitmap b = Noise(w, h, 16, 8);
    const TestBitmap before = b.Clone();
    ASSERT_EQ(Persp({{{0, 0}, {w, 0}, {0, h}, {w, h}}})(b.get()), RC_SUCCESS);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t k = 0; k < h; ++k) {
            // With h = 11 the last row, k = 10, gives u = 100 / 11.00005 = 9.0909, so f = 9, g =
            // 10 and t = 0.0909: about 91% of row 9 and 9% of row 10. Row 0 stays an exact copy.
            const double u = k * double(h - 1) / (h + 0.00005);
            const int32_t f = static_cast<int32_t>(u), g = std::min(f + 1, h - 1);
            const double t = u - f;
            // The sum is truncated once, at the end, and compared without tolerance, so rounding
            // to the nearest level in the effect would fail here.
            const auto expected = static_cast<uint32_t>((1 - t) * before.Sample(x, f) + t * before.Sample(x, g));
            EXPECT_EQ(b.Sample(x, k), expected) << x << "," << k;
        }
}

// Reads four samples of each pixel, so the source must have four. The fourth is copied too, which
// brings it into the comparison of stored bytes.
TestBitmap Transposed(const TestBitmap &a) {
    TestBitmap t(a.height(), a.width(), {"", 32, PLAT_ORDER_BGR});
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            for (int32_t s = 0; s < 4; ++s) t.SetSample(y, x, s, a.Sample(x, y, s));
    return t;
}

TEST(Perspective, WidePictureIsTheTallOneTransposed) {
    const Corners tall{{{3, 1}, {11, 4}, {1, 17}, {12, 15}}};
    // Exchanging x and y turns the top right corner into the bottom left one, hence the swap: (11,
    // 4) becomes (4, 11) and moves from second to third place.
    const Corners wide{{{1, 3}, {17, 1}, {4, 11}, {15, 12}}}; // x and y exchanged, P1 and P2 swapped
    for (int32_t type : {PERSPECTIVE_KEEP_INPUT, PERSPECTIVE_FILL}) {
        TestBitmap a(13, 19, {"", 32, PLAT_ORDER_BGR});
        a.FillNoise(2);
        // Must be taken before either call, because the effect writes its result into the bitmap
        // it reads.
        TestBitmap b = Transposed(a);
        ASSERT_EQ(Persp(tall, type)(a.get()), RC_SUCCESS);
        ASSERT_EQ(Persp(wide, type)(b.get()), RC_SUCCESS);
        // Exact equality: both frames must do the same arithmetic in the same order, since one
        // truncation more in either would show.
        EXPECT_EQ(Transposed(a).StoredBytes(), b.StoredBytes()) << type;
    }
}

TEST(Perspective, SurroundKeptOrFilled) {
    // A trapezoid narrower at the top: pixels well outside it keep the
    // input (type 1) or take the colour (type 2, the fourth sample kept).
    const int32_t w = 20, h = 24;
    const Corners c{{{7, 2}, {13, 2}, {1, 22}, {19, 22}}};
    for (int32_t type : {PERSPECTIVE_KEEP_INPUT, PERSPECTIVE_FILL}) {
        TestBitmap b(w, h, {"", 32, PLAT_ORDER_BGR});
        b.FillNoise(6);
        const TestBitmap before = b.Clone();
        ASSERT_EQ(Persp(c, type, 0x102030)(b.get()), RC_SUCCESS);
        int outside = 0, changedInside = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Left edge x = 7 - 6 (y - 2) / 20, right edge x = 13 + 6 (y - 2) / 20.
                const double l = 7 - 6.0 * (y - 2) / 20, r = 13 + 6.0 * (y - 2) / 20;
                // Pixels between the two sets are left unchecked, because blending blurs the
                // slanted edges. At y = 12 the edges are l = 4 and r = 16, so columns 0, 1 and 19
                // count as outside, columns 7 to 13 as inside, and the rest as neither.
                const bool out = y < 1 || y > 23 || x < l - 2 || x > r + 2;
                const bool in = y > 4 && y < 20 && x > l + 2 && x < r - 2;
                if (out) {
                    ++outside;
                    if (type == PERSPECTIVE_KEEP_INPUT) {
                        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(b.Sample(x, y, s), before.Sample(x, y, s)) << x << "," << y;
                    } else {
                        // Sample 0 takes the colour's highest byte of the three and sample 2 its
                        // lowest, although the bitmap is created with BGR order.
                        EXPECT_EQ(b.Sample(x, y, 0), 0x10u);
                        EXPECT_EQ(b.Sample(x, y, 1), 0x20u);
                        EXPECT_EQ(b.Sample(x, y, 2), 0x30u);
                        EXPECT_EQ(b.Sample(x, y, 3), before.Sample(x, y, 3));
                    }
                }
                // Counted instead of required pixel by pixel, since a resampled noise value can
                // happen to equal the old one.
                if (in) changedInside += b.Sample(x, y, 0) != before.Sample(x, y, 0);
            }
        // Keeps the test from passing emptily if the two conditions above were changed so that
        // they match hardly any pixel.
        EXPECT_GT(outside, 50);
        EXPECT_GT(changedInside, 20);
    }
}

TEST(Perspective, FillOnGreyAndDeepBitmaps) {
    const Corners c{{{4, 0}, {6, 0}, {0, 9}, {10, 9}}};
    struct Case {
        int32_t bits, order;
        uint32_t expected;
    };
    // 0x0000FF: grey (2 * 255 + 4) >> 3 = 64; 16 bits: 64 * 257.
    for (const Case &k : {Case{8, PLAT_ORDER_GRAY, 64}, Case{16, PLAT_ORDER_GRAY, 64 * 257}, Case{48, 1, 0}}) {
        TestBitmap b(11, 10, {"", k.bits, k.order});
        ASSERT_EQ(Persp(c, PERSPECTIVE_FILL, 0x0000FF)(b.get()), RC_SUCCESS);
        // The top edge runs from x = 4 to 6, so pixel (0, 0) lies outside the shape and shows the
        // plain fill. At 48 bits the blue of 0x0000FF leaves sample 0 at 0 and sets sample 2 to
        // 255 * 257 = 65535.
        EXPECT_EQ(b.Sample(0, 0, 0), k.expected) << k.bits;
        if (k.bits == 48) {
            EXPECT_EQ(b.Sample(0, 0, 2), 255u * 257);
        }
    }
}

TEST(Perspective, CancelInTheFirstPassEndsTheCall) {
    TestBitmap b = Noise(12, 16, 24, 1);
    fxtest::ProgressRecorder recorder(3, -9);
    // The recorder's code has to come back unchanged as the result, not turned into a general
    // error.
    EXPECT_EQ(Persp({{{2, 1}, {10, 3}, {1, 15}, {12, 14}}})(b.get()), -9);
    // The first pass reports up to 50 percent, so a higher value would mean that the second pass
    // had started after the cancel.
    for (int32_t p : recorder.percents()) EXPECT_LE(p, 50);
    EXPECT_EQ(b->viewOrientation, 1);
}

TEST(Perspective, OutsideTheRectangleIsKept) {
    // The region's bounds are the rectangle; every pixel of it is written,
    // those around it keep their values.
    for (int32_t bits : {8, 24, 48}) {
        TestBitmap b = Noise(17, 20, bits, 12);
        fxtest::SetRegionEllipse(b.get(), 3, 2, 14, 18);
        const TestBitmap before = b.Clone();
        // The corners touch all four bounds of the region: left 3, top 2, right 14 and bottom 18.
        // They are allowed there because corners are edge positions, while the last pixel column
        // inside is 13.
        ASSERT_EQ(Persp({{{5, 2}, {12, 4}, {3, 18}, {14, 16}}}, PERSPECTIVE_FILL, 0xFFFFFF)(b.get()), RC_SUCCESS);
        const auto changed = distorttest::Changed(b, before);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 17; ++x)
                if (x < 3 || x >= 14 || y < 2 || y >= 18) {
                    // The flags are stored row by row, one for each pixel, so the factor 17 must
                    // stay equal to the bitmap's width.
                    EXPECT_FALSE(changed[y * 17 + x]) << bits << ": " << x << "," << y;
                }
        // The rectangle's corner lies outside the ellipse and is filled all the same.
        EXPECT_TRUE(changed[2 * 17 + 3]);
    }
}

TEST(Perspective, SliversAndDepths) {
    // Spans that shrink to nothing at one end, both ways round and both frames.
    const Corners slivers[] = {
        {{{9, 0}, {10, 0}, {0, 13}, {19, 13}}},
        {{{0, 0}, {19, 0}, {9, 13}, {10, 13}}},
        {{{0, 0}, {19, 6}, {0, 13}, {19, 7}}},
        {{{0, 6}, {19, 0}, {0, 7}, {19, 13}}},
    };
    // Each shape has one side a single pixel long, in turn the top, bottom, right and left. Only
    // the result code is checked, as no pixel values are worked out for them.
    for (const Corners &c : slivers)
        for (int32_t bits : {8, 16, 32, 64})
            for (int32_t type : {PERSPECTIVE_KEEP_INPUT, PERSPECTIVE_FILL}) {
                TestBitmap b = Noise(19, 13, bits, 3);
                EXPECT_EQ(Persp(c, type, 0xFFFFFF)(b.get()), RC_SUCCESS);
                TestBitmap t = Noise(13, 19, bits, 3);
                // Exchanges x and y and swaps the second and third corners, so that each shape
                // also runs on a tall 13 by 19 picture.
                const Corners turned{{{c[0].y, c[0].x}, {c[2].y, c[2].x}, {c[1].y, c[1].x}, {c[3].y, c[3].x}}};
                EXPECT_EQ(Persp(turned, type, 0xFFFFFF)(t.get()), RC_SUCCESS);
            }
    // The averages truncate each weighted source (a level each at 8 bits),
    // in both passes.
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        distorttest::ExpectDepthsAgree(Persp({{{4, 1}, {15, 2}, {1, 12}, {18, 11}}}, PERSPECTIVE_FILL, 0x808080), 19, 13,
                                       narrow, deep, order, 4);
    distorttest::ExpectViewIgnored(Persp({{{2, 1}, {12, 2}, {1, 10}, {14, 9}}}), Noise(15, 11, 24, 4), 6);
}

TEST(Perspective, FreshMemoryIgnored) {
    for (int32_t type : {PERSPECTIVE_KEEP_INPUT, PERSPECTIVE_FILL}) {
        distorttest::ExpectFreshMemoryIgnored(Persp({{{3, 1}, {12, 0}, {0, 8}, {13, 9}}}, type), 13, 9);
        // The same shape as the line above, transposed, so that the wide and the tall frame both
        // meet fresh memory.
        distorttest::ExpectFreshMemoryIgnored(Persp({{{1, 3}, {8, 0}, {0, 12}, {9, 13}}}, type), 9, 13);
    }
}

} // namespace

TEST(Perspective, RowsOnWorkersMatchOneThread) {
    // Tall and wide enough that the bands in flight wrap round their rows
    // in both passes; the copy's rows matter when the input is kept and on
    // four samples, and a last band is short.
    struct Case {
        int32_t w, h, bits, type;
    };
    const Case cases[] = {{150, 231, 24, PERSPECTIVE_FILL}, {231, 150, 32, PERSPECTIVE_KEEP_INPUT},
                          {97, 203, 16, PERSPECTIVE_KEEP_INPUT}, {203, 97, 48, PERSPECTIVE_FILL}};
    for (const Case &k : cases) {
        const Corners c{{{k.w / 4, 3}, {k.w - 5, 0}, {2, k.h - 9}, {k.w, k.h}}};
        const auto run = [&](int32_t workers) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = Noise(k.w, k.h, k.bits, 21);
            EXPECT_EQ(Persp(c, k.type, 0x405060)(b.get()), RC_SUCCESS);
            return b.StoredBytes();
        };
        const std::vector<uint8_t> alone = run(1);
        for (int32_t workers : {2, 5}) EXPECT_EQ(run(workers), alone) << k.w << "x" << k.h << " " << workers;
    }
}
