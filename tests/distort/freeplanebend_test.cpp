// Free plane bend: checks in order, the ramp's shifts and edge modes, the
// column pass as the row pass transposed, progress of two passes, one
// column, regions and depths.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// INT32_MIN stands for the curve's own size; another length is passed on as it is, which lets the
// cases below send 0, -3, or 2 with no curve. An empty curve becomes a null pointer. With a real
// curve, keep the length within its size.
auto Bend(std::vector<int32_t> curve, uint32_t scale, uint32_t flags, uint32_t fill = 0,
          int32_t length = INT32_MIN) {
    // The closure owns a copy of the curve, so the pointer from data() stays valid for the whole
    // call.
    return [=](BitmapRecord *b) {
        return Fx_FreePlaneBendBitmap(b, curve.empty() ? nullptr : curve.data(),
                                      length != INT32_MIN ? length : static_cast<int32_t>(curve.size()), scale,
                                      fill, flags);
    };
}

TEST(FreePlaneBend, ChecksInOrder) {
    // The call has a null curve, length 0 and no direction bits, so the bitmap checks must answer
    // before the argument checks do.
    distorttest::ExpectBitmapChecksInOrder(Bend({}, 1, 0), fx::checks::kN814_S_G_T_A);
    // An empty rectangle counts as success for this effect, whereas the bending and cylinder tests
    // expect RC_EMPTY_REGION for the same subject.
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    distorttest::ExpectCodes({
        {"no direction", Bend({1000}, 1, EDGE_REPEAT), RC_BAD_PARAMETER},
        {"edge mode bits 8..15", Bend({1000}, 1, 0x110), RC_BAD_PARAMETER},
        {"edge mode 3", Bend({1000}, 1, 0x13), RC_BAD_PARAMETER},
        {"null curve", Bend({}, 1, 0x10, 0, 2), RC_BAD_PARAMETER},
        {"curve length 0", Bend({5}, 1, 0x10, 0, 0), RC_BAD_PARAMETER},
        {"negative curve length", Bend({5}, 1, 0x10, 0, -3), RC_BAD_PARAMETER},
        {"other directions run both passes", Bend({1000}, 2, 0x40), RC_SUCCESS},
        {"bits above 0xFFFF", Bend({1000}, 2, 0x10010), RC_SUCCESS},
        {"empty rectangle: nothing to do", Bend({1000}, 2, 0x30), RC_SUCCESS, empty},
        {"largest scale", Bend({-5000, 5000}, 0xFFFFFFFFu, 0x31), RC_SUCCESS},
    });
    // Rows alone, columns alone and both. The second call reuses the bitmap of the first, which
    // works because the first must have left it unchanged.
    for (uint32_t flags : {0x10u, 0x20u, 0x30u}) {
        TestBitmap b = TestBitmap::Card(9, 7, {"", 24, 1});
        const auto before = b.StoredBytes();
        ASSERT_EQ(Bend({0, 0}, 9, flags)(b.get()), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before) << "a curve of zeros rewrites the rows unchanged";
        ASSERT_EQ(Bend({300, -1000}, 0, flags)(b.get()), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before) << "so does scale 0";
    }
}

TEST(FreePlaneBend, RampShiftsEachColumnByItsShare) {
    // 0 .. 1000 at scale 20 over 101 columns: column j samples j / 5 further
    // right; from j = 85 the source passes the right edge.
    const auto value = [](int32_t x, int32_t y, int32_t) { return static_cast<uint32_t>(200 * x + y); };
    // The largest sample is 200 * 100 + 2 = 20002, so the ramp fits 16 bits without wrapping and
    // each sample tells its column.
    for (uint32_t edge : {EDGE_FILL_COLOR, EDGE_REPEAT, EDGE_NO_CHANGE}) {
        TestBitmap b = distorttest::Ramp(101, 3, {"", 16, PLAT_ORDER_GRAY}, value);
        ASSERT_EQ(Bend({0, 1000}, 20, FREEPLANEBEND_HORZ | edge, 0x4000000u | 0x1234)(b.get()), RC_SUCCESS);
        for (int32_t j = 0; j < 101; ++j) {
            const double x = j + j / 5.0;
            uint32_t expected;
            // Column 84 samples at 84 + 16.8 = 100.8, still inside the 101 columns but past the
            // last pixel, so the position is held at 100 and row 1 gives 20001. Column 85 samples
            // at 102 and falls to the edge modes.
            if (x < 101) expected = static_cast<uint32_t>(200 * std::min(x, 100.0) + 1);
            else if (edge == EDGE_FILL_COLOR) expected = 0x1234;
            else if (edge == EDGE_REPEAT) expected = 200 * 100 + 1;
            else expected = value(j, 1, 0);
            // One level covers rounding; neighbouring columns are 200 apart, so a shift wrong by a
            // hundredth of a pixel would already show.
            EXPECT_NEAR(double(b.Sample(j, 1)), double(expected), 1.0) << edge << " column " << j;
        }
    }
}

TEST(FreePlaneBend, ColumnPassIsTheRowPassTransposed) {
    // Noise has no symmetry, so a pixel read from the wrong row or column will hardly match by
    // chance. b is built as the transpose of a, and the same curve then bends a's columns and b's
    // rows.
    TestBitmap a(17, 12, 24);
    a.FillNoise(4);
    TestBitmap b(12, 17, 24);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 17; ++x)
            for (int32_t s = 0; s < 3; ++s) b.SetSample(y, x, s, a.Sample(x, y, s));
    ASSERT_EQ(Bend({-400, 900, 200}, 5, FREEPLANEBEND_VERT | EDGE_FILL_COLOR, 0x00FFFF)(a.get()), RC_SUCCESS);
    ASSERT_EQ(Bend({-400, 900, 200}, 5, FREEPLANEBEND_HORZ | EDGE_FILL_COLOR, 0x00FFFF)(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 17; ++x)
            for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(a.Sample(x, y, s), b.Sample(y, x, s)) << x << "," << y;
}

