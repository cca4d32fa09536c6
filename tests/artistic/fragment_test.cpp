// Fragment: checks and the orientation, the identity and black ends, the
// worked 200 -> 100, clamped and negative offsets against a reference, 16
// bits, four samples and regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kGray16{"gray16", 16, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
const Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};

// The mean of the four diagonal neighbours d away, clamped to the bitmap.
uint32_t Reference(const TestBitmap &b, int32_t x, int32_t y, int64_t d, uint32_t strength, int32_t s) {
    // Coordinates stay in 64 bits until they are clamped: with an offset of INT_MIN, x - d at
    // column 0 is 2^31, one more than an int32_t holds. A neighbour beyond an edge becomes the
    // nearest pixel on that edge.
    const auto cx = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, b.width() - 1)); };
    const auto cy = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, b.height() - 1)); };
    // The strength is a percentage, and the divisor is 200 because each product below covers the
    // sum of two samples: strength 100 gives 0.5, the plain mean of a pair.
    const double t = strength / 200.0;
    // The two diagonals are truncated separately before they are averaged, and the exact
    // comparisons depend on it. With pair sums 101 and 102 at strength 77, 38.885 and 39.27 become
    // 38 and 39, and 77 >> 1 is 38; truncating once at the end would give 39.
    const auto p = static_cast<int64_t>(t * (b.Sample(cx(x - d), cy(y + d), s) + b.Sample(cx(x + d), cy(y - d), s)));
    const auto q = static_cast<int64_t>(t * (b.Sample(cx(x + d), cy(y + d), s) + b.Sample(cx(x - d), cy(y - d), s)));
    return static_cast<uint32_t>((p + q) >> 1);
}

// Several refused calls also carry the invalid strength 101, so the code returned shows the order
// of the checks: depth and structure size both come before the strength range.
TEST(Fragment, ChecksAndOrientation) {
    EXPECT_EQ(Fx_FragmentBitmap(nullptr, 2, 50), RC_NULL_ARGUMENT);
    TestBitmap g32(4, 4, Depth{"g32", 32, 2});
    EXPECT_EQ(Fx_FragmentBitmap(g32.get(), 2, 101), RC_GRAY32_NOT_SUPPORTED);
    TestBitmap b = TestBitmap::Card(8, 6, kBgr24);
    ASSERT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
    const auto before = b.StoredBytes();
    b->structSize = 100;
    EXPECT_EQ(Fx_FragmentBitmap(b.get(), 2, 101), RC_WRONG_STRUCT_SIZE);
    b->structSize = 168;
    EXPECT_EQ(Fx_FragmentBitmap(b.get(), 2, 101), RC_BAD_PARAMETER);
    EXPECT_EQ(b->viewOrientation, 6);
    EXPECT_EQ(b.StoredBytes(), before);
    // The storage kind is not tested; the work is done in view 1 and the
    // caller's view given back.
    b->flags |= 0x200;
    // Offset 0 at strength 100 is the identity, so equal bytes afterwards show that turning to
    // view 1 and back loses nothing.
    EXPECT_EQ(Fx_FragmentBitmap(b.get(), 0, 100), RC_SUCCESS);
    b->flags &= ~0x200u;
    EXPECT_EQ(b->viewOrientation, 6);
    EXPECT_EQ(b.StoredBytes(), before);
}

TEST(Fragment, EndsAndTheWorkedValue) {
    for (const Depth &d : fxtest::kEffectDepths) {
        TestBitmap b = TestBitmap::Card(10, 7, d);
        const auto before = b.StoredBytes();
        // With offset 0 all four neighbours are the pixel itself: each pair gives 0.5 x 2v = v,
        // and (v + v) >> 1 is v again.
        ASSERT_EQ(Fx_FragmentBitmap(b.get(), 0, 100), RC_SUCCESS) << d.name;
        EXPECT_EQ(b.StoredBytes(), before) << d.name;
        ASSERT_EQ(Fx_FragmentBitmap(b.get(), 3, 0), RC_SUCCESS);
        // Strength 0 blackens at most three samples of a pixel; a fourth sample is kept by the
        // effect and so left out here.
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 10; ++x)
                for (int32_t s = 0; s < std::min(b.PixelStep(), 3); ++s) ASSERT_EQ(b.Sample(x, y, s), 0u) << d.name;
    }
    TestBitmap flat(5, 5, kGray8);
    // 0xC8 is 200. At strength 50 the factor is 0.25, each pair gives 400 x 0.25 = 100, and the
    // mean of the two is 100.
    ASSERT_EQ(PlatFillBitmap(flat.get(), 0xC8C8C8), RC_SUCCESS);
    ASSERT_EQ(Fx_FragmentBitmap(flat.get(), 1, 50), RC_SUCCESS);
    EXPECT_EQ(flat.Sample(2, 2), 100u);
}

