// The drawing layer: device contexts, pens and brushes with their
// selection rules, filled polygons, Bezier strokes, single-pixel reads.
#include <gtest/gtest.h>

#include <set>

#include "platform/gdi.h"
#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kBgr24;

namespace {

// Paired with kBgr24 so that one expected picture is checked in both sample orders. Picture reads
// red as sample 2 either way.
const Depth kRgb24{"rgb24", 24, PLAT_ORDER_RGB};
// The low byte is red, so the pen is pure red and the brush pure green. Picture tells them apart
// by a red or green sample of 255, so new colours here need new tests there.
constexpr uint32_t kPenColour = 0x0000FF, kBrushColour = 0x00FF00;

// A context with a pen and a brush selected, all released on exit.
class Canvas {
  public:
    Canvas(BitmapRecord *bitmap, int32_t penWidth = 1) {
        dc_ = fx::PlatCreateBitmapDC(bitmap);
        pen_ = fx::PlatCreatePen(0, penWidth, kPenColour);
        brush_ = fx::PlatCreateSolidBrush(kBrushColour);
        // SelectObject returns the object it replaces. The context's own pen and brush are kept so
        // that the destructor can put them back.
        oldPen_ = fx::SelectObject(dc_, pen_);
        oldBrush_ = fx::SelectObject(dc_, brush_);
    }
    ~Canvas() {
        // The own objects go back first because PlatDeleteObject refuses an object that is still
        // selected, with PLAT_ERR_BAD_STATE. The context goes last because both SelectObject calls
        // need it.
        fx::SelectObject(dc_, oldPen_);
        fx::SelectObject(dc_, oldBrush_);
        EXPECT_EQ(PlatDeleteObject(pen_), RC_SUCCESS);
        EXPECT_EQ(PlatDeleteObject(brush_), RC_SUCCESS);
        fx::PlatDeleteBitmapDC(dc_);
    }
    fx::PlatDC dc() const { return dc_; }

  private:
    fx::PlatDC dc_;
    fx::PlatObject pen_, brush_, oldPen_, oldBrush_;
};

// What each pixel became: 'p' pen, 'b' brush, '.' untouched (black).
std::vector<std::string> Picture(const TestBitmap &b) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < b.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < b.width(); ++x) {
            const uint32_t red = b.Sample(x, y, 2), green = b.Sample(x, y, 1);
            // The pen is tested first. Full strength is required, so a blended shade such as red
            // 128 would show as '.' and fail a test that expects 'p'.
            row += red == 255 ? 'p' : green == 255 ? 'b' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Drawing, SquareIsFilledInsideAndOutlined) {
    for (const Depth &depth : {kBgr24, kRgb24}) {
        TestBitmap b(12, 10, depth);
        {
            Canvas c(b.get());
            // The first vertex is not repeated, so Polygon has to draw the closing edge from (2,
            // 7) up to (2, 2) itself.
            const POINT square[] = {{2, 2}, {8, 2}, {8, 7}, {2, 7}};
            EXPECT_NE(fx::Polygon(c.dc(), square, 4), 0);
        }
        // Both ends of an edge are drawn: x from 2 to 8 gives seven pen pixels. The outline covers
        // the rim of the fill, which leaves 5 x 4 pixels to the brush.
        const std::vector<std::string> want = {
            "............", "............", "..ppppppp...", "..pbbbbbp...", "..pbbbbbp...",
            "..pbbbbbp...", "..pbbbbbp...", "..ppppppp...", "............", "............",
        };
        EXPECT_EQ(Picture(b), want) << depth.name;
    }
}

