// PlatRowSkip: rows counted as done for progress exactly as puts would,
// with nothing written.
#include <gtest/gtest.h>

#include "support/host.h"

using fxtest::ProgressRecorder;
using fxtest::RowAccess;
using fxtest::TestBitmap;

namespace {

// Percentages heard over a 0..100 start on `rows` rows, with the rows
// marked in `skipped` skipped (in runs) rather than put.
std::vector<int32_t> Heard(int32_t rows, const std::vector<bool> &skipped, int32_t first, int32_t last) {
    TestBitmap b(4, rows, 24);
    ProgressRecorder recorder;
    RowAccess access(b.get());
    EXPECT_EQ(PlatRowStartRange(access.ctx(), first, last), RC_SUCCESS);
    for (int32_t y = 0; y < rows;) {
        if (!skipped[y]) {
            EXPECT_EQ(access.Put(y), RC_SUCCESS);
            ++y;
            continue;
        }
        int32_t run = 0;
        while (y + run < rows && skipped[y + run]) ++run;
        EXPECT_EQ(PlatRowSkip(access.ctx(), run), RC_SUCCESS);
        y += run;
    }
    return recorder.percents();
}

TEST(RowSkip, ReportsWhatPutsWouldReport) {
    struct SkipCase {
        int32_t rows, first, last;
    };
    for (const SkipCase &c : {SkipCase{10, 0, 100}, SkipCase{250, 0, 100}, SkipCase{7, 20, 23}, SkipCase{3, 0, 100}}) {
        SCOPED_TRACE(c.rows);
        std::vector<bool> none(static_cast<size_t>(c.rows), false), mixed = none, all(none.size(), true);
        for (int32_t y = 0; y < c.rows; ++y) mixed[y] = (y % 5) >= 2;
        const std::vector<int32_t> puts = Heard(c.rows, none, c.first, c.last);
        EXPECT_EQ(Heard(c.rows, mixed, c.first, c.last), puts);
        EXPECT_EQ(Heard(c.rows, all, c.first, c.last), puts);
        EXPECT_EQ(puts.back(), c.last);
    }
}

TEST(RowSkip, WritesNothingAndStopsOnTheCallbacksResult) {
    TestBitmap b = TestBitmap::Card(6, 10, {"bgr24", 24, PLAT_ORDER_BGR});
    const std::vector<uint8_t> stored = b.StoredBytes();
    {
        // The fourth report is the third skipped row's: the skip stops there.
        ProgressRecorder recorder(4, -777);
        RowAccess access(b.get());
        ASSERT_EQ(PlatRowStart(access.ctx()), RC_SUCCESS);
        EXPECT_EQ(PlatRowSkip(access.ctx(), 8), -777);
        EXPECT_EQ(recorder.percents(), (std::vector<int32_t>{0, 10, 20, 30}));
    }
    EXPECT_EQ(b.StoredBytes(), stored);

    ProgressRecorder recorder;
    RowAccess access(b.get());
    EXPECT_EQ(PlatRowSkip(access.ctx(), 3), RC_SUCCESS); // never started: nothing heard
    EXPECT_TRUE(recorder.percents().empty());
    EXPECT_EQ(PlatRowSkip(access.ctx(), -1), PLAT_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PlatRowSkip(nullptr, 1), PLAT_ERR_BAD_STATE);
    ASSERT_EQ(PlatRowStart(access.ctx()), RC_SUCCESS);
    EXPECT_EQ(PlatRowSkip(access.ctx(), 0), RC_SUCCESS);
    EXPECT_EQ(recorder.percents(), std::vector<int32_t>{0});
}

} // namespace
