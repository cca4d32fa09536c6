// Bricks: checks in order, the worked shade tables, every zone of a small
// wall worked out by hand, the flat relief's 225/255, phases that repeat,
// painted mortar on grey, 16-bit bytes, regions and the generator.
#include <gtest/gtest.h>

#include <vector>

#include "support/host.h"
#include "texture/bricks.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

// The tests tell 16-bit samples by 16 or 48 bits per pixel, so a new depth with wide samples needs
// those conditions extended too.
const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kGray16{"gray16", 16, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
const Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};

// The defaults make a valid small wall with no grain, so a test sets just the fields it studies.
// Bevel and gap are signed, which makes a negative value a case of its own; the other arguments
// are unsigned.
struct Call {
    uint32_t width = 4, height = 2, xOffset = 0, yOffset = 0;
    int32_t bevel = 1, gap = 1;
    uint32_t angle = 0, rowShift = 0;
    uint32_t mortarRoughness = 0, mortarSmoothing = 0, brickRoughness = 0, brickSmoothing = 0;
    uint32_t color = 0x808080, flags = BRICKS_PROFILE_FLAT;

    int Run(BitmapRecord *b) const {
        return Fx_BricksTextureBitmap(b, width, height, xOffset, yOffset, bevel, gap, angle, rowShift,
                                      mortarRoughness, mortarSmoothing, brickRoughness, brickSmoothing, color, flags);
    }
};

TEST(Bricks, ChecksInOrderChangeNothing) {
    // Starts from the valid defaults and applies one change, so a refusal comes from the fields
    // named in that row.
    const auto with = [](auto change) {
        Call c;
        change(c);
        return c;
    };
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags;
        Call call;
        int expected;
    };
    // Rows that break several rules at once pin the order: the first has a wrong struct size,
    // 32-bit grey and a width of 100, and must report the size. Option bits are judged on the low
    // byte, so 0x712 counts as 0x12. With period Y 1 the row phase has a cycle of period Y - 1 =
    // 0, and the call must still succeed. A bevel of INT32_MAX passes the parameter checks and
    // fails as an allocation.
    const Case cases[] = {
        {"size first", {"g32", 32, 2}, 100, 0, with([](Call &c) { c.width = 100; }), RC_WRONG_STRUCT_SIZE},
        {"grey 32", {"g32", 32, 2}, 168, 0, with([](Call &c) { c.width = 100; }), RC_GRAY32_NOT_SUPPORTED},
        {"width past the rectangle", kBgr24, 168, 0, with([](Call &c) { c.width = 13; c.angle = 400; }),
         RC_BAD_PARAMETER},
        {"width of the rectangle", kBgr24, 168, 0, with([](Call &c) { c.width = 12; }), RC_SUCCESS},
        {"height past the rectangle", kBgr24, 168, 0, with([](Call &c) { c.height = 11; }), RC_BAD_PARAMETER},
        {"angle 361", kBgr24, 168, 0, with([](Call &c) { c.angle = 361; }), RC_BAD_PARAMETER},
        {"brick roughness 301", kBgr24, 168, 0, with([](Call &c) { c.brickRoughness = 301; }), RC_BAD_PARAMETER},
        {"mortar roughness 301", kBgr24, 168, 0, with([](Call &c) { c.mortarRoughness = 301; }), RC_BAD_PARAMETER},
        {"brick smoothing 11", kBgr24, 168, 0, with([](Call &c) { c.brickSmoothing = 11; }), RC_BAD_PARAMETER},
        {"mortar smoothing 11", kBgr24, 168, 0, with([](Call &c) { c.mortarSmoothing = 11; }), RC_BAD_PARAMETER},
        {"options 0x20", kBgr24, 168, 0, with([](Call &c) { c.flags = 0x20; }), RC_BAD_PARAMETER},
        {"profile 3", kBgr24, 168, 0, with([](Call &c) { c.flags = 3; }), RC_BAD_PARAMETER},
        {"bits above 7 ignored", kBgr24, 168, 0, with([](Call &c) { c.flags = 0x712; }), RC_SUCCESS},
        {"negative bevel", kBgr24, 168, 0, with([](Call &c) { c.bevel = -1; }), RC_BAD_PARAMETER},
        {"negative gap", kBgr24, 168, 0, with([](Call &c) { c.gap = -1; }), RC_BAD_PARAMETER},
        {"period 0", kBgr24, 168, 0, with([](Call &c) { c.width = 0; c.bevel = 0; c.gap = 0; }), RC_BAD_PARAMETER},
        {"period Y 1", kBgr24, 168, 0, with([](Call &c) { c.height = 1; c.bevel = 0; c.gap = 0; c.yOffset = 7; }),
         RC_SUCCESS},
        {"storage kind not tested", kBgr24, 168, 0x200, Call{}, RC_SUCCESS},
        {"huge bevel", kBgr24, 168, 0, with([](Call &c) { c.bevel = INT32_MAX; }), RC_OUT_OF_MEMORY},
    };
    // Kept out of the table because the loop needs a record whose size and flags it can alter.
    EXPECT_EQ(Call{}.Run(nullptr), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        TestBitmap b(12, 10, c.depth);
        if (c.depth.colorOrder != 2 || c.depth.bitsPerPixel != 32) b.FillNoise(2);
        // Taken before the record is altered, so the later comparison concerns pixels alone.
        const auto before = b.StoredBytes();
        b->structSize = c.structSize;
        b->flags |= c.extraFlags;
        // Started once the bitmap exists, so the bitmap's own memory does not count as left over
        // by the call.
        fxtest::MemoryCheck memory;
        EXPECT_EQ(c.call.Run(b.get()), c.expected) << c.what;
        // The size and flags go back before the bitmap is read again or destroyed.
        b->structSize = 168;
        b->flags &= ~c.extraFlags;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        // Only refused calls must leave the pixels alone, and that includes the one that runs out
        // of memory.
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
}