TEST(Drawing, EvenOddLeavesTheTwiceCoveredPartOpenAndFarVerticesClip) {
    TestBitmap b(24, 24, kBgr24);
    {
        Canvas c(b.get());
        // The outer square, then the inner one the same way round: the
        // inner area is crossed twice and stays open.
        const POINT twice[] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}, {2, 2}, {8, 8}, {14, 8}, {14, 14}, {8, 14}, {8, 8}};
        // The path runs from (2, 2) to (8, 8) and, by the closing edge, back again. This link is
        // crossed twice wherever it is crossed, so it leaves the even-odd count of the fill
        // unchanged.
        EXPECT_NE(fx::Polygon(c.dc(), twice, 10), 0);
    }
    const auto p = Picture(b);
    EXPECT_EQ(p[4][12], 'b');
    // Going left from (11, 11) meets the edges x = 8 and x = 2, an even count, so the pixel is
    // open. From (16, 5) it meets the link twice and x = 2 once, which is odd, so that pixel is
    // filled.
    EXPECT_EQ(p[11][11], '.') << "the hole";
    EXPECT_EQ(p[5][16], 'b');
    EXPECT_EQ(p[22][22], '.');

    // A bow tie whose vertices lie two billion pixels away: its edges
    // cross at (5, 5), leaving two filled wedges, left and right.
    TestBitmap far(21, 21, kBgr24);
    {
        Canvas c(far.get());
        // One diagonal is y = x. Along the other, x + y runs from 0 at the last vertex to 20 at
        // the third, so it is about 10 halfway, where the two meet at (5, 5). An edge spans up to
        // 4000000010 pixels, beyond int32_t, so differences of coordinates need a wider type.
        const POINT tie[] = {{-2000000000, -2000000000}, {2000000010, 2000000010}, {2000000010, -1999999990},
                             {-2000000000, 2000000000}};
        EXPECT_NE(fx::Polygon(c.dc(), tie, 4), 0);
    }
    const auto q = Picture(far);
    EXPECT_EQ(q[5][1], 'b') << "left wedge";
    EXPECT_EQ(q[10][18], 'b') << "right wedge";
    EXPECT_EQ(q[1][5], '.') << "above the crossing";
    EXPECT_EQ(q[9][5], '.') << "below it";
    EXPECT_EQ(q[5][5], 'p') << "the crossing lies on both edges";
}

TEST(Drawing, StraightControlPolygonDrawsItsLine) {
    for (int32_t width : {1, 3}) {
        TestBitmap b(20, 12, kBgr24);
        {
            Canvas c(b.get(), width);
            // Evenly spaced control points on one line make the curve the plain segment from (2,
            // 5) to (14, 5), so the expected pixels are known exactly.
            const POINT line[] = {{2, 5}, {6, 5}, {10, 5}, {14, 5}};
            EXPECT_NE(fx::PolyBezier(c.dc(), line, 4), 0);
            const POINT five[] = {{2, 9}, {6, 9}, {10, 9}, {14, 9}, {16, 9}};
            // Valid counts are 4, 7, 10 and so on. The refused call must also draw nothing: row 9
            // lies outside the stroke at both widths, so the loop below expects it to be
            // untouched.
            EXPECT_EQ(fx::PolyBezier(c.dc(), five, 5), 0) << "5 is no 3k + 1";
        }
        const auto p = Picture(b);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // Width 3: pixel centres within 1.5 of the line, rows 4 .. 6.
                const int32_t r = width / 2;
                const bool body = y >= 5 - r && y <= 5 + r && x >= 2 && x <= 14;
                if (body) {
                    EXPECT_EQ(p[y][x], 'p') << "width " << width << " at " << x << "," << y;
                }
                // At width 3, columns 1 and 15 of rows 4 to 6 are in neither check, which leaves
                // the shape of the line's ends open. At width 1, r is 0 and the two checks
                // together fix all pixels.
                if (y < 5 - r || y > 5 + r || x < 2 - r || x > 14 + r) {
                    EXPECT_EQ(p[y][x], '.') << "width " << width << " at " << x << "," << y;
                }
            }
    }
}

