// Draw star: check order, the flat star's facets and bounds, regions,
// depths, the inputs that would divide by zero or overflow, progress.
#include <gtest/gtest.h>


#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

// Colours are written 0x00BBGGRR, with red in the low byte, while a bitmap's samples begin with
// blue.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

// A four-pointed star, flat facets, full strength: by default of radius 41
// at (50, 50), else centred at (x, y) in a width x height box.
DrawStarParams FlatStar(int32_t x = 50, int32_t y = 50, int32_t width = 81, int32_t height = 81) {
    // The braces set all fields to zero, so rotation, tilt, ridge position, radial shade and facet
    // shade stay 0 unless a test sets them. That keeps each facet in one plain colour and arm 0 on
    // the horizontal axis.
    DrawStarParams p{};
    p.structSize = sizeof p;
    p.x = x;
    p.y = y;
    p.points = 4;
    p.width = width;
    p.height = height;
    // The inner radius runs from 0 to 100 as a share of the outer one: 40 with a radius of 41
    // gives an inner ellipse of about 16.4 pixels.
    p.innerRadius = 40;
    p.edgeShade = 100;
    p.colorA = kRed;
    p.colorB = kBlue;
    p.opacity = 100;
    p.flags = STAR_POINTED;
    return p;
}

// The fourth sample gets the level too, so one stored sample can stand for any untouched one in
// later comparisons.
void FillGrey(TestBitmap &b, uint32_t level) {
    const int32_t step = b.PixelStep();
    for (int32_t y = 0; y < b.height(); ++y) b.SetRow(y, std::vector<uint32_t>(static_cast<size_t>(b.width() * step), level));
}

// Each parameter case changes a single field of a star that is otherwise valid, so the code
// belongs to that field. Cases with a damaged bitmap fix the order: struct size before storage
// kind, grey 32 before storage kind, storage kind before the parameters.
TEST(DrawStar, ChecksInOrderAndChangeNothing) {
    // Both pointers are null and the bitmap's code comes back, so the bitmap is checked first;
    // null parameters alone give RC_BAD_PARAMETER, as the last check of this test shows.
    EXPECT_EQ(Fx_DrawStarBitmap(nullptr, nullptr), RC_NULL_ARGUMENT);
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags;
        // This is a plain function pointer, so the lambdas in the table must not capture anything.
        // They edit a fresh copy of the parameters for each case.
        void (*edit)(DrawStarParams &);
        int expected;
    };
    const Depth grey32{"grey32", 32, PLAT_ORDER_GRAY};
    const auto none = [](DrawStarParams &) {};
    // The bitmap is 30 x 20: centres run 0 .. 30 and 0 .. 20.
    const Case cases[] = {
        {"size before storage kind", kBgr24, 100, 0x200, none, RC_WRONG_STRUCT_SIZE},
        {"grey 32", grey32, 168, 0x200, none, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", kBgr24, 168, 0x200, [](DrawStarParams &p) { p.points = 0; }, RC_STORAGE_NOT_SUPPORTED},
        {"x -1", kBgr24, 168, 0, [](DrawStarParams &p) { p.x = -1; }, RC_BAD_PARAMETER},
        {"x on the right edge", kBgr24, 168, 0, [](DrawStarParams &p) { p.x = 30; }, RC_SUCCESS},
        {"x past the right edge", kBgr24, 168, 0, [](DrawStarParams &p) { p.x = 31; }, RC_BAD_PARAMETER},
        {"y -1", kBgr24, 168, 0, [](DrawStarParams &p) { p.y = -1; }, RC_BAD_PARAMETER},
        {"y on the bottom edge", kBgr24, 168, 0, [](DrawStarParams &p) { p.y = 20; }, RC_SUCCESS},
        {"y past the bottom edge", kBgr24, 168, 0, [](DrawStarParams &p) { p.y = 21; }, RC_BAD_PARAMETER},
        {"points 0", kBgr24, 168, 0, [](DrawStarParams &p) { p.points = 0; }, RC_BAD_PARAMETER},
        {"inner radius 101", kBgr24, 168, 0, [](DrawStarParams &p) { p.innerRadius = 101; }, RC_BAD_PARAMETER},
        {"inner radius 100", kBgr24, 168, 0, [](DrawStarParams &p) { p.innerRadius = 100; }, RC_SUCCESS},
        {"rotation 36001", kBgr24, 168, 0, [](DrawStarParams &p) { p.rotation = 36001; }, RC_BAD_PARAMETER},
        {"rotation -36000", kBgr24, 168, 0, [](DrawStarParams &p) { p.rotation = -36000; }, RC_SUCCESS},
        {"tilt -36001", kBgr24, 168, 0, [](DrawStarParams &p) { p.tilt = -36001; }, RC_BAD_PARAMETER},
        {"radial shade 101", kBgr24, 168, 0, [](DrawStarParams &p) { p.radialShade = 101; }, RC_BAD_PARAMETER},
        {"ridge -101", kBgr24, 168, 0, [](DrawStarParams &p) { p.ridgePosition = -101; }, RC_BAD_PARAMETER},
        {"facet shade -101", kBgr24, 168, 0, [](DrawStarParams &p) { p.facetShade = -101; }, RC_BAD_PARAMETER},
        {"edge shade 101", kBgr24, 168, 0, [](DrawStarParams &p) { p.edgeShade = 101; }, RC_BAD_PARAMETER},
        {"flags 0x10", kBgr24, 168, 0, [](DrawStarParams &p) { p.flags = STAR_FILL_CENTRE; }, RC_BAD_PARAMETER},
        {"flags 0x12", kBgr24, 168, 0, [](DrawStarParams &p) { p.flags = 0x12; }, RC_BAD_PARAMETER},
        {"flags 0x11", kBgr24, 168, 0, [](DrawStarParams &p) { p.flags = 0x11; }, RC_SUCCESS},
        {"flags 0", kBgr24, 168, 0, [](DrawStarParams &p) { p.flags = 0; }, RC_SUCCESS},
    };
    for (const Case &c : cases) {
        // The defaults of FlatStar put the centre at (50, 50), outside this bitmap, and would end
        // every case at the centre check.
        DrawStarParams p = FlatStar(15, 10, 24, 16);
        c.edit(p);
        const auto call = [&](BitmapRecord *b) { return Fx_DrawStarBitmap(b, &p); };
        EXPECT_EQ(fxtest::CallDamaged({30, 20, c.depth, 4, c.structSize, c.extraFlags}, call, c.what).code, c.expected)
            << c.what;
    }
    TestBitmap b(30, 20, kBgr24);
    EXPECT_EQ(Fx_DrawStarBitmap(b.get(), nullptr), RC_BAD_PARAMETER) << "null params";
}

