// The classic C runtime generator, one per thread, so a seed gives the same
// picture on every system.
#include "fx/platform.h"

namespace {
thread_local uint32_t t_state = 1;
} // namespace

extern "C" {

int FX_API PlatRand(void) {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void FX_API PlatSrand(uint32_t seed) { t_state = seed; }

} // extern "C"