TEST(Drawing, CurvesAreConnectedAndReachTheirEnds) {
    TestBitmap b(40, 40, kBgr24);
    {
        Canvas c(b.get());
        // Seven points are two cubic pieces that share (35, 36). The inner control points, two of
        // them outside the bitmap, pull on the curve without having to lie on it, so the pixel
        // checks use the first and last points.
        const POINT s[] = {{3, 3}, {40, 0}, {-5, 30}, {35, 36}, {20, 20}, {10, 39}, {30, 10}};
        EXPECT_NE(fx::PolyBezier(c.dc(), s, 7), 0);
    }
    const auto p = Picture(b);
    EXPECT_EQ(p[3][3], 'p');
    EXPECT_EQ(p[10][30], 'p');
    // Every drawn pixel but the ends touches another.
    int lonely = 0, drawn = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            if (p[y][x] != 'p') continue;
            ++drawn;
            int neighbours = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && y + dy >= 0 && y + dy < 40 && x + dx >= 0 && x + dx < 40)
                        neighbours += p[y + dy][x + dx] == 'p';
            // A pixel is lonely if none of its up to eight neighbours inside the bitmap is drawn.
            // The two ends are counted like the rest.
            lonely += neighbours == 0;
        }
    // Without a minimum length, an empty picture would pass the lonely check.
    EXPECT_GT(drawn, 60);
    EXPECT_EQ(lonely, 0);
}

TEST(Drawing, ObjectsSelectDeleteAndAccount) {
    TestBitmap b(8, 8, kBgr24);
    // Started after the bitmap exists, so the bitmap's own blocks stay out of the count, which
    // must come back to 0 while b is still alive.
    fxtest::MemoryCheck memory;
    fx::PlatDC dc = fx::PlatCreateBitmapDC(b.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(fx::PlatCreatePen(1, 1, 0), nullptr) << "solid pens only";
    // Widths 16 and -1 are refused, while the pen created next shows that width 0 is valid.
    EXPECT_EQ(fx::PlatCreatePen(0, 16, 0), nullptr);
    EXPECT_EQ(fx::PlatCreatePen(0, -1, 0), nullptr);
    fx::PlatObject pen = fx::PlatCreatePen(0, 0, 0x123456), brush = fx::PlatCreateSolidBrush(0x654321);
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(brush, nullptr);
    // Context, pen and brush take at least one block each. It is a lower bound, so the context may
    // use more for its own objects.
    EXPECT_GE(memory.OutstandingBlocks(), 3);
    fx::PlatObject ownPen = fx::SelectObject(dc, pen);
    fx::PlatObject ownBrush = fx::SelectObject(dc, brush);
    ASSERT_NE(ownPen, nullptr);
    ASSERT_NE(ownBrush, nullptr);
    // The brush is already current, so it is returned as the object it replaces. That the brush
    // can be deleted once the context is gone shows that the repeat left no second hold on it.
    EXPECT_EQ(fx::SelectObject(dc, brush), brush) << "selecting it again";
    EXPECT_EQ(PlatDeleteObject(pen), PLAT_ERR_BAD_STATE) << "still selected";
    EXPECT_EQ(PlatDeleteObject(ownPen), PLAT_ERR_BAD_STATE) << "the context's own pen lives with it";
    EXPECT_EQ(fx::SelectObject(dc, ownPen), pen);
    EXPECT_EQ(PlatDeleteObject(pen), RC_SUCCESS);
    fx::PlatDeleteBitmapDC(dc); // the brush is free again, the context's own objects gone
    EXPECT_EQ(PlatDeleteObject(brush), RC_SUCCESS);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);

    TestBitmap deep(8, 8, Depth{"bgr32", 32, PLAT_ORDER_BGR});
    EXPECT_EQ(fx::PlatCreateBitmapDC(deep.get()), nullptr) << "24-bit and 8-bit grey only";
    // n picks the allocation that fails. A null result for all three values means that creating a
    // context takes at least three allocations, and the ones made before the failure must be freed
    // again.
    for (int64_t n = 1; n <= 3; ++n) {
        fxtest::MemoryCheck none;
        fxtest::ArmedFault fault(fx::diag::Fault::Alloc, n);
        EXPECT_EQ(fx::PlatCreateBitmapDC(b.get()), nullptr) << n;
        EXPECT_EQ(none.OutstandingBlocks(), 0) << n;
    }
}