TEST(DrawStar, FlatStarPaintsEachFacetInItsColourAndStaysInsideTheEllipse) {
    for (const Depth &depth : fxtest::kEffectDepths) {
        TestBitmap b(101, 101, depth);
        FillGrey(b, b.SampleBits() == 16 ? 0x4000 : 0x40);
        const auto before = b.Samples();
        const DrawStarParams p = FlatStar();
        // The recorder has to exist before the draw call to see its progress.
        fxtest::ProgressRecorder recorder;
        ASSERT_EQ(Fx_DrawStarBitmap(b.get(), &p), RC_SUCCESS) << depth.name;
        EXPECT_EQ(recorder.percents().back(), 100);

        // Colour A and B as the bitmap's samples.
        const int32_t step = b.PixelStep();
        // Both colours are converted at 16 bits whatever the bitmap's depth. For 8-bit samples the
        // comparison takes the high byte, so 0xFFFF becomes 0xFF.
        uint16_t a[3], bb[3];
        PlatColorToSamples(a, kRed, 16, step);
        PlatColorToSamples(bb, kBlue, 16, step);
        const auto expect = [&](int32_t x, int32_t y, const uint16_t *c, const char *what) {
            // A grey bitmap has one sample to compare. In colour only the first three count, since
            // the star leaves a fourth sample as it was.
            for (int32_t s = 0; s < (step == 1 ? 1 : 3); ++s) {
                const uint32_t want = b.SampleBits() == 16 ? c[s] : c[s] >> 8;
                EXPECT_EQ(b.Sample(x, y, s), want) << depth.name << " " << what << " at " << x << "," << y;
            }
        };
        // Arm 0 points right, along row 50; its V- half lies below the
        // axis on screen (colour A), its V+ half above (colour B). The other
        // arms are the same turned by quarter turns.
        for (int32_t along : {68, 72, 76}) {
            // The points lie 18, 22 and 26 pixels from the centre and 4 off the arm's axis. Half a
            // turn takes (68, 54) to (32, 46) and a quarter turn takes it to (54, 32), and the
            // colour moves along: colour A is the lower half of the right arm but the upper half
            // of the left one.
            expect(along, 54, a, "right arm, lower half");
            expect(along, 46, bb, "right arm, upper half");
            expect(100 - along, 46, a, "left arm, upper half");
            expect(100 - along, 54, bb, "left arm, lower half");
            expect(54, 100 - along, a, "top arm, right half");
            expect(46, 100 - along, bb, "top arm, left half");
        }
        // Outside the inner ellipse's hole and beyond the outer ellipse (2
        // pixels out) nothing changes; a fourth sample never does.
        const auto samples = b.Samples();
        for (int32_t y = 0; y < 101; ++y)
            for (int32_t x = 0; x < 101; ++x) {
                const double dx = x - 50, dy = y - 50;
                // The margins keep blended edge pixels out of the comparison: 43 is the radius of
                // 41 plus two pixels, and 14 lies more than two pixels within the inner ellipse of
                // about 16.4.
                const bool outside = dx * dx + dy * dy > 43.0 * 43.0, hole = dx * dx + dy * dy < 14.0 * 14.0;
                for (int32_t s = 0; s < step; ++s) {
                    const size_t i = static_cast<size_t>((y * 101 + x) * step + s);
                    if (outside || hole || s == 3) {
                        ASSERT_EQ(samples[i], before[i]) << depth.name << " " << x << "," << y;
                    }
                }
            }
        // Between the arms, inside the ellipse, the picture shows through.
        EXPECT_EQ(samples[static_cast<size_t>((25 * 101 + 75) * step)], before[0]) << depth.name;
    }
}

