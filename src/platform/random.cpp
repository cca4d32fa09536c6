// The classic C runtime generator, one per thread, so a seed gives the same
// picture on every system.
#include "platform/random.h"

#include "fx/platform.h"

namespace {

// Effects draw once or twice per sample: keep the state one instruction away
// rather than behind a call to the dynamic TLS resolver.
#if defined(__GNUC__)
#define FX_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define FX_FAST_TLS
#endif

thread_local uint32_t t_state FX_FAST_TLS = 1;

} // namespace

namespace fx::plat {

uint32_t LoadRandState() { return t_state; }
void StoreRandState(uint32_t state) { t_state = state; }

} // namespace fx::plat

extern "C" {

int FX_API PlatRand(void) {
    fx::plat::RandRun run;
    return run.Next();
}

void FX_API PlatSrand(uint32_t seed) { t_state = seed; }

} // extern "C"