// Each table has 2n entries, n for each of two opposite bevels, and BuildShades fills them through
// bare pointers, so both vectors need their full size beforehand.
std::pair<std::vector<int32_t>, std::vector<int32_t>> Shades(uint32_t angle, uint32_t profile, int64_t n) {
    std::vector<int32_t> column(static_cast<size_t>(2 * n)), row(static_cast<size_t>(2 * n));
    fx::bricks::BuildShades(angle, profile, n, column.data(), row.data());
    return {column, row};
}

TEST(Bricks, WorkedShadeTables) {
    using V = std::vector<int32_t>;
    // The three profiles read one line of 2n + 1 points. At 30 degrees the columns go from -42 to
    // 298 in steps of 42.5, with 128 in the middle, and the rows from 214 to 42. The ramp takes
    // points 0 to 7 for columns but 1 to 8 for rows.
    EXPECT_EQ(Shades(30, 1, 4), (std::pair{V{-42, 0, 43, 85, 128, 170, 213, 255}, V{192, 171, 149, 128, 106, 85, 63, 42}}));
    // Reversed, each half runs backwards: column points 4, 3, 2, 1, then 8, 7, 6, 5.
    EXPECT_EQ(Shades(30, 2, 4), (std::pair{V{128, 85, 43, 0, 298, 255, 213, 170}, V{149, 171, 192, 214, 63, 85, 106, 128}}));
    // Flat holds the end points, one for each half. The tables are not clamped: -42 and 298 lie
    // outside 0 to 255.
    EXPECT_EQ(Shades(30, 0, 4), (std::pair{V{-42, -42, -42, -42, 298, 298, 298, 298}, V{214, 214, 214, 214, 42, 42, 42, 42}}));
    EXPECT_EQ(Shades(0, 0, 1).first, (V{-384, 384}));
    EXPECT_EQ(Shades(360, 1, 3), Shades(0, 1, 3));
    // A single-pixel reversed ramp is the ramp.
    EXPECT_EQ(Shades(200, 2, 1), Shades(200, 1, 1));
    // Each quadrant: 120 degrees lights from the lower right.
    EXPECT_EQ(Shades(120, 1, 2), (std::pair{V{171, 128, 85, 42}, V{213, 128, 43, -42}}));
}

