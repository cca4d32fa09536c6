// Tick count and calendar clock, each of which a host or test can pin.
#include <atomic>
#include <chrono>

#include "fx/platform.h"

namespace {

// Each clock pairs a value with a pinned flag: the getters return the value while the flag is set
// and otherwise read the standard clock.
std::atomic<bool> g_ticksPinned{false};
std::atomic<uint32_t> g_ticks{0};
std::atomic<bool> g_timePinned{false};
std::atomic<int64_t> g_time{0};

} // namespace

extern "C" {

uint32_t FX_API PlatTickCount(void) {
    if (g_ticksPinned.load()) return g_ticks.load();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps to 0 about every 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int64_t FX_API PlatCalendarTime(void) {
    if (g_timePinned.load()) return g_time.load();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

void FX_API PlatPinTickCount(int pinned, uint32_t milliseconds) {
    // The value goes in before the flag, so a reader that sees the new pin also sees its value.
    g_ticks.store(milliseconds);
    g_ticksPinned.store(pinned != 0);
}

void FX_API PlatPinCalendarTime(int pinned, int64_t seconds) {
    g_time.store(seconds);
    g_timePinned.store(pinned != 0);
}

} // extern "C"