TEST(Drawing, GreyBitmapsGetTheLevel) {
    TestBitmap b(6, 6, kGray8);
    {
        fx::PlatDC dc = fx::PlatCreateBitmapDC(b.get());
        fx::PlatObject brush = fx::PlatCreateSolidBrush(0x00FF00), pen = fx::PlatCreatePen(0, 1, 0x0000FF);
        fx::PlatObject oldBrush = fx::SelectObject(dc, brush), oldPen = fx::SelectObject(dc, pen);
        const POINT square[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
        fx::Polygon(dc, square, 4);
        fx::SelectObject(dc, oldBrush);
        fx::SelectObject(dc, oldPen);
        PlatDeleteObject(brush);
        PlatDeleteObject(pen);
        fx::PlatDeleteBitmapDC(dc);
    }
    // A grey level is (2 x red + 5 x green + blue) / 8, rounded down: pure green gives 1275 / 8 =
    // 159 and pure red 510 / 8 = 63.
    EXPECT_EQ(b.Sample(2, 2), (5u * 255) / 8) << "green inside";
    EXPECT_EQ(b.Sample(0, 3), (2u * 255) / 8) << "the red outline";
}

TEST(Drawing, PixelColourOfEveryDepthRowFirstNearestOutside) {
    for (const Depth &depth : fxtest::kAllDepths) {
        TestBitmap b(5, 4, depth);
        b.FillNoise(9);
        fxtest::RowAccess rows(b.get());
        for (int32_t y : {0, 2, 3})
            for (int32_t x : {0, 3, 4}) {
                ASSERT_EQ(rows.Get(y), RC_SUCCESS);
                const int32_t step = b.PixelStep();
                const bool wide = b.SampleBits() == 16;
                // A 16-bit sample is cut to its high byte, so 0xABCD counts as 0xAB.
                const auto eight = [&](int32_t i) { return wide ? rows.At(x * step + i) >> 8 : rows.At(x * step + i); };
                // The colour has red in its low byte, while the row holds red as sample 2, hence
                // the reversed order. The factor repeats a grey level in all three bytes: 0x40
                // becomes 0x404040. A fourth sample is left out.
                const uint32_t want = step == 1 ? eight(0) * 0x010101u : eight(2) | eight(1) << 8 | eight(0) << 16;
                EXPECT_EQ(fx::PlatGetPixelColor(b.get(), y, x), want) << depth.name << " " << x << "," << y;
            }
        // Coordinates outside are clamped one by one to the 5 x 4 view: row -5 and column 99
        // become row 0 and column 4.
        EXPECT_EQ(fx::PlatGetPixelColor(b.get(), -5, 99), fx::PlatGetPixelColor(b.get(), 0, 4)) << depth.name;
        EXPECT_EQ(fx::PlatGetPixelColor(b.get(), 70, -1), fx::PlatGetPixelColor(b.get(), 3, 0)) << depth.name;
    }
    // Row first, in the current view.
    TestBitmap b(5, 4, kBgr24);
    b.SetSample(4, 1, 2, 200);
    EXPECT_EQ(fx::PlatGetPixelColor(b.get(), 1, 4) & 0xFF, 200u);
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 5, 0), RC_SUCCESS);
    // Orientation 5 swaps rows and columns, so the pixel set at column 4, row 1 is now read at row
    // 4, column 1.
    EXPECT_EQ(fx::PlatGetPixelColor(b.get(), 4, 1) & 0xFF, 200u);
}

} // namespace
