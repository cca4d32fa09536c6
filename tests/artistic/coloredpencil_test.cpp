// Coloured pencil: argument checks in order, single pixels worked out by
// hand on every sample width, flat areas and regions.
#include <gtest/gtest.h>

#include "support/effect_checks.h"
#include "support/host.h"

using fxtest::Depth;
using fxtest::TestBitmap;
using fxtest::kGray8, fxtest::kGray16, fxtest::kBgr24, fxtest::kBgr32, fxtest::kBgr48;

namespace {

// Rows pair a wrong argument with another that would give a different answer, so the returned code
// shows which check ran first. The first row has both a wrong structSize and strength 0: if the
// strength were looked at first it would return RC_SUCCESS.
TEST(ColoredPencil, ChecksInOrderAndChangeNothing) {
    struct Case {
        const char *what;
        Depth depth;
        uint32_t structSize, extraFlags, strength, size;
        int expected;
    };
    const Case cases[] = {
        {"size before strength 0", kBgr24, 100, 0, 0, 0, RC_WRONG_STRUCT_SIZE},
        {"grey 32 before strength 0", {"", 32, 2}, 168, 0, 0, 0, RC_GRAY32_NOT_SUPPORTED},
        {"strength 0 before storage and size", kBgr24, 168, 0x200, 0, 101, RC_SUCCESS},
        {"storage kind", kBgr24, 168, 0x200, 50, 101, RC_STORAGE_NOT_SUPPORTED},
        {"size 101", kBgr24, 168, 0, 50, 101, RC_BAD_PARAMETER},
        {"strength 101", kBgr24, 168, 0, 101, 3, RC_BAD_PARAMETER},
        {"size 0 runs and changes nothing", kBgr32, 168, 0, 100, 0, RC_SUCCESS},
    };
    EXPECT_EQ(Fx_ColoredPencilBitmap(nullptr, 50, 3), RC_NULL_ARGUMENT);
    for (const Case &c : cases) {
        int64_t signals = 0, signalled = 0;
        // The signal counter is read inside the callback, right before and right after the call,
        // so anything the helper does to the bitmap outside the callback can't shift the count.
        const fxtest::DamagedCall r = fxtest::CallDamaged({6, 5, c.depth, 3, c.structSize, c.extraFlags}, [&](BitmapRecord *b) {
            signals = fx::diag::UnchangedSignals();
            const int rc = Fx_ColoredPencilBitmap(b, c.strength, c.size);
            signalled = fx::diag::UnchangedSignals();
            return rc;
        }, c.what);
        EXPECT_EQ(r.code, c.expected) << c.what;
        // The comparison adds 0 or 1: strength 0 that succeeds must signal "unchanged" exactly
        // once, while the last row, size 0 at strength 100, also succeeds but must signal nothing.
        EXPECT_EQ(signalled, signals + (c.strength == 0 && c.expected == RC_SUCCESS)) << c.what;
        EXPECT_TRUE(r.pixelsKept) << c.what;
    }
    TestBitmap unallocated(4, 4, kBgr24);
    // Only the storage is released here and the record stays usable, so the call gets past the
    // null check and has to fail later. Just the sign of the code is pinned.
    PlatFreeBitmap(unallocated.get());
    EXPECT_LT(Fx_ColoredPencilBitmap(unallocated.get(), 50, 2), 0) << "the copy refuses a bitmap without storage";
}

// Three pixels in a row, size 1: the middle one's neighbourhood is all three.
TEST(ColoredPencil, MiddlePixelAgainstTheRuleWorkedByHand) {
    struct Case {
        Depth depth;
        uint32_t strength;
        std::vector<std::vector<uint32_t>> channels; // per channel: left, middle, right
        std::vector<uint32_t> expected;              // the middle pixel afterwards
    };
    // Green 240 at strength 100: d = 230 and e = 1 / (230 / sqrt(241) / 3 + 1) = 0.168, so e 15 -
    // 240 230 / 255 + 240 = 26.06, cut to 26. The 16-bit values fit the same rule with 65535 for
    // 255 and 48 for 3: 1200 with d = 200 has e = 0.8927 and gains 28713 at strength 50. Three
    // equal samples stay as they are, hence the 0 for blue.
    const Case cases[] = {
        // d = 150, e = 1 / (150 / sqrt(51) / 3 + 1): 0.5 (e 205 - 50 150 / 255) + 50 = 48.
        {kGray8, 50, {{100, 50, 200}}, {48}},
        {kGray16, 50, {{1000, 1200, 1100}}, {29913}},
        // Blue darkens, green (the maximum, far from the rest) darkens hard,
        // red (close to both) whitens, the fourth sample follows the rule too.
        {kBgr32, 100, {{100, 50, 200}, {10, 240, 30}, {200, 201, 199}, {90, 130, 120}}, {46, 26, 251, 167}},
        {kBgr24, 100, {{0, 0, 0}, {10, 240, 30}, {200, 201, 199}}, {0, 26, 251}},
        {kBgr48, 100, {{100 * 257, 50 * 257, 200 * 257}, {10 * 257, 240 * 257, 30 * 257}, {1000, 1200, 1100}},
         {11807, 6694, 58626}},
    };
    for (const Case &c : cases) {
        TestBitmap b(3, 1, c.depth);
        const int32_t step = b.PixelStep();
        // The loops below index channels by sample number, so a row with the wrong number of
        // channels has to stop the test here, not read past the vector.
        ASSERT_EQ(static_cast<size_t>(step), c.channels.size()) << c.depth.name;
        std::vector<uint32_t> row(static_cast<size_t>(3 * step));
        // Turns the per-channel table into interleaved samples: sample s of pixel x goes to x *
        // step + s.
        for (int32_t s = 0; s < step; ++s)
            for (int32_t x = 0; x < 3; ++x) row[static_cast<size_t>(x * step + s)] = c.channels[s][x];
        b.SetRow(0, row);
        ASSERT_EQ(Fx_ColoredPencilBitmap(b.get(), c.strength, 1), RC_SUCCESS);
        for (int32_t s = 0; s < step; ++s) EXPECT_EQ(b.Sample(1, 0, s), c.expected[s]) << c.depth.name << " sample " << s;
    }
}

TEST(ColoredPencil, FlatAreasStayAndRegionsBound) {
    TestBitmap flat(9, 7, kBgr24);
    PlatFillBitmap(flat.get(), 0x336699);
    const auto before = flat.StoredBytes();
    ASSERT_EQ(Fx_ColoredPencilBitmap(flat.get(), 100, 4), RC_SUCCESS);
    EXPECT_EQ(flat.StoredBytes(), before) << "d = 0 leaves every sample";

    for (const Depth &depth : {kGray8, kBgr48}) {
        TestBitmap b = TestBitmap::Card(20, 14, depth);
        // Cloned before the region is set, so this copy is processed in full and serves as the
        // reference for pixels inside the ellipse.
        TestBitmap whole = b.Clone();
        ASSERT_EQ(Fx_ColoredPencilBitmap(whole.get(), 80, 3), RC_SUCCESS);
        fxtest::SetRegionEllipse(b.get(), 3, 2, 17, 12);
        const auto original = b.Samples();
        ASSERT_EQ(Fx_ColoredPencilBitmap(b.get(), 80, 3), RC_SUCCESS);
        const auto after = b.Samples(), full = whole.Samples();
        const int32_t step = b.PixelStep();
        int changed = 0;
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 20; ++x)
                for (int32_t s = 0; s < step; ++s) {
                    const size_t i = (static_cast<size_t>(y) * 20 + x) * step + s;
                    // Inside, the neighbourhood reaches outside the region just as without one.
                    EXPECT_EQ(after[i], fxtest::InRegion(b.get(), x, y) ? full[i] : original[i]) << depth.name;
                    changed += after[i] != original[i];
                }
        // Without this an effect that did nothing inside the ellipse could hide behind a mostly
        // matching comparison.
        EXPECT_GT(changed, 0) << depth.name;
    }
}

} // namespace
