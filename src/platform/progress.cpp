// The per-thread status callback and the progress arithmetic.
#include "platform/progress.h"

#include <algorithm>

#include "platform/diagnostics.h"

namespace fx {
namespace {

// Callback and user pointer are kept per thread, so an exchange on one thread leaves the reports
// of others alone.
thread_local PlatStatusCallback t_callback = nullptr;
thread_local void *t_user = nullptr;
thread_local int64_t t_unchanged = 0;

constexpr uint32_t kBlockMagic = 0x50524f47u;

// What PlatProgressInit keeps in the caller's 32-byte block.
struct ProgressBlock {
    uint32_t magic;
    int32_t lastPercent;
};
static_assert(sizeof(ProgressBlock) <= 32);

} // namespace

namespace diag {
int64_t UnchangedSignals() { return t_unchanged; }
} // namespace diag

namespace plat {

PlatStatusCallback CurrentCallback(void **user) {
    if (user != nullptr) *user = t_user;
    return t_callback;
}

int StartProgress(ProgressState &state, int32_t first, int32_t last, int64_t units) {
    state = ProgressState{};
    state.callback = CurrentCallback(&state.user);
    first = std::clamp(first, 0, 100);
    // A reversed span collapses to its start: 80 to 20 becomes 80 to 80, and the report stays
    // there.
    last = std::clamp(last, first, 100);
    const auto span = static_cast<uint32_t>(last - first);
    // Zero or negative units count as one step, which keeps the denominator from being 0.
    const auto steps = static_cast<uint32_t>(std::clamp<int64_t>(units, 1, INT32_MAX));
    state.percent = static_cast<uint32_t>(first);
    state.last = static_cast<uint32_t>(last);
    // Integer steps with a carried remainder avoid drift: 0 to 100 over 30 units gives 3 percent
    // per unit and 10/30 left over, so three units make 9 + 30/30 = 10 percent.
    state.wholeStep = span / steps;
    state.fractionStep = span % steps;
    state.denominator = steps;
    if (state.callback != nullptr) state.lastResult = state.callback(first, state.user);
    return state.lastResult;
}

int AdvanceProgressState(ProgressState &state, uint32_t units) {
    if (state.callback == nullptr) return state.lastResult;
    uint64_t percent = state.percent + uint64_t{units} * state.wholeStep;
    const uint64_t remainder = state.remainder + uint64_t{units} * state.fractionStep;
    percent += remainder / state.denominator;
    state.remainder = static_cast<uint32_t>(remainder % state.denominator);
    percent = std::min<uint64_t>(percent, state.last);
    // The remainder is already stored, so advances of less than one percent add up until one moves
    // the report.
    if (percent == state.percent) return state.lastResult;
    state.percent = static_cast<uint32_t>(percent);
    state.lastResult = state.callback(static_cast<int32_t>(state.percent), state.user);
    return state.lastResult;
}

} // namespace plat
} // namespace fx

using namespace fx;

extern "C" {

int FX_API PlatExchangeStatusCallback(PlatStatusCallback callback, void *user,
                                      PlatStatusCallback *oldCallback, void **oldUser) {
    // The old pair goes out before the new one goes in, so the caller can restore it with a second
    // exchange.
    if (oldCallback != nullptr) *oldCallback = t_callback;
    if (oldUser != nullptr) *oldUser = t_user;
    t_callback = callback;
    t_user = user;
    return RC_SUCCESS;
}

int FX_API PlatProgressInit(void *block) {
    if (block == nullptr) return RC_NULL_ARGUMENT;
    *static_cast<ProgressBlock *>(block) = ProgressBlock{kBlockMagic, -1};
    return RC_SUCCESS;
}

int FX_API PlatProgressReport(void *block, int32_t percent) {
    if (block == nullptr) return RC_NULL_ARGUMENT;
    auto *b = static_cast<ProgressBlock *>(block);
    // The magic marks a block that PlatProgressInit has filled; other contents are refused before
    // lastPercent is written.
    if (b->magic != kBlockMagic) return PLAT_ERR_BAD_STATE;
    // Kept even when the thread has no callback to tell.
    b->lastPercent = std::clamp(percent, 0, 100);
    if (t_callback == nullptr) return RC_SUCCESS;
    return t_callback(b->lastPercent, t_user);
}

int FX_API PlatSignalUnchanged(void) {
    ++t_unchanged;
    return RC_SUCCESS;
}

} // extern "C"
