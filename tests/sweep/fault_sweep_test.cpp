// The fault sweep: every catalog effect, with every allocation, row get, row
// put, row start and progress callback that a call makes failing in turn,
// must return the right code, leave nothing allocated, and give back the
// caller's orientation and status callback; with one thread and with rows
// computed on workers.
#include <gtest/gtest.h>

#include <string>

#include "catalog/catalog.h"
#include "support/catalog_run.h"
#include "support/host.h"

using fx::catalog::Case;
using fx::catalog::Effect;
using fx::diag::Fault;
using fxtest::TestBitmap;

namespace {

struct SweepPoint {
    const Effect *effect;
    const Case *cas;
    fxtest::Depth depth;
    bool framed; // a region attached and a turned view
    int32_t workers; // rows computed on workers when above 1
};

std::string Name(const SweepPoint &p) {
    std::string n = std::string(p.effect->name) + "_" + p.cas->name + "_" + p.depth.name + (p.framed ? "_framed" : "") +
                    (p.workers > 1 ? "_workers" + std::to_string(p.workers) : "");
    for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

void PrintTo(const SweepPoint &p, std::ostream *os) { *os << Name(p); }

std::vector<SweepPoint> AllPoints() {
    std::vector<SweepPoint> points;
    for (const Effect *e : fx::catalog::Effects())
        for (const Case &c : e->cases)
            for (const fxtest::Depth &d : fxtest::kEffectDepths)
                for (bool framed : {false, true})
                    for (int32_t workers : {1, 3}) points.push_back({e, &c, d, framed, workers});
    return points;
}

TestBitmap Subject(const SweepPoint &p) {
    TestBitmap b = TestBitmap::Card(19, 14, p.depth);
    if (p.framed) {
        fxtest::SetRegionEllipse(b.get(), 2, 1, 17, 13);
        EXPECT_EQ(PlatChangeOrientation(nullptr, b.get(), 168, 6, 0), RC_SUCCESS);
    }
    return b;
}

constexpr int kCallbackCode = -777;
constexpr Fault kKinds[] = {Fault::Alloc, Fault::RowGet, Fault::RowPut, Fault::RowStart};

int Expected(Fault kind) { return kind == Fault::Alloc ? RC_OUT_OF_MEMORY : PLAT_ERR_INJECTED_FAULT; }

class FaultSweep : public testing::TestWithParam<SweepPoint> {};

TEST_P(FaultSweep, EveryFailureIsCleanedUp) {
    const SweepPoint &p = GetParam();
    fxtest::PinnedClock clock;
    // With workers the calling thread still makes every allocation and row
    // call, so the same switches reach all of them.
    fxtest::WorkerThreads pool(p.workers);
    // Bound before anything is counted or armed: a bitmap argument's texture
    // is the caller's, not part of the call.
    fx::catalog::Values values;
    ASSERT_TRUE(fxtest::BindCaseFor(*p.effect, *p.cas, Subject(p).get(), &values));
    const auto run = [&](TestBitmap &b) {
        PlatSrand(1);
        return p.effect->invoke(b.get(), values);
    };

    int64_t calls[std::size(kKinds)];
    int64_t callbacks = 0;
    {
        TestBitmap b = Subject(p);
        fxtest::ProgressRecorder recorder;
        fxtest::MemoryCheck memory;
        fx::diag::ResetCalls();
        ASSERT_EQ(run(b), RC_SUCCESS);
        for (size_t k = 0; k < std::size(kKinds); ++k) calls[k] = fx::diag::Calls(kKinds[k]);
        callbacks = recorder.calls();
        EXPECT_EQ(memory.OutstandingBlocks(), 0);
        // Every effect allocates and writes rows; a sweep that reaches none tests nothing.
        EXPECT_GT(calls[0], 0);
        EXPECT_GT(calls[2] + callbacks, 0);
    }

    const auto expectClean = [&](TestBitmap &b, int rc, int expected, uint8_t orientation,
                                 const fxtest::ProgressRecorder &recorder, const fxtest::MemoryCheck &memory,
                                 const std::string &what) {
        EXPECT_EQ(rc, expected) << what;
        EXPECT_EQ(memory.OutstandingBlocks(), 0) << what;
        EXPECT_EQ(b->viewOrientation, orientation) << what;
        EXPECT_TRUE(recorder.Installed()) << what;
    };

    for (size_t k = 0; k < std::size(kKinds); ++k)
        for (int64_t n = 1; n <= calls[k]; ++n) {
            TestBitmap b = Subject(p);
            const uint8_t orientation = b->viewOrientation;
            fxtest::ProgressRecorder recorder;
            fxtest::MemoryCheck memory;
            int rc;
            {
                fxtest::ArmedFault fault(kKinds[k], n);
                rc = run(b);
            }
            expectClean(b, rc, Expected(kKinds[k]), orientation, recorder, memory,
                        "fault kind " + std::to_string(k) + " at call " + std::to_string(n));
        }

    for (int64_t n = 1; n <= callbacks; ++n) {
        TestBitmap b = Subject(p);
        const uint8_t orientation = b->viewOrientation;
        fxtest::ProgressRecorder recorder(n, kCallbackCode);
        fxtest::MemoryCheck memory;
        const int rc = run(b);
        expectClean(b, rc, kCallbackCode, orientation, recorder, memory, "callback " + std::to_string(n));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalog, FaultSweep, testing::ValuesIn(AllPoints()),
                         [](const testing::TestParamInfo<SweepPoint> &point) { return Name(point.param); });

} // namespace
