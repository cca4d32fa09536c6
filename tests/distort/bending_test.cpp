// Bending: checks in order, pixels beyond the radius, the vertical bend as
// the horizontal one transposed, the zero radius, depths.
#include <gtest/gtest.h>

#include "distort_support.h"

using distorttest::Subject;
using fxtest::TestBitmap;

namespace {

// Captures the arguments by value, so one case can be run on several bitmaps after this call has
// returned. The helper takes flags before fill, while Fx_BendingBitmap takes fill first.
auto Bend(int32_t amount, int32_t x, int32_t y, uint32_t flags = 0, uint32_t fill = 0) {
    return [=](BitmapRecord *b) { return Fx_BendingBitmap(b, amount, POINT{x, y}, fill, flags); };
}

// Squared in x but linear in y, so exchanging the axes changes the sample: Value(2, 0, 0) is 20
// and Value(0, 2, 0) is 34.
uint32_t Value(int32_t x, int32_t y, int32_t s) { return static_cast<uint32_t>((x * x * 5 + y * 17 + s * 60) % 256); }

TEST(Bending, ChecksInOrder) {
    // Amount, centre and flags are all bad in this call, so a bitmap error can win only if the
    // bitmap is looked at before the arguments.
    distorttest::ExpectBitmapChecksFirst(Bend(501, 50, 50, 0x300));
    const Subject empty{24, 1, 168, 0, false, {20, 20, 30, 30}};
    distorttest::ExpectCodes({
        {"amount 501", Bend(501, 50, 50, 0x300), RC_VALUE_OUT_OF_RANGE},
        {"amount 0 is a no-op", Bend(0, 50, 50, 0x300), RC_SUCCESS},
        {"empty rectangle", Bend(100, 50, 50, 0x300), RC_EMPTY_REGION, empty},
        {"centre checked for the row bend too", Bend(100, 11, 3, BEND_HORZ), RC_VALUE_OUT_OF_RANGE},
        {"centre before the flags", Bend(100, -2, 3, 0x300), RC_VALUE_OUT_OF_RANGE},
        {"flags 0x20", Bend(100, 4, 3, 0x20), RC_BAD_PARAMETER},
        {"edge mode 3", Bend(100, 4, 3, 0x03), RC_BAD_PARAMETER},
        {"type 0x300 last", Bend(100, 4, 3, 0x300), RC_BAD_PARAMETER},
        {"bits above 0xFFF are ignored", Bend(100, 4, 3, 0x1000), RC_SUCCESS},
        {"vertical", Bend(-500, 9, 7, BEND_VERT | BEND_CLIP_INNER | EDGE_REPEAT), RC_SUCCESS},
    });
    // Bits above 0xFFF must not select anything: 0x1000 has to give the same bytes as a radial
    // bend with the fill colour edge mode.
    TestBitmap a = TestBitmap::Card(9, 7, {"", 24, 1}), b = a.Clone();
    ASSERT_EQ(Bend(300, 4, 3, 0x1000)(a.get()), RC_SUCCESS);
    ASSERT_EQ(Bend(300, 4, 3, BEND_RADIAL | EDGE_FILL_COLOR)(b.get()), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

TEST(Bending, PixelsBeyondTheRadiusStay) {
    // 21 x 21: D = sqrt(10^2 + 10^2); with the centre at (4, 4) the far corner is beyond it.
    for (uint32_t type : {BEND_RADIAL, BEND_HORZ, BEND_VERT})
        for (int32_t amount : {400, -400}) {
            TestBitmap b(21, 21, 24);
            b.FillNoise(9);
            const TestBitmap before = b.Clone();
            ASSERT_EQ(Fx_BendingBitmap(b.get(), amount, POINT{4, 4}, 0, type | EDGE_FILL_COLOR), RC_SUCCESS);
            const auto changed = distorttest::Changed(b, before);
            // The radial bend measures from the given (4, 4), the other two from the middle of the
            // rectangle, (10, 10). From (4, 4) the corner (20, 20) has 16 * 16 + 16 * 16 = 512,
            // above 200, and must stay. From (10, 10) the corners reach exactly 200, so there the
            // count of moved pixels is what decides.
            const int32_t cx = type == BEND_RADIAL ? 4 : 10, cy = cx;
            int moved = 0;
            for (int32_t y = 0; y < 21; ++y)
                for (int32_t x = 0; x < 21; ++x) {
                    const double dx = x - cx, dy = y - cy;
                    if (dx * dx + dy * dy > 200.0) {
                        EXPECT_FALSE(changed[y * 21 + x]) << type << " " << x << "," << y;
                    }
                    moved += changed[y * 21 + x];
                }
            // A call that changed nothing would pass the check on distant pixels, so more than 50
            // of the 441 pixels must differ.
            EXPECT_GT(moved, 50) << type;
        }
    for (uint32_t type : {BEND_RADIAL, BEND_HORZ, BEND_VERT})
        distorttest::ExpectRegionAndFourthSampleKept(Bend(-300, 12, 9, type | EDGE_FILL_COLOR, 0x0000FF), 24, 18,
                                                     {3, 2, 22, 17});
}

TEST(Bending, VerticalIsHorizontalTransposed) {
    for (uint32_t flags : {EDGE_FILL_COLOR, EDGE_REPEAT | BEND_CLIP_INNER, EDGE_NO_CHANGE}) {
        TestBitmap b = distorttest::Ramp(13, 21, {"", 24, 1}, Value);
        // t(x, y) holds what b(y, x) holds. The centre has to be exchanged along with the picture,
        // (6, 10) becoming (10, 6), or the two bends would not match.
        TestBitmap t = distorttest::Ramp(21, 13, {"", 24, 1}, [](int32_t x, int32_t y, int32_t s) { return Value(y, x, s); });
        ASSERT_EQ(Fx_BendingBitmap(b.get(), 350, POINT{6, 10}, 0x00FF00, flags | BEND_VERT), RC_SUCCESS);
        ASSERT_EQ(Fx_BendingBitmap(t.get(), 350, POINT{10, 6}, 0x00FF00, flags | BEND_HORZ), RC_SUCCESS);
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 13; ++x)
                for (int32_t s = 0; s < 3; ++s) ASSERT_EQ(b.Sample(x, y, s), t.Sample(y, x, s)) << flags;
    }
}

TEST(Bending, ZeroRadiusIsLeftAsItIs) {
    // A 2 x 2 rectangle has semi-axes 0: D = 0.
    for (uint32_t type : {BEND_RADIAL, BEND_HORZ, BEND_VERT}) {
        TestBitmap b(9, 7, 24);
        b.FillNoise(3);
        fxtest::SetRegionRect(b.get(), 3, 2, 5, 4);
        const auto before = b.StoredBytes();
        // 500 is the last amount before the range check refuses it, yet no stored byte may change,
        // inside the 2 x 2 rectangle or around it.
        ASSERT_EQ(Fx_BendingBitmap(b.get(), 500, POINT{3, 2}, 0, type | BEND_CLIP_INNER), RC_SUCCESS);
        EXPECT_EQ(b.StoredBytes(), before);
    }
}

TEST(Bending, SixteenBitAgreesWithEightBit) {
    // Repeat takes outside samples from the picture itself, so no fill colour enters the
    // comparison of the two depths.
    for (auto [narrow, deep, order] : distorttest::kDepthPairs)
        for (uint32_t type : {BEND_RADIAL, BEND_HORZ, BEND_VERT})
            distorttest::ExpectDepthsAgree(Bend(-250, 9, 6, type | EDGE_REPEAT), 19, 13, narrow, deep, order);
}

} // namespace
