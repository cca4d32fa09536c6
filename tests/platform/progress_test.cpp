// Progress: what each row start reports, how puts move the percentage, how a
// callback result stops the work, and the callback and report calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "support/host.h"

using fxtest::ProgressRecorder;
using fxtest::RowAccess;
using fxtest::TestBitmap;

namespace {

struct StartCase {
    const char *what;
    bool withRegion; // rows 5..16 of the bitmap
    std::function<int(RowContext)> start;
    int32_t first, last, rows;
};

const RECT kRect7{0, 3, 10, 10};
const RECT kRect25{2, 0, 8, 25};

std::vector<StartCase> StartCases() {
    return {
        {"Start", false, [](RowContext c) { return PlatRowStart(c); }, 0, 100, 40},
        {"Region", true, [](RowContext c) { return PlatRowStartRegion(c); }, 0, 100, 12},
        {"Region without a region", false, [](RowContext c) { return PlatRowStartRegion(c); }, 0, 100, 40},
        {"Range", false, [](RowContext c) { return PlatRowStartRange(c, 20, 60); }, 20, 60, 40},
        {"Range narrower than the rows", false, [](RowContext c) { return PlatRowStartRange(c, 50, 53); }, 50, 53, 40},
        {"RegionRange", true, [](RowContext c) { return PlatRowStartRegionRange(c, 10, 30); }, 10, 30, 12},
        {"RectRange", false, [](RowContext c) { return PlatRowStartRectRange(c, 40, 90, &kRect7); }, 40, 90, 7},
        {"Rect", true, [](RowContext c) { return PlatRowStartRect(c, &kRect25); }, 0, 100, 25},
    };
}

TestBitmap Subject(bool withRegion) {
    TestBitmap b(10, 40, 8);
    if (withRegion) fxtest::SetRegionRect(b.get(), 2, 5, 8, 17);
    return b;
}

// A start reports its first percentage; each put then moves it on, never
// back, and the last of as many puts as the span has rows lands exactly on
// the span's end (not before).
TEST(RowProgress, EachStartSpreadsItsSpanOverItsRows) {
    for (const StartCase &c : StartCases()) {
        SCOPED_TRACE(c.what);
        TestBitmap b = Subject(c.withRegion);
        ProgressRecorder recorder;
        RowAccess rows(b.get());
        ASSERT_EQ(c.start(rows.ctx()), RC_SUCCESS);
        ASSERT_EQ(recorder.percents(), std::vector<int32_t>{c.first});
        for (int32_t i = 0; i < c.rows; ++i) {
            ASSERT_EQ(rows.Get(i), RC_SUCCESS);
            ASSERT_EQ(rows.Put(i), RC_SUCCESS);
            const std::vector<int32_t> &p = recorder.percents();
            ASSERT_GE(p.back(), p[p.size() > 1 ? p.size() - 2 : 0]) << "after put " << i;
            if (i + 1 < c.rows) {
                ASSERT_LT(p.back(), c.last) << "after put " << i;
            }
        }
        EXPECT_EQ(recorder.percents().back(), c.last);
        EXPECT_GT(recorder.calls(), 1);
    }
}

// More puts than the span has rows: the report stops at the span's end and
// the callback is not called again once it is there.
TEST(RowProgress, NeverReportsPastItsSpansEnd) {
    struct Case {
        int32_t first, last, rows, puts;
    };
    const Case cases[] = {{40, 90, 3, 10}, {0, 100, 7, 9}, {81, 100, 154, 156}, {0, 100, 1, 40}, {50, 50, 2, 5}};
    for (const Case &c : cases) {
        TestBitmap b(4, 40, 8);
        ProgressRecorder recorder;
        RowAccess rows(b.get());
        const RECT rect{0, 0, 1, c.rows};
        ASSERT_EQ(PlatRowStartRectRange(rows.ctx(), c.first, c.last, &rect), RC_SUCCESS);
        for (int32_t i = 0; i < c.puts; ++i) ASSERT_EQ(rows.Put(i % 40), RC_SUCCESS);
        const std::vector<int32_t> &p = recorder.percents();
        EXPECT_EQ(p.back(), c.last) << c.rows;
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << c.rows;
        EXPECT_EQ(std::count(p.begin(), p.end(), c.last), 1) << c.rows;
    }
}

TEST(RowProgress, CallbackResultIsReturnedByTheStartOrThePut) {
    for (const StartCase &c : StartCases()) {
        SCOPED_TRACE(c.what);
        TestBitmap b = Subject(c.withRegion);
        ProgressRecorder recorder(1, -777);
        RowAccess rows(b.get());
        EXPECT_EQ(c.start(rows.ctx()), -777);
    }
    // Forty rows over 0..100 report on every put: the third report is the
    // second put's.
    TestBitmap b = Subject(false);
    ProgressRecorder recorder(3, RC_EMPTY_REGION);
    RowAccess rows(b.get());
    ASSERT_EQ(PlatRowStart(rows.ctx()), RC_SUCCESS);
    EXPECT_EQ(rows.Put(0), RC_SUCCESS);
    EXPECT_EQ(rows.Put(1), RC_EMPTY_REGION);
}

TEST(RowProgress, NoReportsWithoutAStart) {
    TestBitmap b = Subject(false);
    ProgressRecorder recorder;
    RowAccess rows(b.get());
    for (int32_t y = 0; y < b.height(); ++y) ASSERT_EQ(rows.Put(y), RC_SUCCESS);
    EXPECT_EQ(recorder.calls(), 0);
}

TEST(ProgressReport, ReportsThroughTheThreadCallback) {
    alignas(8) unsigned char block[32] = {};
    EXPECT_EQ(PlatProgressReport(block, 10), PLAT_ERR_BAD_STATE); // not initialised
    EXPECT_EQ(PlatProgressInit(nullptr), RC_NULL_ARGUMENT);
    EXPECT_EQ(PlatProgressReport(nullptr, 10), RC_NULL_ARGUMENT);
    ASSERT_EQ(PlatProgressInit(block), RC_SUCCESS);
    EXPECT_EQ(PlatProgressReport(block, 10), RC_SUCCESS); // no callback installed
    {
        ProgressRecorder recorder(3, -5);
        EXPECT_EQ(PlatProgressReport(block, 25), RC_SUCCESS);
        EXPECT_EQ(PlatProgressReport(block, 70), RC_SUCCESS);
        EXPECT_EQ(PlatProgressReport(block, 90), -5);
        EXPECT_EQ(recorder.percents(), (std::vector<int32_t>{25, 70, 90}));
    }
}

int FX_API First(int32_t, void *) { return RC_SUCCESS; }
int FX_API Second(int32_t, void *) { return RC_SUCCESS; }

TEST(StatusCallback, ExchangeGivesBackTheOldOneAndIsPerThread) {
    int one = 1, two = 2;
    PlatStatusCallback old = &Second;
    void *oldUser = &two;
    ASSERT_EQ(PlatExchangeStatusCallback(&First, &one, &old, &oldUser), RC_SUCCESS);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(oldUser, nullptr);
    ASSERT_EQ(PlatExchangeStatusCallback(&Second, &two, &old, &oldUser), RC_SUCCESS);
    EXPECT_EQ(old, &First);
    EXPECT_EQ(oldUser, &one);

    // Another thread starts with no callback and its own does not leak here.
    PlatStatusCallback seen = &First;
    std::thread([&] {
        PlatExchangeStatusCallback(&First, &one, &seen, nullptr);
    }).join();
    EXPECT_EQ(seen, nullptr);

    ASSERT_EQ(PlatExchangeStatusCallback(nullptr, nullptr, &old, &oldUser), RC_SUCCESS);
    EXPECT_EQ(old, &Second);
    EXPECT_EQ(oldUser, &two);
}

} // namespace
