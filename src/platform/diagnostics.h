// Test-host hooks of the platform layer: the per-thread memory account and
// the fault switches. Not part of the shared library's exports.
#pragma once

#include <cstdint>

namespace fx::diag {

struct MemoryAccount {
    int64_t blocks = 0;      // outstanding blocks
    int64_t bytes = 0;       // outstanding bytes
    int64_t allocations = 0; // successful allocations so far
};

MemoryAccount Memory();

// The operations the switch can make fail.
enum class Fault { Alloc, RowGet, RowPut, RowStart, Count };

// Makes the nth call (1-based) of that kind from now on fail; 0 disarms.
void ArmFault(Fault kind, int64_t nth);
void DisarmFaults();
// Calls of that kind since the last ArmFault/ResetCalls of this thread.
int64_t Calls(Fault kind);
void ResetCalls();

// Fills every block this thread allocates without clearing (PlatAllocMemory,
// row buffers) with the byte `value` from now on, so that a test can show
// an effect's output does not depend on what fresh memory held; -1 (the
// start) leaves them as they come.
void SetFreshBlockPattern(int value);

// Large blocks released on a host thread are kept for its next request of a
// fitting size (and freed when the thread ends); they are not outstanding.
// Blocks kept now by all threads, and freeing those of the calling thread.
int64_t KeptBlocks();
void ReleaseKeptBlocks();

// Times PlatSignalUnchanged was called on this thread.
int64_t UnchangedSignals();

// Internal: counts one call of the kind and says whether it must fail.
bool ShouldFail(Fault kind);

} // namespace fx::diag
