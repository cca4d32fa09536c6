// Progress reporting: the thread's status callback and the counters a row
// access keeps to spread a percentage span over its units of work.
#pragma once

#include <cstdint>

#include "fx/platform.h"

namespace fx::plat {

struct ProgressState {
    PlatStatusCallback callback = nullptr;
    void *user = nullptr;
    uint32_t percent = 0;
    uint32_t last = 100;      // the span's end: never reported past
    uint32_t remainder = 0;   // in 1/denominator percent
    uint32_t wholeStep = 0;   // percent per unit
    uint32_t fractionStep = 0;
    uint32_t denominator = 1; // never 0
    int32_t lastResult = RC_SUCCESS;
};

// Takes the thread's callback and spreads first..last percent over `units`
// steps (at least one), then reports the first percentage.
int StartProgress(ProgressState &state, int32_t first, int32_t last, int64_t units);

// Moves the report on by `units` and calls the callback when the
// percentage moved; returns the callback's result (or the last one). The
// report stops at the span's end however many units follow.
int AdvanceProgressState(ProgressState &state, uint32_t units);

// The calling thread's callback.
PlatStatusCallback CurrentCallback(void **user);

} // namespace fx::plat
