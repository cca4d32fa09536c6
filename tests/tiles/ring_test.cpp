// Ring: check order, the ring geometry from either size flag, seeded and
// progressive angles, the three edge modes, regions and the missed box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/effect_checks.h"
#include "tile_support.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kBgr24;
using tiletest::Image;
using tiletest::Lcg;

namespace {

// Runs Fx_RingEffectBitmap in place and compares the result with a model that turns rings of
// pixels about a centre. A Rings value carries the geometry, one angle per ring and the fill
// colour; Expected finds, for each pixel in a ring, the source pixel to copy. Random angles come
// from an Lcg started with the same seed, so the model depends on the effect drawing once per
// ring, in ring order. Where PlatRand is called afterwards, it shows how far the shared generator
// has moved, so nothing else may draw in between. Other tests cover return codes, regions,
// cancelling and worker counts.
constexpr double kDegree = 0.017453292519444445;

int Ring(TestBitmap &b, POINT c, uint32_t size, uint32_t count, uint32_t seed, uint32_t color, int32_t angle,
         uint32_t flags) {
    return Fx_RingEffectBitmap(b.get(), c, size, count, seed, color, angle, flags);
}

// A row that breaks two rules expects the code of the earlier check: "storage kind" also has x =
// -1, yet reports the storage kind.
TEST(Ring, ChecksInOrderAndChangeNothing) {
    EXPECT_EQ(Fx_RingEffectBitmap(nullptr, POINT{0, 0}, 4, 2, 1, 0, 0, RING_SIZE_WIDTH), RC_NULL_ARGUMENT);
    struct Case {
        const char *what;
        int32_t bits, order;
        uint32_t structSize, extraFlags;
        POINT c;
        uint32_t size, count, seed;
        int32_t angle;
        uint32_t flags;
        int expected;
    };
    // 40 x 30 stored, seen in orientation 6 as 30 x 40; checked in
    // orientation 1, where D = 50.
    constexpr uint32_t W = RING_SIZE_WIDTH;
    // Limits are inclusive and follow the stored 40 x 30: x = 40 passes and 41 fails, which a 30
    // wide view would not allow. Size may reach D = 50 and count D / 2 = 25, even with the centre
    // near a corner.
    const Case cases[] = {
        {"size before storage kind", 24, 1, 100, 0x200, {5, 5}, 4, 2, 1, 0, W, RC_WRONG_STRUCT_SIZE},
        {"grey 32", 32, 2, 168, 0x200, {5, 5}, 4, 2, 1, 0, W, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", 24, 1, 168, 0x200, {-1, 5}, 4, 2, 1, 0, W, RC_STORAGE_NOT_SUPPORTED},
        {"x -1", 24, 1, 168, 0, {-1, 5}, 4, 2, 1, 0, W, RC_BAD_PARAMETER},
        {"x on the width", 24, 1, 168, 0, {40, 5}, 4, 2, 1, 0, W, RC_SUCCESS},
        {"x past the width", 24, 1, 168, 0, {41, 5}, 4, 2, 1, 0, W, RC_BAD_PARAMETER},
        {"y on the height", 24, 1, 168, 0, {5, 30}, 4, 2, 1, 0, W, RC_SUCCESS},
        {"y past the height", 24, 1, 168, 0, {5, 31}, 4, 2, 1, 0, W, RC_BAD_PARAMETER},
        {"seed 501", 24, 1, 168, 0, {5, 5}, 4, 2, 501, 0, W, RC_BAD_PARAMETER},
        {"flags 530", 24, 1, 168, 0, {5, 5}, 4, 2, 1, 0, 530, RC_SUCCESS},
        {"flags 531", 24, 1, 168, 0, {5, 5}, 4, 2, 1, 0, 531, RC_BAD_PARAMETER},
        {"angle 18001", 24, 1, 168, 0, {5, 5}, 4, 2, 1, 18001, W, RC_BAD_PARAMETER},
        {"angle -18001", 24, 1, 168, 0, {5, 5}, 4, 2, 1, -18001, W, RC_BAD_PARAMETER},
        {"angle -18000", 24, 1, 168, 0, {5, 5}, 4, 2, 1, -18000, W | RING_PROGRESSIVE, RC_SUCCESS},
        {"size 1", 24, 1, 168, 0, {5, 5}, 1, 2, 1, 0, W, RC_BAD_PARAMETER},
        {"size D", 24, 1, 168, 0, {5, 5}, 50, 2, 1, 0, W, RC_SUCCESS},
        {"size D + 1", 24, 1, 168, 0, {5, 5}, 51, 2, 1, 0, W, RC_BAD_PARAMETER},
        {"count 0", 24, 1, 168, 0, {5, 5}, 4, 0, 1, 0, W, RC_BAD_PARAMETER},
        {"count D / 2", 24, 1, 168, 0, {5, 5}, 4, 25, 1, 0, W, RC_SUCCESS},
        {"count D / 2 + 1", 24, 1, 168, 0, {5, 5}, 4, 26, 1, 0, W, RC_BAD_PARAMETER},
        {"no size flag", 24, 1, 168, 0, {5, 5}, 4, 2, 1, 0, RING_PROGRESSIVE, RC_BAD_PARAMETER},
    };
    for (const Case &c : cases) {
        // The colour is fixed at 0 because no value of it is expected to be refused.
        const auto call = [&](BitmapRecord *b) {
            return Fx_RingEffectBitmap(b, c.c, c.size, c.count, c.seed, 0, c.angle, c.flags);
        };
        const fxtest::Damaged d{40, 30, Depth{"", c.bits, c.order}, 3, c.structSize, c.extraFlags, 6};
        EXPECT_EQ(fxtest::CallDamaged(d, call, c.what).code, c.expected) << c.what;
    }
}

// The rings worked out from the manual: width, count, one angle per ring.
struct Rings {
    POINT c;
    int64_t width, count;
    // Radians, innermost ring first. It needs at least `count` entries, since Expected indexes it
    // by ring without a check.
    std::vector<double> theta;
    uint32_t flags;
    // One entry per painted sample in the bitmap's own order and depth: one for grey, three
    // otherwise.
    std::vector<uint32_t> colour; // as samples
};

// Works backwards from each output pixel to its source, so a turn leaves no holes. It reads from
// `in` and writes to `out`, so a pixel already turned is never picked up again.
Image Expected(const Image &in, const Rings &r, const RECT &rect) {
    Image out = in;
    // The rings end at (count + 1) widths because the still disc in the middle takes up one width.
    // Width 3 with 5 rings reaches 18, and the margin of 2 makes the half box 20.
    const int64_t half = (r.count + 1) * r.width + 2;
    const RECT box{static_cast<int32_t>(std::max<int64_t>(rect.left, r.c.x - half)),
                   static_cast<int32_t>(std::max<int64_t>(rect.top, r.c.y - half)),
                   static_cast<int32_t>(std::min<int64_t>(rect.right, r.c.x + half)),
                   static_cast<int32_t>(std::min<int64_t>(rect.bottom, r.c.y + half))};
    const int32_t painted = std::min(in.step, 3);
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            const double dx = x - r.c.x, dy = y - r.c.y;
            // The distance is cut to a whole number before it is compared, so a pixel 18.9 away
            // counts as 18 and still belongs to rings that end at 18.
            const auto m = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
            if (m < r.width || m > r.width * (r.count + 1)) continue;
            // At width 3 with 5 rings, distances 3 to 5 give ring 0. Distance 18 gives 18 / 3 - 1
            // = 5, one past the end, and the clamp puts it in ring 4.
            const int64_t i = std::clamp<int64_t>(m / r.width - 1, 0, r.count - 1);
            const double t = r.theta[static_cast<size_t>(i)];
            // The centre is added before the cast, and the cast cuts towards zero. A source at
            // -0.4 therefore becomes column 0 and counts as inside, while -1.0 is outside.
            auto sx = static_cast<int64_t>(dx * std::cos(t) - dy * std::sin(t) + r.c.x);
            auto sy = static_cast<int64_t>(dx * std::sin(t) + dy * std::cos(t) + r.c.y);
            if (sx < rect.left || sx >= rect.right || sy < rect.top || sy >= rect.bottom) {
                // Replicate is tested first, so it wins when the keep flag is set as well; one of
                // the corner cases passes both.
                if (r.flags & RING_EDGE_REPLICATE) {
                    // The clamp is to the box and not to the whole rectangle. With the centre in
                    // the corner, size 5 and 6 rings, the box ends at 37, so a replicated source
                    // is at most column 36 even though the picture is 90 wide.
                    sx = std::clamp<int64_t>(sx, box.left, box.right - 1);
                    sy = std::clamp<int64_t>(sy, box.top, box.bottom - 1);
                } else {
                    // With keep, nothing is written, as `out` began as a copy of the input.
                    if (!(r.flags & RING_EDGE_KEEP))
                        for (int32_t k = 0; k < painted; ++k) out.At(x, y)[k] = r.colour[static_cast<size_t>(k)];
                    continue;
                }
            }
            for (int32_t k = 0; k < painted; ++k)
                out.At(x, y)[k] = in.At(static_cast<int32_t>(sx), static_cast<int32_t>(sy))[k];
        }
    return out;
}

std::vector<double> RandomAngles(uint32_t seed, int64_t count) {
    Lcg g{seed};
    std::vector<double> t;
    // One draw per ring, reduced to whole degrees from 0 to 359 and turned the other way: a draw
    // of 450 becomes -90 degrees.
    for (int64_t i = 0; i < count; ++i) t.push_back(-((g.Next() % 360) * kDegree));
    return t;
}

TEST(Ring, RingsTurnAsTheGeometryAndAnglesSay) {
    struct Case {
        const char *what;
        POINT c;
        uint32_t size, count, seed;
        int32_t angle;
        uint32_t flags;
        // The ring count can differ from the one asked for: radius 5 over 4 rings is expected to
        // give width 2 and 5 rings. Radius 100 over 4 rings gives 100 / (4 + 1) = 20.
        int64_t width, rings; // as worked out
    };
    const Case cases[] = {
        {"random, width 3", {30, 20}, 3, 5, 9, 0, RING_SIZE_WIDTH, 3, 5},
        {"radius 100 over 4 rings: width 20", {40, 40}, 100, 4, 1, 0, RING_SIZE_RADIUS, 20, 4},
        {"radius 5 over 4 rings: width 2, 5 rings", {30, 20}, 5, 4, 2, 0, RING_SIZE_RADIUS, 2, 5},
        {"progressive quarter turns", {30, 25}, 4, 4, 0, 9000, RING_SIZE_WIDTH | RING_PROGRESSIVE, 4, 4},
        {"corner, fill", {0, 0}, 5, 6, 3, 0, RING_SIZE_WIDTH, 5, 6},
        {"corner, keep", {0, 0}, 5, 6, 3, 0, RING_SIZE_WIDTH | RING_EDGE_KEEP, 5, 6},
        {"corner, replicate", {0, 0}, 5, 6, 3, 0, RING_SIZE_WIDTH | RING_EDGE_REPLICATE | RING_EDGE_KEEP, 5, 6},
        {"far corner, progressive", {90, 70}, 6, 5, 0, -7000, RING_SIZE_WIDTH | RING_PROGRESSIVE, 6, 5},
    };
    for (const Depth &depth : fxtest::kEffectDepths)
        for (const Case &c : cases) {
            TestBitmap b(90, 70, depth);
            b.FillNoise(c.seed + 11);
            const Image in(b);
            const uint32_t color = 0x3080F0;
            ASSERT_EQ(Ring(b, c.c, c.size, c.count, c.seed, color, c.angle, c.flags), RC_SUCCESS) << c.what;
            // Taken straight after the call, before anything else can move the generator on.
            const int followingDraw = PlatRand();
            Rings r{c.c, c.width, c.rings, {}, c.flags, {}};
            if (c.flags & RING_PROGRESSIVE) {
                // The angle is in hundredths of a degree and grows with the ring: 9000 turns the
                // rings by 90, 180, 270 and 360 degrees.
                for (int64_t i = 0; i < c.rings; ++i) r.theta.push_back(c.angle / 100.0 * kDegree * (i + 1.0));
            } else {
                r.theta = RandomAngles(c.seed, c.rings);
                Lcg g{c.seed};
                // Skips the draws the rings should have used, so the next one must match PlatRand.
                // More or fewer draws in the effect would put the two out of step.
                for (int64_t i = 0; i < c.rings; ++i) g.Next();
                EXPECT_EQ(followingDraw, g.Next() % 32768) << c.what << ": one draw per ring";
            }
            const bool wide = b.SampleBits() == 16;
            // Grey weighs the colour's bytes 2, 5 and 1 with rounding: (480 + 640 + 48 + 4) >> 3 =
            // 146. Otherwise the colour's high byte comes first in sample order.
            if (b.PixelStep() == 1) r.colour = {(2 * 0xF0 + 5 * 0x80 + 0x30 + 4) >> 3};
            else r.colour = {0x30, 0x80, 0xF0};
            // Multiplying by 257 repeats the byte, so 0xF0 becomes 0xF0F0 and 255 becomes 65535.
            // For grey this comes after the weighting.
            for (uint32_t &s : r.colour) s *= wide ? 257 : 1;
            const Image want = Expected(in, r, RECT{0, 0, 90, 70});
            ASSERT_EQ(Image(b).samples, want.samples) << c.what << ", " << depth.name;
            // Inside the first ring and beyond the last nothing moves.
            const Image out(b);
            for (int32_t y = 0; y < 70; ++y)
                for (int32_t x = 0; x < 90; ++x) {
                    const double d = std::hypot(x - c.c.x, y - c.c.y);
                    // The extra 1 allows for the truncated distance: with width 3 and 5 rings,
                    // pixels from 18 up to just under 19 may still turn.
                    if (d < static_cast<double>(c.width) || d >= static_cast<double>(c.width * (c.rings + 1) + 1)) {
                        ASSERT_TRUE(std::equal(out.At(x, y), out.At(x, y) + out.step, in.At(x, y))) << c.what;
                    }
                }
        }
}

TEST(Ring, ProgressiveQuarterTurnMovesRingZeroAQuarter) {
    // Ring 0 turned by 90 degrees: (dx, dy) takes the pixel at (-dy, dx),
    // give or take the one pixel the degree constant can shift it.
    TestBitmap b(41, 41, kBgr24);
    b.FillNoise(4);
    const Image in(b);
    ASSERT_EQ(Ring(b, {20, 20}, 6, 2, 0, 0, 9000, RING_SIZE_WIDTH | RING_PROGRESSIVE), RC_SUCCESS);
    const Image out(b);
    int exact = 0, total = 0;
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 41; ++x) {
            const int32_t dx = x - 20, dy = y - 20;
            const auto m = static_cast<int32_t>(std::sqrt(double(dx * dx + dy * dy)));
            // Ring 0 of width 6 covers whole distances 6 to 11. The sources and their neighbours
            // then stay within the 41 x 41 picture, so the reads below need no bounds check.
            if (m < 6 || m >= 12) continue;
            ++total;
            bool near = false;
            for (int32_t ex = -1; ex <= 1; ++ex)
                for (int32_t ey = -1; ey <= 1; ++ey)
                    near |= std::equal(out.At(x, y), out.At(x, y) + 3, in.At(20 - dy + ex, 20 + dx + ey));
            EXPECT_TRUE(near) << x << "," << y;
            exact += std::equal(out.At(x, y), out.At(x, y) + 3, in.At(20 - dy, 20 + dx));
        }
    // The degree constant makes the turn a hair under 90 degrees, so a pixel with negative dx or
    // dy gets a source just below a whole number and is cut to the one before. At dx = 0, dy = -10
    // the source row is 19.9999... and becomes 19, not 20. Only the quarter with neither negative
    // matches exactly, hence a bound of a fifth.
    EXPECT_GT(exact, total / 5) << "most shifts are the constant's, not the turn's";
}