TEST(Fragment, OffsetsAgainstTheReference) {
    for (const Depth &d : {kGray8, kBgr24, kGray16, kBgr48}) {
        // On 11 x 8 pixels, 9 clamps both neighbour rows everywhere but still leaves some columns
        // free, while 40 and the two extremes reduce each pixel to the four corners. The extremes
        // also catch coordinate sums made in 32 bits.
        for (const int64_t offset : {int64_t{1}, int64_t{2}, int64_t{9}, int64_t{40}, int64_t{-2}, int64_t{INT_MAX},
                                     int64_t{INT_MIN}}) {
            TestBitmap b(11, 8, d);
            b.FillNoise(5);
            const TestBitmap original = b.Clone();
            ASSERT_EQ(Fx_FragmentBitmap(b.get(), static_cast<int32_t>(offset), 77), RC_SUCCESS);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 11; ++x)
                    for (int32_t s = 0; s < b.PixelStep(); ++s)
                        ASSERT_EQ(b.Sample(x, y, s), Reference(original, x, y, offset, 77, s))
                            << d.name << " offset " << offset << " at " << x << "," << y;
        }
    }
    // -d takes the same four neighbours as d.
    TestBitmap a = TestBitmap::Card(12, 9, kBgr24), b = a.Clone();
    // Changing the sign swaps the two members within each diagonal pair, so the pair sums and
    // their truncations stay the same and the bytes must match exactly.
    ASSERT_EQ(Fx_FragmentBitmap(a.get(), 3, 90), RC_SUCCESS);
    ASSERT_EQ(Fx_FragmentBitmap(b.get(), -3, 90), RC_SUCCESS);
    EXPECT_EQ(a.StoredBytes(), b.StoredBytes());
}

TEST(Fragment, SixteenBitsFourthSampleAndRegion) {
    // 8-bit values x 257 give the 8-bit result x 257 within its truncations.
    TestBitmap g8(9, 6, kGray8), g16(9, 6, kGray16);
    g8.FillNoise(3);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 9; ++x) g16.SetSample(x, y, 0, g8.Sample(x, y) * 257);
    ASSERT_EQ(Fx_FragmentBitmap(g8.get(), 2, 60), RC_SUCCESS);
    ASSERT_EQ(Fx_FragmentBitmap(g16.get(), 2, 60), RC_SUCCESS);
    // In 8 bits each pair loses less than 1 and the final shift at most 0.5, so the result is less
    // than 1 + 0.5 too low; the 16-bit losses shrink to almost nothing after the division by 257.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 9; ++x) EXPECT_NEAR(g16.Sample(x, y) / 257.0, g8.Sample(x, y), 1.5); // the 8-bit truncations

    TestBitmap b = TestBitmap::Card(16, 12, kBgr32);
    const TestBitmap original = b.Clone();
    fxtest::SetRegionEllipse(b.get(), 2, 2, 14, 11);
    ASSERT_EQ(Fx_FragmentBitmap(b.get(), 2, 80), RC_SUCCESS);
    int changed = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(b.Sample(x, y, 3), original.Sample(x, y, 3));
            if (!fxtest::InRegion(b.get(), x, y)) {
                EXPECT_EQ(b.Sample(x, y, 1), original.Sample(x, y, 1)) << x << "," << y;
            } else {
                // Pixels inside the region may keep their value by chance, so changes are counted
                // and one is enough to show that the effect ran.
                changed += b.Sample(x, y, 1) != original.Sample(x, y, 1);
            }
        }
    EXPECT_GT(changed, 0);
}

// Rows computed in slots on workers give the bytes of one thread, the
// fourth sample and a region's outside kept.
TEST(Fragment, WorkersGiveTheSameBytes) {
    struct WorkerCase {
        Depth depth;
        int32_t offset;
        bool region;
    };
    // Offset 60 exceeds the width of 37 but not the height of 90, so columns clamp while some rows
    // still need a source row 60 lines away.
    const WorkerCase cases[] = {{kBgr24, 3, false}, {kGray8, -7, true}, {kBgr32, 1, true}, {kBgr48, 60, false}};
    for (const WorkerCase &c : cases) {
        SCOPED_TRACE(std::string(c.depth.name) + " offset " + std::to_string(c.offset));
        const auto run = [&](int32_t workers) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = TestBitmap::Card(37, 90, c.depth);
            if (c.region) fxtest::SetRegionEllipse(b.get(), 2, 5, 33, 80);
            fxtest::MemoryCheck memory;
            EXPECT_EQ(Fx_FragmentBitmap(b.get(), c.offset, 85), RC_SUCCESS);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
            return b.StoredBytes();
        };
        const std::vector<uint8_t> alone = run(1);
        EXPECT_EQ(run(2), alone);
        EXPECT_EQ(run(7), alone);
    }
}

} // namespace