// An opacity of zero or less draws nothing, whatever the shades and flags say. Since each call has
// to leave the picture alone, one bitmap serves all three flag sets. INT32_MIN is in the list
// because it has no positive counterpart in 32 bits.
TEST(DrawStar, OpacityZeroAndNegativeScalesChangeNothing) {
    for (int32_t opacity : {0, -1, -100, INT32_MIN}) {
        TestBitmap b(60, 40, kBgr24);
        b.FillNoise(7);
        const auto before = b.StoredBytes();
        DrawStarParams p = FlatStar(30, 20, 50, 30);
        p.radialShade = -100; // a negative intensity would turn a negative scale positive
        p.edgeShade = -100;
        p.opacity = opacity;
        for (uint32_t flags : {0u, STAR_POINTED, STAR_POINTED | STAR_FILL_CENTRE}) {
            p.flags = flags;
            ASSERT_EQ(Fx_DrawStarBitmap(b.get(), &p), RC_SUCCESS);
            EXPECT_EQ(b.StoredBytes(), before) << "opacity " << opacity << " flags " << flags;
        }
    }
}

// The star takes only the bounding rectangle from a region. Pixels outside the rectangle keep
// their values, while the corners between the rectangle and the ellipse may be painted.
TEST(DrawStar, RegionClipsToItsBoundingRectangle) {
    for (const Depth &depth : fxtest::kEffectDepths) {
        TestBitmap whole(60, 50, depth), part(60, 50, depth);
        whole.FillNoise(2);
        part.FillNoise(2);
        const auto before = part.Samples();
        fxtest::SetRegionEllipse(part.get(), 10, 8, 50, 44); // bounds 10, 8 .. 50, 44
        RECT bounds;
        // The bounds are read back from the bitmap, and the comparison below treats them as
        // half-open: the right column and the bottom row are already outside, so 10 .. 50 covers
        // 40 columns.
        PlatGetRegionBounds(part.get(), nullptr, &bounds);
        // The centre (30, 26) is the middle of the rectangle, and 70 x 60 exceeds its 40 x 36 on
        // all four sides, so the star is cut at each edge.
        DrawStarParams p = FlatStar(30, 26, 70, 60); // wider and taller than the rectangle
        p.radialShade = 50;
        ASSERT_EQ(Fx_DrawStarBitmap(part.get(), &p), RC_SUCCESS);
        ASSERT_EQ(Fx_DrawStarBitmap(whole.get(), &p), RC_SUCCESS);
        const int32_t step = part.PixelStep();
        const auto after = part.Samples();
        // Collected over the whole picture instead of asserted for each pixel, because the arms
        // need not cover every corner pixel; one changed pixel proves the rule.
        bool outsideRegionChanged = false;
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 0; x < 60; ++x)
                for (int32_t s = 0; s < step; ++s) {
                    const size_t i = static_cast<size_t>((y * 60 + x) * step + s);
                    const bool inRect = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
                    if (!inRect) {
                        ASSERT_EQ(after[i], before[i]) << depth.name << " " << x << "," << y;
                    }
                    if (inRect && !fxtest::InRegion(part.get(), x, y)) outsideRegionChanged |= after[i] != before[i];
                }
        EXPECT_TRUE(outsideRegionChanged) << depth.name << ": the rectangle, not the region's shape, clips";
        EXPECT_NE(after, whole.Samples()) << depth.name << ": a smaller working area gives a clipped star";
    }
}