TEST(Ring, SeedsRepeatAndSeedZeroFollowsTheTickCount) {
    // The noise is the same for each run, so two results can differ only through the angles drawn.
    const auto run = [](uint32_t seed) {
        TestBitmap b(50, 40, kBgr24);
        b.FillNoise(2);
        EXPECT_EQ(Ring(b, {25, 20}, 3, 6, seed, 0, 0, RING_SIZE_WIDTH), RC_SUCCESS);
        return Image(b).samples;
    };
    EXPECT_EQ(run(17), run(17));
    EXPECT_NE(run(17), run(18));
    {
        // With the tick count pinned at 17, seed 0 must give the picture of seed 17. Without the
        // pin the result would change from run to run.
        fxtest::PinnedClock clock(1700000000, 17);
        EXPECT_EQ(run(0), run(17)) << "seed 0 takes the pinned tick count";
    }
}

// The bounds serve as the rectangle, not the ellipse: pixels inside the bounds but outside the
// ellipse are expected to turn too, and a source beyond the bounds takes the fill colour.
TEST(Ring, RegionBoundsClipTheRings) {
    for (const Depth &depth : fxtest::kEffectDepths) {
        TestBitmap b(50, 40, depth);
        b.FillNoise(6);
        const Image in(b);
        fxtest::SetRegionEllipse(b.get(), 10, 5, 40, 35);
        RECT bounds;
        PlatGetRegionBounds(b.get(), nullptr, &bounds);
        ASSERT_EQ(Ring(b, {25, 20}, 3, 7, 5, 0x00FF00, 0, RING_SIZE_WIDTH), RC_SUCCESS);
        Rings r{{25, 20}, 3, 7, RandomAngles(5, 7), RING_SIZE_WIDTH, {}};
        const bool wide = b.SampleBits() == 16;
        // Pure green in grey is (5 * 255 + 4) >> 3 = 159, then widened for 16-bit samples.
        if (b.PixelStep() == 1) r.colour = {((5 * 0xFF + 4) >> 3) * (wide ? 257u : 1u)};
        else r.colour = {0, 0xFFu * (wide ? 257u : 1u), 0};
        EXPECT_EQ(Image(b).samples, Expected(in, r, bounds).samples) << depth.name;
        const Image out(b);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x)
                if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) {
                    ASSERT_TRUE(std::equal(out.At(x, y), out.At(x, y) + out.step, in.At(x, y))) << depth.name;
                }
    }
}

