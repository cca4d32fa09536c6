// The worker setting: per thread, checked, and no thread until a host asks.
#include <gtest/gtest.h>

#include <thread>

#include "fx/fx.h"
#include "platform/workers.h"
#include "support/host.h"

namespace {

// Runs first in its own process (each test is its own ctest case): an
// effect at the default setting starts no thread; one with workers does.
TEST(Workers, NoThreadUntilAHostAsks) {
    fxtest::TestBitmap b = fxtest::TestBitmap::Card(64, 48, {"bgr24", 24, PLAT_ORDER_BGR});
    ASSERT_EQ(Fx_SwirlBitmap(b.get(), 90, POINT{32, 24}), RC_SUCCESS);
    EXPECT_EQ(fx::diag::PoolThreads(), 0);
    {
        fxtest::WorkerThreads pool(4);
        ASSERT_EQ(Fx_SwirlBitmap(b.get(), 90, POINT{32, 24}), RC_SUCCESS);
    }
    EXPECT_EQ(fx::diag::PoolThreads(), 3); // the calling thread is the fourth
    EXPECT_EQ(fx::diag::BusyWorkers(), 0);
    // Reused, not grown, by a later call asking for fewer.
    fxtest::WorkerThreads pool(2);
    ASSERT_EQ(Fx_SwirlBitmap(b.get(), 90, POINT{32, 24}), RC_SUCCESS);
    EXPECT_EQ(fx::diag::PoolThreads(), 3);
}

TEST(Workers, SettingIsPerThreadAndChecked) {
    EXPECT_EQ(PlatGetWorkerThreads(), 1);
    EXPECT_EQ(PlatSetWorkerThreads(0), RC_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(PlatSetWorkerThreads(-3), RC_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(PlatSetWorkerThreads(257), RC_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(PlatGetWorkerThreads(), 1);
    ASSERT_EQ(PlatSetWorkerThreads(256), RC_SUCCESS);
    EXPECT_EQ(PlatGetWorkerThreads(), 256);
    int32_t other = 0;
    std::thread([&] { other = PlatGetWorkerThreads(); }).join();
    EXPECT_EQ(other, 1);
    ASSERT_EQ(PlatSetWorkerThreads(1), RC_SUCCESS);
}

} // namespace