TEST(DrawStar, SixteenBitIsEightBitTimes257WithinTruncation) {
    for (const auto &[narrow, wide] : {std::pair{kBgr24, kBgr48},
                                       std::pair{Depth{"gray8", 8, PLAT_ORDER_GRAY}, Depth{"gray16", 16, PLAT_ORDER_GRAY}}})
        for (uint32_t flags : {0u, STAR_POINTED, STAR_POINTED | STAR_FILL_CENTRE}) {
            TestBitmap b8(64, 48, narrow), b16(64, 48, wide);
            b8.FillNoise(3);
            const auto s8in = b8.Samples();
            std::vector<uint32_t> wideIn(s8in.size());
            // 257 maps 8 bits to 16 exactly, 255 to 65535 and 64 to 16448, so any difference in
            // the results comes from the drawing and not from the input.
            for (size_t i = 0; i < s8in.size(); ++i) wideIn[i] = s8in[i] * 257;
            for (int32_t y = 0; y < 48; ++y) {
                // All rows take an equal share: 64 columns give 192 samples in colour and 64 in
                // grey, and row y owns the entries from y * n up to, but not including, (y + 1) *
                // n.
                const size_t n = wideIn.size() / 48;
                b16.SetRow(y, std::vector<uint32_t>(wideIn.begin() + static_cast<ptrdiff_t>(y * n),
                                                    wideIn.begin() + static_cast<ptrdiff_t>((y + 1) * n)));
            }
            // Unlike the plain star, this one uses both angles, the ridge and all the shades, so
            // that the weights are fractional and truncation has something to cut off.
            DrawStarParams p = FlatStar(30, 25, 58, 44);
            p.points = 6;
            p.radialShade = -40;
            p.facetShade = 60;
            p.edgeShade = 20;
            p.ridgePosition = 30;
            p.rotation = 1000;
            p.tilt = -2500;
            p.colorA = 0x20C0F0;
            p.colorB = 0x804010;
            p.flags = flags;
            ASSERT_EQ(Fx_DrawStarBitmap(b8.get(), &p), RC_SUCCESS);
            ASSERT_EQ(Fx_DrawStarBitmap(b16.get(), &p), RC_SUCCESS);
            const auto s8 = b8.Samples(), s16 = b16.Samples();
            bool changed = false;
            for (size_t i = 0; i < s8.size(); ++i) {
                // One 8-bit step is 257 at 16 bits. Truncating to 8 bits can lose nearly a whole
                // step and truncating to 16 bits up to one unit more, which gives the bound of
                // 258.
                ASSERT_NEAR(static_cast<double>(s16[i]), s8[i] * 257.0, 258.0) << narrow.name << " sample " << i;
                changed |= s8[i] != s8in[i];
            }
            EXPECT_TRUE(changed);
        }
}