TEST(FreePlaneBend, TwoPassesReportHalvesAndACancelEndsTheFirst) {
    {
        // The braces end this recorder's life before the next one is made, so no two recorders are
        // alive together.
        TestBitmap b = TestBitmap::Card(12, 9, {"", 24, 1});
        fxtest::ProgressRecorder recorder;
        ASSERT_EQ(Bend({500}, 3, FREEPLANEBEND_BOTH)(b.get()), RC_SUCCESS);
        const auto &p = recorder.percents();
        // This has to be an ASSERT, because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.front(), 0);
        EXPECT_EQ(p.back(), 100);
        for (size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1], p[i]);
        // The first pass ends at 50 and the second begins at 51; finding both shows that each pass
        // reports its own half.
        EXPECT_NE(std::find(p.begin(), p.end(), 50), p.end());
        EXPECT_NE(std::find(p.begin(), p.end(), 51), p.end());
    }
    for (uint32_t flags : {FREEPLANEBEND_HORZ, FREEPLANEBEND_VERT}) {
        TestBitmap b = TestBitmap::Card(12, 9, {"", 24, 1});
        fxtest::ProgressRecorder recorder;
        ASSERT_EQ(Bend({500}, 3, flags)(b.get()), RC_SUCCESS);
        // A single pass must span the full 0 to 100 instead of stopping at half.
        EXPECT_EQ(recorder.percents().front(), 0);
        EXPECT_EQ(recorder.percents().back(), 100);
    }
    // Cancelled at the first pass's end: the column pass never starts.
    TestBitmap b = TestBitmap::Card(12, 9, {"", 24, 1}), rowsOnly = b.Clone();
    int64_t firstPassCalls;
    {
        fxtest::ProgressRecorder recorder;
        // Counts the progress calls of a row pass on its own. The cancel below relies on the first
        // of two passes making the same number of calls.
        ASSERT_EQ(Bend({500}, 3, FREEPLANEBEND_HORZ)(rowsOnly.get()), RC_SUCCESS);
        firstPassCalls = recorder.calls();
    }
    // The recorder answers -5 at the last call of the first pass. That value must come back as the
    // result, with no further progress call, and the bitmap must equal the finished row pass.
    fxtest::ProgressRecorder recorder(firstPassCalls, -5);
    EXPECT_EQ(Bend({500}, 3, FREEPLANEBEND_BOTH)(b.get()), -5);
    EXPECT_EQ(recorder.calls(), firstPassCalls);
    EXPECT_EQ(b.StoredBytes(), rowsOnly.StoredBytes());
}

TEST(FreePlaneBend, OneColumnAndARegionSampledFromItsLeft) {
    const auto value = [](int32_t x, int32_t y, int32_t) { return static_cast<uint32_t>(1000 * x + 10 * y); };
    // A one-column region at x = 6: its one entry is curve[0] * scale / 1000
    // = -3, so it shows column 3, left of the region.
    TestBitmap b = distorttest::Ramp(10, 5, {"", 16, PLAT_ORDER_GRAY}, value);
    fxtest::SetRegionRect(b.get(), 6, 0, 7, 5);
    // The entry is -1500 * 2 / 1000 = -3. Had the second curve value been used, 4000 * 2 / 1000 =
    // 8 would point at column 14, outside the picture, and the fill 0 would show instead of 3000 +
    // 10 * y.
    ASSERT_EQ(Bend({-1500, 4000}, 2, FREEPLANEBEND_HORZ | EDGE_FILL_COLOR)(b.get()), RC_SUCCESS);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(b.Sample(x, y), value(x == 6 ? 3 : x, y, 0)) << x << "," << y;
}

TEST(FreePlaneBend, RegionFourthSampleDepthsAndView) {
    // Covers both passes with the fill and the column pass with kept pixels, on a region that does
    // not touch the image border.
    for (uint32_t flags : {FREEPLANEBEND_BOTH | EDGE_FILL_COLOR, FREEPLANEBEND_VERT | EDGE_NO_CHANGE})
        distorttest::ExpectRegionAndFourthSampleKept(Bend({-800, 900, 400}, 4, flags, 0xFF00FF), 24, 18, {3, 2, 22, 17});
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t flags : {FREEPLANEBEND_HORZ, FREEPLANEBEND_BOTH}) // two passes: two roundings
            distorttest::ExpectDepthsAgree(Bend({1000, -700}, 6, flags | EDGE_FILL_COLOR, 0x808080), 19, 13, narrow,
                                           deep, order, flags == FREEPLANEBEND_BOTH ? 2 : 1);
    TestBitmap b = TestBitmap::Card(15, 11, {"", 24, 1});
    // The bitmap is put into view 7 beforehand, so a bend that turned the view for its own work
    // would have to restore it.
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 7, 0), RC_SUCCESS);
    ASSERT_EQ(Bend({700}, 3, FREEPLANEBEND_BOTH)(b.get()), RC_SUCCESS);
    EXPECT_EQ(b->viewOrientation, 7);
}

TEST(FreePlaneBend, FreshMemoryIgnored) {
    // Both passes and the fill colour are used, so the buffers of either pass would show up here
    // if they were read before being written.
    distorttest::ExpectFreshMemoryIgnored(Bend({1000, -600, 300}, 3, FREEPLANEBEND_BOTH | EDGE_FILL_COLOR, 0xFF), 13, 9);
}

} // namespace
