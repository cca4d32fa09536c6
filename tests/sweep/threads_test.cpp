// Different bitmaps on different threads: each thread's generator, memory
// account and callback are its own, so concurrent calls give the pictures
// that the same calls give one after another.
#include <gtest/gtest.h>

#include <thread>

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

TEST(Threads, ConcurrentCallsMatchSequentialOnes) {
    fxtest::PinnedClock clock;
    for (const fx::catalog::Effect *e : fx::catalog::Effects())
        for (const fx::catalog::Case &c : e->cases) {
            constexpr int kThreads = 4;
            std::vector<std::vector<uint8_t>> expected, got(kThreads);
            for (int t = 0; t < kThreads; ++t) expected.push_back(RunCase(*e, c, 100 + t));
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    for (int repeat = 0; repeat < 3; ++repeat) got[t] = RunCase(*e, c, 100 + t);
                });
            for (std::thread &t : threads) t.join();
            for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected[t]) << e->name << "/" << c.name;
        }
}

} // namespace
