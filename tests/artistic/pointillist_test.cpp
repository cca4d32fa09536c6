// Pointillist: checks, the dot count floor, the first dot replayed from the
// generator, repeated positions, the height test, colour backgrounds on
// grey and 48 bits, four-sample dots, progress and the empty rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;

namespace {

const Depth kGray8{"gray8", 8, PLAT_ORDER_GRAY};
const Depth kBgr24{"bgr24", 24, PLAT_ORDER_BGR};
const Depth kBgr32{"bgr32", 32, PLAT_ORDER_BGR};
const Depth kBgr48{"bgr48", 48, PLAT_ORDER_BGR};

constexpr uint32_t kImageOverlap = POINTILLIST_IMAGE_BACKGROUND | POINTILLIST_OVERLAP;

TEST(Pointillist, ChecksInOrder) {
    EXPECT_EQ(Fx_PointillistBitmap(nullptr, 0, 0, 0x13), RC_NULL_ARGUMENT);
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags, radius, flags;
        int expected;
    };
    const Case cases[] = {
        {"size first", {"g32", 32, 2}, 100, 0x200, 0, 0x13, RC_WRONG_STRUCT_SIZE},
        {"grey 32", {"g32", 32, 2}, 168, 0x200, 0, 0x13, RC_GRAY32_NOT_SUPPORTED},
        {"storage kind", kBgr24, 168, 0x200, 0, 0x13, RC_STORAGE_NOT_SUPPORTED},
        {"radius 0", kBgr24, 168, 0, 0, kImageOverlap, RC_BAD_PARAMETER},
        {"background kind 3", kBgr24, 168, 0, 2, 0x13, RC_BAD_PARAMETER},
        {"depth group 0x30", kBgr24, 168, 0, 2, 0x31, RC_BAD_PARAMETER},
        {"bits above 0xFF ignored", kBgr24, 168, 0, 2, 0x7700 | kImageOverlap, RC_SUCCESS},
        {"huge radius", kBgr24, 168, 0, 1u << 30, kImageOverlap, RC_OUT_OF_MEMORY},
        {"radius 65536", kBgr24, 168, 0, 65536, kImageOverlap, RC_OUT_OF_MEMORY},
    };
    for (const Case &c : cases) {
        TestBitmap b(7, 6, c.depth);
        if (c.depth.colorOrder != 2 || c.depth.bitsPerPixel != 32) b.FillNoise(1);
        const auto before = b.StoredBytes();
        b->structSize = c.structSize;
        b->flags |= c.extraFlags;
        fxtest::MemoryCheck memory;
        EXPECT_EQ(Fx_PointillistBitmap(b.get(), c.radius, 0, c.flags), c.expected) << c.what;
        b->structSize = 168;
        b->flags &= ~c.extraFlags;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << c.what;
        if (c.expected != RC_SUCCESS) {
            EXPECT_EQ(b.StoredBytes(), before) << c.what;
        }
    }
}

// Dots: max(W, H)^2 div d^2 attempts, at least 2; each two draws, x then y.
int Attempts(int32_t w, int32_t h, uint32_t d) {
    const int64_t side = std::max(w, h);
    return static_cast<int>(std::max<int64_t>(side * side / (int64_t{d} * d), 2));
}

TEST(Pointillist, DrawsPerCallAndTheFirstDot) {
    for (const auto &[w, h, d] : {std::tuple{10, 10, 20u}, {30, 20, 3u}, {9, 13, 1u}}) {
        TestBitmap b = TestBitmap::Card(w, h, kBgr24);
        const TestBitmap original = b.Clone();
        PlatSrand(11);
        const int32_t x = PlatRand() % w, y = PlatRand() % h;
        for (int i = 1; i < Attempts(w, h, d); ++i) PlatRand(), PlatRand();
        const int next = PlatRand();
        PlatSrand(11);
        ASSERT_EQ(Fx_PointillistBitmap(b.get(), d, 0, kImageOverlap), RC_SUCCESS);
        EXPECT_EQ(PlatRand(), next) << w << "x" << h << " d " << d;
        // The first dot's centre takes the picture's colour under it, at full
        // coverage, over the plain background; with the height test nothing
        // later paints over it.
        TestBitmap c = original.Clone();
        PlatSrand(11);
        ASSERT_EQ(Fx_PointillistBitmap(c.get(), d, 0x123456, POINTILLIST_COLOR_BACKGROUND | POINTILLIST_INTERSECT),
                  RC_SUCCESS);
        for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(c.Sample(x, y, s), original.Sample(x, y, s));
    }
}