TEST(Ring, RingsMissingTheRegionChangeNothingAndStillDraw) {
    TestBitmap b(60, 40, kBgr24);
    b.FillNoise(1);
    fxtest::SetRegionRect(b.get(), 40, 20, 60, 40);
    const auto before = b.StoredBytes();
    // From centre {2, 2} the box ends at 12, well short of the region, which starts at column 40
    // and row 20.
    ASSERT_EQ(Ring(b, {2, 2}, 2, 3, 44, 0, 0, RING_SIZE_WIDTH), RC_SUCCESS); // rings reach 8 + 2 pixels
    EXPECT_EQ(b.StoredBytes(), before);
    Lcg g{44};
    for (int i = 0; i < 3; ++i) g.Next();
    // The draws do not depend on whether anything is painted, so a region cannot change the random
    // numbers later callers get.
    EXPECT_EQ(PlatRand(), g.Next() % 32768) << "the three draws were made";
}

TEST(Ring, FailuresPassTheirCodesOn) {
    TestBitmap b(30, 30, kBgr24);
    // The recorder stops the work with -31, and that code must come back unchanged with no block
    // left behind.
    fxtest::ProgressRecorder stop(2, -31);
    fxtest::MemoryCheck memory;
    EXPECT_EQ(Ring(b, {15, 15}, 2, 6, 1, 0, 0, RING_SIZE_WIDTH), -31) << "a cancel is not an out-of-memory";
    EXPECT_EQ(memory.OutstandingBlocks(), 0);
}