// Odd sizes, shares and counts have to come back with the expected code, leave no memory block
// behind and, where the outcome is fixed, either change the picture or not.
TEST(DrawStar, DegenerateInputsReturnPromptlyAndSafely) {
    struct Case {
        const char *what;
        void (*edit)(DrawStarParams &);
        int changes; // 1 changes pixels, 0 leaves them, -1 either
        int expected;
    };
    // Negative sizes below -1 wrap: -3 read as an unsigned 32-bit number is 4294967293, and half
    // of that is the radius near 2^31. With 5000 points an arm spans 0.072 degrees, about 0.02
    // pixels at a radius of 18, so whether it hits any pixel is left open with -1.
    const Case cases[] = {
        {"width 0", [](DrawStarParams &p) { p.width = 0; }, 0, RC_SUCCESS},
        {"height -1", [](DrawStarParams &p) { p.height = -1; }, 0, RC_SUCCESS},
        {"width -3: radius near 2^31", [](DrawStarParams &p) { p.width = -3; p.flags = 0x11; }, 1, RC_SUCCESS},
        {"both sizes wrapped", [](DrawStarParams &p) { p.width = INT32_MIN; p.height = -2; p.flags = 0x11; }, 1, RC_SUCCESS},
        {"wrapped, valley", [](DrawStarParams &p) { p.width = -3; p.height = -5; p.flags = 0; }, -1, RC_SUCCESS},
        {"one point", [](DrawStarParams &p) { p.points = 1; p.ridgePosition = 60; }, -1, RC_SUCCESS},
        {"one point, valley", [](DrawStarParams &p) { p.points = 1; p.flags = 0; }, -1, RC_SUCCESS},
        {"inner radius 0, ridge 100", [](DrawStarParams &p) { p.innerRadius = 0; p.ridgePosition = 100; }, 1, RC_SUCCESS},
        {"inner radius 0, valley", [](DrawStarParams &p) { p.innerRadius = 0; p.flags = 0; p.ridgePosition = -100; }, 1, RC_SUCCESS},
        {"inner radius 100, filled", [](DrawStarParams &p) { p.innerRadius = 100; p.flags = 0x11; }, 1, RC_SUCCESS},
        {"opacity 2^31 - 1", [](DrawStarParams &p) { p.opacity = INT32_MAX; }, 1, RC_SUCCESS},
        {"opacity 1, shaded", [](DrawStarParams &p) { p.opacity = 1; p.radialShade = 100; p.facetShade = -100; }, 1, RC_SUCCESS},
        {"hair-thin arms", [](DrawStarParams &p) { p.points = 5000; p.innerRadius = 100; p.radialShade = 100; }, -1, RC_SUCCESS},
        {"hair-thin filled arms", [](DrawStarParams &p) { p.points = 5000; p.innerRadius = 99; p.flags = 0x11; }, -1, RC_SUCCESS},
        {"points by the billion", [](DrawStarParams &p) { p.points = UINT32_MAX; }, 0, RC_OUT_OF_MEMORY},
    };
    for (const Case &c : cases) {
        TestBitmap b(40, 30, kBgr24);
        b.FillNoise(6);
        const auto before = b.StoredBytes();
        DrawStarParams p = FlatStar(20, 15, 36, 26);
        p.radialShade = 30;
        // The edit comes after the defaults so that its values win: the case with opacity 1
        // replaces the radial shade of 30 by 100.
        c.edit(p);
        fxtest::MemoryCheck memory;
        // With UINT32_MAX points the call has to fail with RC_OUT_OF_MEMORY, and the checks below
        // then demand an unchanged picture and no outstanding blocks.
        EXPECT_EQ(Fx_DrawStarBitmap(b.get(), &p), c.expected) << c.what;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        if (c.changes >= 0) {
            EXPECT_EQ(b.StoredBytes() != before, c.changes == 1) << c.what;
        }
    }
}

