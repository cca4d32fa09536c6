// Regions: the shape setters, the combine modes, bounds and release.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/host.h"

using fxtest::TestBitmap;

namespace {

// The region as rows of '#' (inside) and '.' (outside).
std::vector<std::string> Picture(const BitmapRecord *b) {
    // The picture follows the current view's size. With no region attached each pixel reads as
    // inside, so it is all '#'; callers that care must ask PlatBitmapHasRegion as well.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < b->height; ++y) {
        std::string row;
        for (int32_t x = 0; x < b->width; ++x) row += fxtest::InRegion(b, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The bounds a picture implies: 0, 0, 0, 0 when nothing is inside.
RECT PictureBounds(const std::vector<std::string> &picture) {
    // Right and bottom are exclusive, hence the + 1 below. A picture with '#' in columns 0..2 of
    // rows 1..3 gives 0, 1, 3, 4.
    RECT r{INT32_MAX, INT32_MAX, 0, 0};
    for (int32_t y = 0; y < static_cast<int32_t>(picture.size()); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(picture[y].size()); ++x)
            if (picture[y][x] == '#') {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    // A left edge still at INT32_MAX means that no '#' was found.
    return r.left == INT32_MAX ? RECT{0, 0, 0, 0} : r;
}

// The attached region is the picture, and its bounds are the picture's.
void ExpectRegion(const BitmapRecord *b, const std::vector<std::string> &picture) {
    // An empty region still counts as attached. It selects nothing, whereas having no region
    // selects the whole bitmap, so the two must not be confused.
    EXPECT_EQ(PlatBitmapHasRegion(b), 1);
    EXPECT_EQ(Picture(b), picture);
    RECT bounds{};
    EXPECT_EQ(PlatGetRegionBounds(b, nullptr, &bounds), RC_SUCCESS);
    EXPECT_EQ(bounds, PictureBounds(picture));
}

TEST(RegionRect, ClippedToTheBitmap) {
    TestBitmap b(6, 4, 8);
    // On the 6 x 4 bitmap this is cut to 0, 1, 3, 4.
    const RECT r{-2, 1, 3, 9};
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &r, PLAT_REGION_SET), RC_SUCCESS);
    ExpectRegion(b.get(), {"......", "###...", "###...", "###..."});

    // Wholly outside, or inverted: an empty region with bounds 0, 0, 0, 0.
    for (const RECT &outside : {RECT{10, 10, 12, 12}, RECT{-5, -5, 0, 4}, RECT{4, 3, 2, 1}}) {
        // The rectangle ending at x = 0 selects nothing because its right edge is exclusive, and
        // the inverted one is not turned round into a valid one.
        ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &outside, PLAT_REGION_SET), RC_SUCCESS);
        ExpectRegion(b.get(), {"......", "......", "......", "......"});
    }
}

// Pixels whose centres lie in the ellipse inscribed in the rectangle, clipped
// to the bitmap when the rectangle sticks out.
TEST(RegionEllipse, PixelCentresInsideTheInscribedEllipse) {
    const RECT rects[] = {{0, 0, 10, 10}, {1, 2, 9, 6}, {-3, 4, 7, 14}};
    for (const RECT &r : rects) {
        SCOPED_TRACE(testing::PrintToString(r));
        TestBitmap b(10, 10, 8);
        ASSERT_EQ(PlatSetRegionEllipse(b.get(), nullptr, &r, PLAT_REGION_SET), RC_SUCCESS);
        // The centre and radii come from the unclipped rectangle, since clipping may only cut the
        // ellipse, not reshape it. For -3, 4, 7, 14 the centre is 2, 9 and both radii are 5.
        // Dividing by 2.0 keeps the half of an odd sum.
        const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
        const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
        std::vector<std::string> expected;
        for (int32_t y = 0; y < 10; ++y) {
            std::string row;
            for (int32_t x = 0; x < 10; ++x) {
                // In row 0 of the first rectangle dy is -0.9. Pixel 2 has dx = -0.5 and a sum of
                // 1.06, outside; pixel 3 has dx = -0.3 and a sum of 0.90, inside. The row is
                // therefore "...####...".
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                row += dx * dx + dy * dy <= 1.0 ? '#' : '.';
            }
            expected.push_back(row);
        }
        ExpectRegion(b.get(), expected);
    }
}