// Turned rows computed on workers give the bytes of one thread, the edge
// rules and a region included.
TEST(Ring, WorkersGiveTheSameBytes) {
    struct WorkerCase {
        Depth depth;
        POINT centre;
        uint32_t size, count, flags;
        bool region;
    };
    // The cases cover fill, replicate and keep, with centres close enough to an edge for sources
    // to fall outside.
    const WorkerCase cases[] = {
        {kBgr24, {30, 40}, 6, 5, RING_SIZE_WIDTH, false},
        {fxtest::kBgr48, {10, 70}, 9, 4, RING_SIZE_WIDTH | RING_EDGE_REPLICATE | RING_PROGRESSIVE, true},
        {fxtest::kGray8, {25, 25}, 40, 3, RING_SIZE_RADIUS | RING_EDGE_KEEP, true},
    };
    for (const WorkerCase &c : cases) {
        SCOPED_TRACE(c.depth.name);
        const auto run = [&](int32_t workers) {
            fxtest::WorkerThreads pool(workers);
            TestBitmap b = TestBitmap::Card(61, 97, c.depth);
            if (c.region) fxtest::SetRegionEllipse(b.get(), 3, 6, 55, 90);
            fxtest::MemoryCheck memory;
            // The seed must not be 0 here, or the angles would follow the tick count and the runs
            // could differ for reasons other than the workers. The angle of 2500 turns the
            // progressive case by 25 degrees more per ring.
            EXPECT_EQ(Ring(b, c.centre, c.size, c.count, 11, 0x3366CC, 2500, c.flags), RC_SUCCESS);
            EXPECT_EQ(memory.OutstandingBlocks(), 0);
            return b.StoredBytes();
        };
        const std::vector<uint8_t> alone = run(1);
        EXPECT_EQ(run(2), alone);
        EXPECT_EQ(run(7), alone);
    }
}

} // namespace