TEST(DrawStar, EmptyRegionDrawsNothing) {
    TestBitmap b(20, 20, kBgr24);
    b.FillNoise(1);
    const RECT none{5, 5, 5, 5};
    ASSERT_EQ(PlatSetRegionRect(b.get(), nullptr, &none, PLAT_REGION_SET), RC_SUCCESS);
    RECT bounds;
    PlatGetRegionBounds(b.get(), nullptr, &bounds);
    const auto before = b.StoredBytes();
    DrawStarParams p = FlatStar();
    // The default centre (50, 50) lies outside a 20 x 20 bitmap and would give RC_BAD_PARAMETER.
    // Taking the corner of the reported bounds gets past the centre check, so the empty region
    // itself is what is tested.
    p.x = bounds.left;
    p.y = bounds.top;
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Fx_DrawStarBitmap(b.get(), &p), RC_SUCCESS);
    EXPECT_EQ(b.StoredBytes(), before);
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// A full run reports 0 first and 100 last. A stopped run returns the callback's code in place of
// RC_SUCCESS and gives back its memory.
TEST(DrawStar, ProgressInTenStepsARowAndACallbackStopsIt) {
    TestBitmap b(40, 30, kBgr32);
    b.FillNoise(8);
    DrawStarParams p = FlatStar(20, 15, 30, 24);
    {
        fxtest::ProgressRecorder recorder;
        ASSERT_EQ(Fx_DrawStarBitmap(b.get(), &p), RC_SUCCESS);
        ASSERT_GE(recorder.calls(), 2);
        EXPECT_EQ(recorder.percents().front(), 0);
        EXPECT_EQ(recorder.percents().back(), 100);
    }
    // Three different stopping points end the drawing at different stages, so more than one early
    // way out has to release its blocks.
    for (int64_t at : {2, 20, 60}) {
        TestBitmap c(40, 30, kBgr32);
        fxtest::ProgressRecorder stop(at, -55);
        fxtest::MemoryCheck memory;
        EXPECT_EQ(Fx_DrawStarBitmap(c.get(), &p), -55) << at;
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
    }
}

} // namespace

// With workers every pass goes in bands of rows, each row taking the
// splats of the row above from its own list: heights that are no multiple
// of a band, a region, pointed, filled and valley stars with ridges and
// outlines, the pixels and the progress of one thread.
TEST(DrawStar, WorkersDrawLikeOneThread) {
    struct Case {
        int32_t width, height;
        uint32_t flags;
        int32_t ridge;
        bool region;
    };
    // The flag sets cover the pointed, the filled and the valley star, with ridges on both sides
    // of zero. Regions begin at row 2, and the height of 9 leaves little to share among four
    // workers.
    const Case cases[] = {{70, 61, STAR_POINTED, 40, false},
                          {53, 37, STAR_POINTED | STAR_FILL_CENTRE, -60, true},
                          {64, 45, 0, -50, false},
                          {41, 9, 0, 30, true}};
    for (const Case &c : cases) {
        const auto run = [&](int32_t workers, std::vector<int32_t> *percents) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = TestBitmap::Card(c.width, c.height, kBgr24);
            if (c.region) fxtest::SetRegionEllipse(b.get(), 1, 2, c.width - 1, c.height);
            // Five rows taller than the bitmap and three columns narrower, so the star is cut at
            // the top and bottom but not at the sides of a bitmap without a region.
            DrawStarParams p = FlatStar(c.width / 2, c.height / 2, c.width - 3, c.height + 5);
            p.flags = c.flags;
            p.points = 7;
            p.innerRadius = 55;
            p.ridgePosition = c.ridge;
            p.radialShade = 40;
            p.facetShade = -30;
            p.edgeShade = 50;
            p.tilt = 1700;
            fxtest::ProgressRecorder recorder;
            // A failing ASSERT would return without a value, which this lambda cannot do, so the
            // check is an EXPECT and the run goes on.
            EXPECT_EQ(Fx_DrawStarBitmap(b.get(), &p), RC_SUCCESS);
            *percents = recorder.percents();
            return b.StoredBytes();
        };
        std::vector<int32_t> alone, shared;
        // The single worker gives the reference pixels and percents; the list shared is filled by
        // the run in the next check and read only after it.
        const std::vector<uint8_t> expected = run(1, &alone);
        EXPECT_EQ(run(4, &shared), expected) << c.width << "x" << c.height;
        EXPECT_EQ(shared, alone) << c.width << "x" << c.height;
        // Compares with the picture before drawing, as two runs that drew nothing would also agree
        // with each other.
        EXPECT_NE(expected, TestBitmap::Card(c.width, c.height, kBgr24).StoredBytes()) << c.width << "x" << c.height;
    }
}