TEST(RegionPolygon, EvenOddFillOfPixelCentres) {
    struct PolygonCase {
        const char *what;
        std::vector<POINT> points;
        std::vector<std::string> expected;
    };
    // A pixel is inside when a ray from its centre crosses the outline an odd number of times. The
    // triangle's slanted edge is x = 9 - 1.5y, so row 1, with its centre at y = 1.5, fills up to x
    // = 6.75, which is seven pixels. The hole lies behind two edges, and the links between its two
    // squares run over the same line and cancel. The square traced twice also gives an even count,
    // where a nonzero winding rule would fill it.
    const PolygonCase cases[] = {
        {"triangle clipped right and below",
         {{-3, 0}, {9, 0}, {-3, 8}},
         {"########", "#######.", "#####...", "####....", "##......", "#......."}},
        {"square with a hole, one outline",
         {{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 0}, {2, 2}, {6, 2}, {6, 4}, {2, 4}, {2, 2}},
         {"########", "########", "##....##", "##....##", "########", "########"}},
        {"square traced twice is outside",
         {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}, {5, 1}, {5, 5}, {1, 5}},
         {"........", "........", "........", "........", "........", "........"}},
        {"two points make no area", {{1, 1}, {5, 5}}, {"........", "........", "........", "........", "........", "........"}},
    };
    for (const PolygonCase &c : cases) {
        SCOPED_TRACE(c.what);
        TestBitmap b(8, 6, 8);
        ASSERT_EQ(PlatSetRegionPolygon(b.get(), nullptr, c.points.data(), static_cast<int32_t>(c.points.size()),
                                       PLAT_REGION_SET),
                  RC_SUCCESS);
        ExpectRegion(b.get(), c.expected);
    }
}

TEST(RegionMask, NonzeroBytesInsideAndPaddingIgnored) {
    TestBitmap b(5, 3, 24);
    // 5 pixels a row, 8 bytes a row; the 3 padding bytes are not read.
    const uint8_t mask[] = {
        0, 7, 0, 0, 255, 1, 1, 1, //
        1, 0, 0, 0, 0,   1, 1, 1, //
        0, 0, 9, 9, 0,   1, 1, 1,
    };
    // The padding bytes are 1, so reading them as pixels would add '#' to the picture. The values
    // 7, 9 and 255 select just as 1 does.
    ASSERT_EQ(PlatSetRegionMask(b.get(), nullptr, mask, 8, PLAT_REGION_SET), RC_SUCCESS);
    ExpectRegion(b.get(), {".#..#", "#....", "..##."});

    // A line shorter than the bitmap is refused and the region kept.
    EXPECT_EQ(PlatSetRegionMask(b.get(), nullptr, mask, 4, PLAT_REGION_SET), PLAT_ERR_INVALID_ARGUMENT);
    // A line of 4 bytes cannot hold 5 pixels.
    ExpectRegion(b.get(), {".#..#", "#....", "..##."});
}

// A = left block, B = lower right block; each mode combines B with what is
// attached, and with nothing attached the whole bitmap counts as selected.
TEST(RegionCombine, ModesWithAndWithoutARegion) {
    // The blocks overlap in columns 2..3 of rows 1..2. Each block also has pixels of its own, so
    // the five modes give five different pictures when A is attached.
    const RECT a{0, 0, 4, 3}, bRect{2, 1, 6, 4};
    struct CombineCase {
        int32_t mode;
        bool withA;
        std::vector<std::string> expected;
    };
    // Without a region the starting selection is everything: AND leaves B, OR leaves all, and XOR
    // and DIFF both leave all but B. SET ignores what was there in either case.
    const CombineCase cases[] = {
        {PLAT_REGION_SET, true, {"......", "..####", "..####", "..####"}},
        {PLAT_REGION_AND, true, {"......", "..##..", "..##..", "......"}},
        {PLAT_REGION_OR, true, {"####..", "######", "######", "..####"}},
        {PLAT_REGION_XOR, true, {"####..", "##..##", "##..##", "..####"}},
        {PLAT_REGION_DIFF, true, {"####..", "##....", "##....", "......"}},
        {PLAT_REGION_SET, false, {"......", "..####", "..####", "..####"}},
        {PLAT_REGION_AND, false, {"......", "..####", "..####", "..####"}},
        {PLAT_REGION_OR, false, {"######", "######", "######", "######"}},
        {PLAT_REGION_XOR, false, {"######", "##....", "##....", "##...."}},
        {PLAT_REGION_DIFF, false, {"######", "##....", "##....", "##...."}},
    };
    for (const CombineCase &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.withA ? " with A" : " without a region"));
        TestBitmap b(6, 4, 8);
        if (c.withA) {
            ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &a, PLAT_REGION_SET), RC_SUCCESS);
        }
        ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &bRect, c.mode), RC_SUCCESS);
        ExpectRegion(b.get(), c.expected);
    }

    // Disjoint shapes intersect to an empty region.
    TestBitmap b(6, 4, 8);
    // This block starts at column 4, where A ends. The two touch but share no pixel, since right
    // edges are exclusive.
    const RECT right{4, 0, 6, 4};
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &a, PLAT_REGION_SET), RC_SUCCESS);
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &right, PLAT_REGION_AND), RC_SUCCESS);
    ExpectRegion(b.get(), {"......", "......", "......", "......"});
}