// In a one-pixel rectangle every attempt hits the same centre: the first
// paints, the rest find its depth at 255 and paint nothing.
TEST(Pointillist, RepeatedPositionPaintsOnce) {
    TestBitmap b(6, 6, kGray8);
    b.FillNoise(2);
    const TestBitmap original = b.Clone();
    fxtest::SetRegionRect(b.get(), 3, 2, 4, 3);
    fxtest::ProgressRecorder progress;
    ASSERT_EQ(Fx_PointillistBitmap(b.get(), 2, 0x0000FF, POINTILLIST_COLOR_BACKGROUND | POINTILLIST_OVERLAP),
              RC_SUCCESS);
    // The colour background is the canvas; the dot's colour is the picture's.
    EXPECT_EQ(b.Sample(3, 2), original.Sample(3, 2));
    EXPECT_EQ(b.StoredBytes(), original.StoredBytes());
    // Template 2, reading (none for one row), no dot past the first, writing.
    EXPECT_EQ(progress.percents(), (std::vector<int32_t>{2}));
}

// Pixels no dot reaches (replayed centres, more than d + 1 away from each)
// keep the background: (0, 255, 0) on 8-bit grey is (5 x 255 + 4) / 8 = 159,
// and on 48 bits the colour's bytes x 257.
TEST(Pointillist, ColourBackgrounds) {
    for (const Depth &d : {kGray8, kBgr48}) {
        TestBitmap b = TestBitmap::Card(30, 30, d);
        const uint32_t colour = d.colorOrder == PLAT_ORDER_GRAY ? 0x00FF00 : 0x102030;
        PlatSrand(21);
        ASSERT_EQ(Fx_PointillistBitmap(b.get(), 10, colour, POINTILLIST_COLOR_BACKGROUND | POINTILLIST_INTERSECT),
                  RC_SUCCESS);
        PlatSrand(21);
        std::vector<std::pair<int32_t, int32_t>> centres;
        for (int i = 0; i < Attempts(30, 30, 10); ++i) {
            const int32_t x = PlatRand() % 30;
            centres.emplace_back(x, PlatRand() % 30);
        }
        int untouched = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                bool reached = false;
                for (const auto &[cx, cy] : centres)
                    reached = reached || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 11 * 11;
                if (reached) continue;
                ++untouched;
                if (d.colorOrder == PLAT_ORDER_GRAY) {
                    EXPECT_EQ(b.Sample(x, y), 159u);
                } else {
                    EXPECT_EQ(b.Sample(x, y, 0), 0x10 * 257u); // blue
                    EXPECT_EQ(b.Sample(x, y, 1), 0x20 * 257u);
                    EXPECT_EQ(b.Sample(x, y, 2), 0x30 * 257u); // red
                }
            }
        EXPECT_GT(untouched, 0) << d.name;
    }
}

TEST(Pointillist, FourSampleDotsAndEmptyRectangle) {
    TestBitmap b = TestBitmap::Card(24, 18, kBgr32);
    const TestBitmap original = b.Clone();
    PlatSrand(3);
    ASSERT_EQ(Fx_PointillistBitmap(b.get(), 3, 0, POINTILLIST_IMAGE_BACKGROUND | POINTILLIST_INTERSECT), RC_SUCCESS);
    PlatSrand(3);
    const int32_t x = PlatRand() % 24, y = PlatRand() % 18;
    int changed = 0;
    for (int32_t yy = 0; yy < 18; ++yy)
        for (int32_t xx = 0; xx < 24; ++xx) {
            EXPECT_EQ(b.Sample(xx, yy, 3), original.Sample(xx, yy, 3));
            for (int32_t s = 0; s < 3; ++s) changed += b.Sample(xx, yy, s) != original.Sample(xx, yy, s);
        }
    EXPECT_GT(changed, 0);
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(b.Sample(x, y, s), original.Sample(x, y, s));

    TestBitmap e = TestBitmap::Card(8, 8, kBgr24);
    const uint8_t none[64] = {};
    ASSERT_EQ(PlatSetRegionMask(e.get(), nullptr, none, 8, PLAT_REGION_SET), RC_SUCCESS);
    const auto before = e.StoredBytes();
    PlatSrand(9);
    const int next = PlatRand();
    PlatSrand(9);
    EXPECT_EQ(Fx_PointillistBitmap(e.get(), 2, 0, kImageOverlap), RC_SUCCESS);
    EXPECT_EQ(PlatRand(), next);
    EXPECT_EQ(e.StoredBytes(), before);
}

} // namespace
