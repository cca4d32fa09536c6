// Different bitmaps on different threads: each thread's generator, memory
// account and callback are its own, so concurrent calls give the pictures
// that the same calls give one after another. Rows computed on workers keep
// the pixels, the progress and the cancel of the calling thread alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/workers.h"

#include "catalog/catalog.h"
#include "support/catalog_run.h"
#include "support/host.h"

namespace {

std::vector<uint8_t> RunCase(const fx::catalog::Effect &e, const fx::catalog::Case &c, uint32_t seed) {
    fxtest::TestBitmap b = fxtest::TestBitmap::Card(64, 48, {"bgr24", 24, PLAT_ORDER_BGR});
    PlatSrand(seed);
    EXPECT_EQ(fxtest::InvokeCase(e, c, b.get()), RC_SUCCESS);
    return b.StoredBytes();
}

// The host threads share one worker pool when each asks for workers.
void ConcurrentCallsMatchSequentialOnes(int32_t workers) {
    fxtest::PinnedClock clock;
    for (const fx::catalog::Effect *e : fx::catalog::Effects())
        for (const fx::catalog::Case &c : e->cases) {
            constexpr int kThreads = 4;
            std::vector<std::vector<uint8_t>> expected, got(kThreads);
            for (int t = 0; t < kThreads; ++t) expected.push_back(RunCase(*e, c, 100 + t));
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    fxtest::WorkerThreads pool(workers);
                    for (int repeat = 0; repeat < 3; ++repeat) got[t] = RunCase(*e, c, 100 + t);
                });
            for (std::thread &t : threads) t.join();
            for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected[t]) << e->name << "/" << c.name;
        }
}

TEST(Threads, ConcurrentCallsMatchSequentialOnes) { ConcurrentCallsMatchSequentialOnes(1); }
TEST(Threads, ConcurrentCallsWithWorkersMatchSequentialOnes) { ConcurrentCallsMatchSequentialOnes(3); }

// Stops at the first report of 50 % or more; counts reports after it.
struct HalfwayStop {
    static constexpr int kCode = -555;
    int32_t stoppedAt = -1;
    int64_t after = 0;
    static int FX_API Callback(int32_t percent, void *user) {
        auto *self = static_cast<HalfwayStop *>(user);
        if (self->stoppedAt >= 0) {
            ++self->after;
            return kCode;
        }
        if (percent < 50) return RC_SUCCESS;
        self->stoppedAt = percent;
        return kCode;
    }
};

// Every catalog case, tall enough that many rows are in flight: the
// progress reports are those of one thread, and a stop at 50 % returns the
// callback's code at once, with no worker still running and nothing left.
TEST(Threads, WorkersKeepProgressAndStopPromptly) {
    fxtest::PinnedClock clock;
    for (const fx::catalog::Effect *e : fx::catalog::Effects())
        for (const fx::catalog::Case &c : e->cases) {
            const std::string name = std::string(e->name) + "/" + c.name;
            const auto percents = [&](int32_t workers) {
                fxtest::WorkerThreads pool(workers);
                fxtest::TestBitmap b = fxtest::TestBitmap::Card(64, 160, {"bgr24", 24, PLAT_ORDER_BGR});
                fxtest::ProgressRecorder recorder;
                PlatSrand(7);
                EXPECT_EQ(fxtest::InvokeCase(*e, c, b.get()), RC_SUCCESS) << name;
                return recorder.percents();
            };
            const std::vector<int32_t> alone = percents(1);
            EXPECT_EQ(percents(7), alone) << name;

            fxtest::WorkerThreads pool(7);
            fxtest::TestBitmap b = fxtest::TestBitmap::Card(64, 160, {"bgr24", 24, PLAT_ORDER_BGR});
            fx::catalog::Values values;
            ASSERT_TRUE(fxtest::BindCaseFor(*e, c, b.get(), &values));
            HalfwayStop stop;
            PlatStatusCallback previous = nullptr;
            void *previousUser = nullptr;
            PlatExchangeStatusCallback(&HalfwayStop::Callback, &stop, &previous, &previousUser);
            int rc;
            {
                fxtest::MemoryCheck memory;
                PlatSrand(7);
                rc = e->invoke(b.get(), values);
                EXPECT_EQ(memory.OutstandingBlocks(), 0) << name;
            }
            EXPECT_EQ(fx::diag::BusyWorkers(), 0) << name;
            PlatExchangeStatusCallback(previous, previousUser, nullptr, nullptr);
            const bool reachesHalf = !alone.empty() && *std::max_element(alone.begin(), alone.end()) >= 50;
            EXPECT_EQ(rc, reachesHalf ? HalfwayStop::kCode : RC_SUCCESS) << name;
            EXPECT_EQ(stop.after, 0) << name << ": reports after the stop";
        }
}

} // namespace