// A wall of 4 x 2 faces, bevel 1, joints 1 (cells 6 x 4, periods 7 x 5) on
// flat grey 100, light from the left with flat bevels, no grain: the relief
// is flat, so every pixel ends x 225 / 255. Left bevels double first, right
// ones go black, top and bottom ones stay (x 256 / 255), faces and unpainted
// joints are only lit.
TEST(Bricks, EveryZoneOfASmallWall) {
    for (const Depth &d : {kGray8, kBgr24, kBgr32, kGray16, kBgr48}) {
        // Two periods each way, 2 x 7 by 2 x 5, so the x % 7 lookups also check that the second
        // brick repeats the first.
        TestBitmap b(14, 10, d);
        ASSERT_EQ(PlatFillBitmap(b.get(), 0x646464), RC_SUCCESS);
        ASSERT_EQ(Call{}.Run(b.get()), RC_SUCCESS) << d.name;
        const bool wide = d.bitsPerPixel == 16 || d.bitsPerPixel == 48;
        // Division truncates: 100 becomes 88 and 200 becomes 176. The fill gives a wide sample two
        // equal bytes, each lit alone, hence the factor 257: 88 becomes 22616.
        const auto lit = [wide](uint32_t byte) { return (byte * 225 / 255) * (wide ? 257u : 1u); };
        const uint32_t face = lit(100), left = lit(200), right = 0;
        // Row 0 (top bevel): left, four top, right, joint; row 1 (faces).
        const std::vector<uint32_t> row0 = {left, face, face, face, face, right, face};
        const std::vector<uint32_t> row1 = {left, face, face, face, face, right, face};
        for (int32_t x = 0; x < 14; ++x) {
            EXPECT_EQ(b.Sample(x, 0), row0[static_cast<size_t>(x % 7)]) << d.name << " x " << x;
            EXPECT_EQ(b.Sample(x, 1), row1[static_cast<size_t>(x % 7)]) << d.name << " x " << x;
            // The five rows of a period are top bevel, two face rows, bottom bevel and joint, so
            // row 4 is joint at every x.
            EXPECT_EQ(b.Sample(x, 4), face) << d.name << " joint row, x " << x;
        }
        // Mitred corners: the last bevel row's outer pixels belong to the sides.
        EXPECT_EQ(b.Sample(0, 3), left);
        EXPECT_EQ(b.Sample(5, 3), right);
        // A bottom bevel pixel: 100 x 256 / 255 truncates back to 100, so it matches the face.
        EXPECT_EQ(b.Sample(3, 3), face);
        if (d.bitsPerPixel == 32) {
            EXPECT_EQ(b.Sample(0, 1, 3), 255 * 225 / 255u) << "the fourth sample is shaded and lit too";
        }
    }
}

TEST(Bricks, PhasesThatRepeatAndAnglesThatAgree) {
    // Each run starts from a fresh card and does not reseed the generator, so equal results also
    // require grain that does not depend on earlier runs.
    const auto run = [](Call c) {
        TestBitmap b = TestBitmap::Card(30, 24, kBgr24);
        EXPECT_EQ(c.Run(b.get()), RC_SUCCESS);
        return b.StoredBytes();
    };
    Call base;
    base.width = 5;
    base.height = 3;
    base.bevel = 2;
    base.gap = 2;
    base.angle = 50;
    base.rowShift = 4;
    base.brickRoughness = 120;
    base.brickSmoothing = 1;
    base.mortarRoughness = 200;
    base.flags = BRICKS_PROFILE_RAMP;
    const auto reference = run(base);
    Call c = base;
    c.xOffset = 11; // period X = 5 + 4 + 2
    EXPECT_EQ(run(c), reference);
    c = base;
    c.yOffset = 8; // period Y - 1 = 3 + 4 + 2 - 1
    EXPECT_EQ(run(c), reference);
    c = base;
    c.rowShift = 15; // 4 + period X
    EXPECT_EQ(run(c), reference);
    // The counter-check: 3 is no multiple of the period 11, so the picture must move. Without it,
    // a call that ignored its offsets would pass the equalities above.
    c = base;
    c.xOffset = 3;
    EXPECT_NE(run(c), reference);
    c = base;
    c.angle = 0;
    Call full = c;
    full.angle = 360;
    EXPECT_EQ(run(c), run(full));
}