TEST(RegionBounds, WholeBitmapWithoutARegionAndAfterFree) {
    // The check is set up before the bitmap, so the last count, taken once the bitmap is gone,
    // must come back to 0.
    fxtest::MemoryCheck memory;
    {
        TestBitmap b(7, 4, 8);
        RECT r{};
        ASSERT_EQ(PlatGetRegionBounds(b.get(), nullptr, &r), RC_SUCCESS);
        EXPECT_EQ(r, (RECT{0, 0, 7, 4}));
        EXPECT_EQ(PlatBitmapHasRegion(b.get()), 0);
        EXPECT_EQ(PlatGetRegionBounds(b.get(), nullptr, nullptr), RC_NULL_ARGUMENT);

        // The bitmap's own blocks are already in this count, so what follows measures the region
        // alone: one block more while attached, and the old count again after the free.
        const int64_t blocks = memory.OutstandingBlocks();
        fxtest::SetRegionRect(b.get(), 1, 1, 3, 2);
        EXPECT_EQ(memory.OutstandingBlocks(), blocks + 1);
        ASSERT_EQ(PlatFreeRegion(b.get()), RC_SUCCESS);
        EXPECT_EQ(memory.OutstandingBlocks(), blocks);
        EXPECT_EQ(PlatBitmapHasRegion(b.get()), 0);
        EXPECT_EQ(Picture(b.get()), (std::vector<std::string>(4, "#######")));
        ASSERT_EQ(PlatGetRegionBounds(b.get(), nullptr, &r), RC_SUCCESS);
        EXPECT_EQ(r, (RECT{0, 0, 7, 4}));
        EXPECT_EQ(PlatFreeRegion(b.get()), RC_SUCCESS); // nothing attached: fine
    }
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// A refused call leaves the attached region as it was.
TEST(RegionErrors, RefusedCallsKeepTheRegion) {
    TestBitmap b(6, 4, 8);
    fxtest::SetRegionRect(b.get(), 1, 1, 3, 3);
    const std::vector<std::string> before = Picture(b.get());
    // This rectangle covers the whole bitmap, while the attached region is only 2 x 2. If one of
    // the calls below took effect, the picture would change.
    const RECT r{0, 0, 6, 4};
    const POINT points[] = {{0, 0}, {6, 0}, {0, 4}};
    const int dummy = 0;
    // The second argument has to be null; another pointer is refused even though the rectangle and
    // mode are valid.
    EXPECT_EQ(PlatSetRegionRect(b.get(), &dummy, &r, PLAT_REGION_SET), PLAT_ERR_INVALID_ARGUMENT);
    // Modes 0 and 6 are both refused, as neither is one of the combine modes.
    EXPECT_EQ(PlatSetRegionRect(b.get(), nullptr, &r, 0), RC_BAD_PARAMETER);
    EXPECT_EQ(PlatSetRegionRect(b.get(), nullptr, &r, 6), RC_BAD_PARAMETER);
    EXPECT_EQ(PlatSetRegionRect(b.get(), nullptr, nullptr, PLAT_REGION_SET), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatSetRegionEllipse(b.get(), nullptr, nullptr, PLAT_REGION_SET), RC_NULL_ARGUMENT);
    // The count of 3 is valid here, so the null points are the only reason to refuse. In the next
    // call the points are valid and the negative count is the reason.
    EXPECT_EQ(PlatSetRegionPolygon(b.get(), nullptr, nullptr, 3, PLAT_REGION_SET), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatSetRegionPolygon(b.get(), nullptr, points, -1, PLAT_REGION_SET), RC_BAD_PARAMETER);
    // A line of 6 bytes is just enough for the width of 6, which leaves the null mask as the only
    // reason.
    EXPECT_EQ(PlatSetRegionMask(b.get(), nullptr, nullptr, 6, PLAT_REGION_SET), RC_NULL_ARGUMENT);
    EXPECT_EQ(Picture(b.get()), before);

    BitmapRecord unallocated{};
    // The record is set up with a size but has no pixels. Setting a region on it is an error, and
    // the query below answers 0, not the 1 that an allocated bitmap without a region would
    // suggest.
    ASSERT_EQ(PlatInitBitmapRecord(&unallocated, 168, 6, 4, 8), RC_SUCCESS);
    EXPECT_EQ(PlatSetRegionRect(&unallocated, nullptr, &r, PLAT_REGION_SET), RC_BITMAP_NOT_ALLOCATED);
    EXPECT_EQ(PlatRegionContains(&unallocated, 0, 0), 0);
}

} // namespace
