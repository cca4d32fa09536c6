// The rectangle start whose puts honour the region: progress over the
// rectangle's rows, writes only inside the region.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rowaccess.h"
#include "support/host.h"

using fxtest::ProgressRecorder;
using fxtest::RowAccess;
using fxtest::TestBitmap;

namespace {

TEST(StartRectForRegion, PutsStayInsideTheRegionAndProgressFollowsTheRectangle) {
    for (const bool withRegion : {true, false}) {
        SCOPED_TRACE(withRegion ? "region" : "no region");
        TestBitmap b(12, 10, 24), white(12, 10, 24);
        b.FillNoise(3);
        ASSERT_EQ(PlatFillBitmap(white.get(), 0xFFFFFF), RC_SUCCESS);
        if (withRegion) fxtest::SetRegionEllipse(b.get(), 1, 1, 11, 9);
        const TestBitmap before = b.Clone();
        // The rectangle spans the full width, so only its rows 2..5 and the region limit what is
        // written. Over 10..50 each of the four puts adds 10.
        const RECT rect{0, 2, 12, 6}; // four rows of progress
        ProgressRecorder recorder;
        {
            RowAccess rows(b.get()), from(white.get());
            ASSERT_EQ(fx::plat::StartRectForRegion(rows.ctx(), 10, 50, &rect), RC_SUCCESS);
            for (int32_t y = rect.top; y < rect.bottom; ++y) {
                ASSERT_EQ(from.Get(y), RC_SUCCESS);
                // All 36 bytes, 12 pixels of 3, are overwritten with white and the row of b is
                // never fetched first. Keeping the pixels outside the region is therefore up to
                // the put alone.
                std::memcpy(rows.buffer(), from.buffer(), 36);
                ASSERT_EQ(rows.Put(y), RC_SUCCESS);
            }
        }
        // The start reports 10 and the puts 20 to 50, the same with or without a region.
        EXPECT_EQ(recorder.percents(), (std::vector<int32_t>{10, 20, 30, 40, 50}));
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                // Without a region each pixel counts as inside, so the rectangle's rows turn white
                // completely.
                const bool written = y >= rect.top && y < rect.bottom && fxtest::InRegion(b.get(), x, y);
                ASSERT_EQ(b.Sample(x, y, 1), written ? 255u : before.Sample(x, y, 1)) << x << "," << y;
            }
    }
    TestBitmap b(3, 3, 24);
    RowAccess rows(b.get());
    EXPECT_EQ(fx::plat::StartRectForRegion(rows.ctx(), 0, 100, nullptr), RC_NULL_ARGUMENT);
    const RECT rect{0, 0, 3, 3};
    // A null context gives a bad state, unlike the null rectangle above, which is a null argument.
    EXPECT_EQ(fx::plat::StartRectForRegion(nullptr, 0, 100, &rect), PLAT_ERR_BAD_STATE);
}

} // namespace