TEST(Bricks, FlatReliefScalesEveryByteAndNoDraws) {
    // No bevel, no joint, no grain: the whole rectangle is face, the relief
    // flat, each byte x 225 / 255; 16-bit samples byte by byte.
    for (const Depth &d : {kGray8, kBgr24, kBgr48, kGray16}) {
        TestBitmap b(9, 6, d);
        b.FillNoise(4);
        const TestBitmap original = b.Clone();
        Call c;
        c.bevel = 0;
        c.gap = 0;
        // The face fills the 9 x 6 rectangle exactly, so no second brick begins inside it.
        c.width = 9;
        c.height = 6;
        c.mortarRoughness = 300; // never seen: there is no mortar
        // The first draw after seeding is noted and the seed set again. If the call took any
        // number, the next draw would be a later one.
        PlatSrand(42);
        const int expectedDraw = PlatRand();
        PlatSrand(42);
        ASSERT_EQ(c.Run(b.get()), RC_SUCCESS);
        EXPECT_EQ(PlatRand(), expectedDraw) << "no draws from the generator";
        const bool wide = d.bitsPerPixel == 16 || d.bitsPerPixel == 48;
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 9; ++x)
                for (int32_t s = 0; s < b.PixelStep(); ++s) {
                    const uint32_t v = original.Sample(x, y, s);
                    // For 0x1234 the bytes 18 and 52 become 15 and 45, giving 0x0F2D; scaling the
                    // whole sample would give 0x100F.
                    const uint32_t want =
                        wide ? ((v >> 8) * 225 / 255) << 8 | ((v & 0xFF) * 225 / 255) : v * 225 / 255;
                    ASSERT_EQ(b.Sample(x, y, s), want) << d.name;
                }
    }
}

TEST(Bricks, PaintedMortarOnGreyAndRegions) {
    // Mortar painted (0, 255, 0) on grey: (5 x 255 + 4) >> 3 = 159, then lit.
    TestBitmap g(14, 10, kGray8);
    // Noise underneath shows that paint replaces the pixels: the joint comes out at one value, 159
    // x 225 / 255 = 140, whatever lay there.
    g.FillNoise(1);
    Call c;
    c.color = 0x00FF00;
    c.flags = BRICKS_PROFILE_RAMP | BRICKS_PAINT_MORTAR;
    ASSERT_EQ(c.Run(g.get()), RC_SUCCESS);
    for (int32_t x = 0; x < 14; ++x) EXPECT_EQ(g.Sample(x, 4), 159u * 225 / 255) << x;
    // Column 6 is the upright joint, here beside a face row.
    EXPECT_EQ(g.Sample(6, 1), 159u * 225 / 255);

    // With a region: the rectangle's rows are written whole, nothing else.
    TestBitmap b = TestBitmap::Card(20, 16, kBgr24);
    const TestBitmap original = b.Clone();
    fxtest::SetRegionEllipse(b.get(), 3, 2, 17, 14);
    Call r;
    r.brickRoughness = 100;
    r.flags = BRICKS_PROFILE_REVERSED | BRICKS_PAINT_MORTAR;
    fxtest::ProgressRecorder progress;
    ASSERT_EQ(r.Run(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // The bounds are half-open: column 17 and row 14 are already outside.
            const bool inside = x >= 3 && x < 17 && y >= 2 && y < 14;
            if (!inside) {
                ASSERT_EQ(b.Sample(x, y, 0), original.Sample(x, y, 0)) << x << "," << y;
            }
        }
    // The rectangle's corners lie outside the ellipse and change all the same.
    int changedCorners = 0;
    for (const auto &[x, y] : {std::pair{3, 2}, {4, 2}, {16, 2}, {3, 13}, {16, 13}, {15, 13}})
        for (int32_t s = 0; s < 3; ++s) changedCorners += b.Sample(x, y, s) != original.Sample(x, y, s);
    // One changed sample is enough, since shading may happen to return a sample's old value.
    EXPECT_GT(changedCorners, 0);
    // This has to stop the test, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(progress.percents().empty());
    EXPECT_EQ(progress.percents().front(), 0);
    EXPECT_LE(progress.percents().back(), 100);
}

} // namespace
