// Memory blocks with a per-thread account and the allocation fault switch.
#include "platform/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

// Large blocks (working copies of whole images) come straight from the
// system, asking for huge pages: far fewer page faults, and they arrive
// zeroed. The sanitizer build keeps them on the heap, where it can see them.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define FX_MAPPED_BLOCKS 1
#include <sys/mman.h>
#endif

#include "fx/platform.h"
#include "platform/diagnostics.h"
#include "platform/workers.h"

namespace fx {
namespace {

// Each block carries its size in front so the account can count bytes, and
// what it really holds (a kept block may serve a smaller request).
struct alignas(16) BlockHeader {
    size_t bytes;
    size_t capacity;
    uint64_t magic;
    uint64_t mapped;
};
constexpr uint64_t kBlockMagic = 0x66784d656d426c6bULL;
constexpr size_t kMappedFrom = size_t{8} << 20;
// A block being grown moves onto mapped pages much sooner: from there on
// growth moves pages instead of copying them, so the one copy made, and
// the moment both copies are held, stay small.
constexpr size_t kGrownMappedFrom = size_t{256} << 10;

struct FaultSwitch {
    int64_t armedAt[static_cast<int>(diag::Fault::Count)] = {};
    int64_t calls[static_cast<int>(diag::Fault::Count)] = {};
};

thread_local diag::MemoryAccount t_account;
thread_local FaultSwitch t_faults;
thread_local int t_freshPattern = -1;

} // namespace

namespace diag {

MemoryAccount Memory() { return t_account; }

void ArmFault(Fault kind, int64_t nth) {
    t_faults.armedAt[static_cast<int>(kind)] = nth;
    t_faults.calls[static_cast<int>(kind)] = 0;
}

void DisarmFaults() { t_faults = FaultSwitch{}; }

void SetFreshBlockPattern(int value) { t_freshPattern = value; }

int64_t Calls(Fault kind) { return t_faults.calls[static_cast<int>(kind)]; }

void ResetCalls() {
    for (auto &c : t_faults.calls) c = 0;
}

bool ShouldFail(Fault kind) {
    // Blocks and rows belong to the calling thread's account and switches;
    // a worker reaching here is a driver fault that would hide from the sweep.
    if (plat::OnWorkerThread()) std::abort();
    const int k = static_cast<int>(kind);
    const int64_t n = ++t_faults.calls[k];
    return t_faults.armedAt[k] != 0 && n == t_faults.armedAt[k];
}

} // namespace diag

namespace plat {

namespace {

void FreeBlock(BlockHeader *header) {
#if defined(FX_MAPPED_BLOCKS)
    if (header->mapped != 0) {
        munmap(header, sizeof(BlockHeader) + header->capacity);
        return;
    }
#endif
    std::free(header);
}

// The last large blocks a host thread released, kept for its next request
// of a fitting size: a working copy of the whole image made per call
// otherwise pays for fresh pages every time. The cache lies beneath the
// account and the fault switch (a request it serves counts and can fail as
// any other; a kept block is not outstanding). Worker threads neither
// allocate nor keep what they release.
constexpr size_t kKeptFrom = kMappedFrom;
constexpr size_t kKeptBytes = size_t{256} << 20; // a thread's whole cache
constexpr int kKeptSlots = 2;

struct BlockCache {
    BlockHeader *slots[kKeptSlots] = {}; // [0] the latest released
    size_t bytes = 0;
    bool closed = false; // the thread is ending: blocks go back at once
};
// Plain data, so that it stays usable while other thread-exit code runs;
// the closer below empties it.
thread_local BlockCache t_cache;
std::atomic<int64_t> g_keptBlocks{0};

void DropKept(int from) {
    for (int i = from; i < kKeptSlots; ++i) {
        if (BlockHeader *h = t_cache.slots[i]) {
            t_cache.slots[i] = nullptr;
            t_cache.bytes -= h->capacity;
            g_keptBlocks.fetch_sub(1, std::memory_order_relaxed);
            FreeBlock(h);
        }
    }
}

struct CacheCloser {
    CacheCloser() = default;
    CacheCloser(const CacheCloser &) = delete;
    CacheCloser &operator=(const CacheCloser &) = delete;
    ~CacheCloser() {
        t_cache.closed = true;
        DropKept(0);
    }
    // Touching the closer registers its destructor for this thread's exit.
    void Arm() { armed = true; }
    bool armed = false;
};
thread_local CacheCloser t_cacheCloser;

// A kept block of at least `bytes` and at most half as much again, the
// smallest such; null when none fits.
BlockHeader *TakeKept(size_t bytes) {
    if (bytes < kKeptFrom || t_cache.bytes == 0) return nullptr;
    int best = -1;
    for (int i = 0; i < kKeptSlots; ++i) {
        const BlockHeader *h = t_cache.slots[i];
        if (h == nullptr || h->capacity < bytes || h->capacity - bytes > bytes / 2) continue;
        if (best < 0 || h->capacity < t_cache.slots[best]->capacity) best = i;
    }
    if (best < 0) return nullptr;
    BlockHeader *h = t_cache.slots[best];
    for (int i = best; i + 1 < kKeptSlots; ++i) t_cache.slots[i] = t_cache.slots[i + 1];
    t_cache.slots[kKeptSlots - 1] = nullptr;
    t_cache.bytes -= h->capacity;
    g_keptBlocks.fetch_sub(1, std::memory_order_relaxed);
    return h;
}

// Keeps a released block when it is large and this is a host thread that
// is not ending; the oldest kept blocks go to stay within the bounds.
bool Keep(BlockHeader *h) {
    if (h->capacity < kKeptFrom || h->capacity > kKeptBytes || t_cache.closed || OnWorkerThread()) return false;
    t_cacheCloser.Arm();
    DropKept(kKeptSlots - 1);
    for (int i = kKeptSlots - 1; i > 0; --i) t_cache.slots[i] = t_cache.slots[i - 1];
    t_cache.slots[0] = h;
    t_cache.bytes += h->capacity;
    g_keptBlocks.fetch_add(1, std::memory_order_relaxed);
    for (int i = kKeptSlots - 1; i > 0 && t_cache.bytes > kKeptBytes; --i) DropKept(i);
    return true;
}

void *AllocateBlock(size_t bytes, bool zeroed) {
    if (bytes > kMaxBlock) return nullptr;
    const bool patterned = !zeroed && t_freshPattern >= 0;
    if (diag::ShouldFail(diag::Fault::Alloc)) return nullptr;
    BlockHeader *header = TakeKept(bytes);
#if defined(FX_MAPPED_BLOCKS)
    if (header == nullptr && bytes >= kMappedFrom) {
        void *p = mmap(nullptr, sizeof(BlockHeader) + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        madvise(p, sizeof(BlockHeader) + bytes, MADV_HUGEPAGE);
        header = static_cast<BlockHeader *>(p);
        header->capacity = bytes;
        header->mapped = 1;
        zeroed = false; // fresh pages are zero already
    }
#endif
    if (header == nullptr) {
        header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + bytes));
        if (header == nullptr) return nullptr;
        header->capacity = bytes;
        header->mapped = 0;
    }
    header->magic = kBlockMagic;
    header->bytes = bytes;
    t_account.blocks += 1;
    t_account.bytes += static_cast<int64_t>(bytes);
    t_account.allocations += 1;
    if (zeroed) std::memset(header + 1, 0, bytes);
    if (patterned) std::memset(header + 1, t_freshPattern & 0xFF, bytes);
    return header + 1;
}

} // namespace

void *Allocate(size_t bytes) { return AllocateBlock(bytes, false); }

void *AllocateZeroed(size_t bytes) { return AllocateBlock(bytes, true); }

void Release(void *block) {
    if (block == nullptr) return;
    auto *header = static_cast<BlockHeader *>(block) - 1;
    if (header->magic != kBlockMagic) std::abort(); // not ours, or freed twice
    header->magic = 0;
    t_account.blocks -= 1;
    t_account.bytes -= static_cast<int64_t>(header->bytes);
    if (!Keep(header)) FreeBlock(header);
}

void *Resize(void *block, size_t bytes) {
    if (block == nullptr || bytes == 0 || bytes > kMaxBlock) return nullptr;
    auto *header = static_cast<BlockHeader *>(block) - 1;
    if (header->magic != kBlockMagic) std::abort(); // not ours, or freed
    if (diag::ShouldFail(diag::Fault::Alloc)) return nullptr;
    const size_t old = header->bytes;
    BlockHeader *moved = nullptr;
#if defined(FX_MAPPED_BLOCKS)
    if (header->mapped != 0) {
        void *p = mremap(header, sizeof(BlockHeader) + header->capacity, sizeof(BlockHeader) + bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) return nullptr;
        moved = static_cast<BlockHeader *>(p);
    } else if (bytes >= kGrownMappedFrom && bytes > old) {
        void *p = mmap(nullptr, sizeof(BlockHeader) + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        madvise(p, sizeof(BlockHeader) + bytes, MADV_HUGEPAGE);
        moved = static_cast<BlockHeader *>(p);
        std::memcpy(moved + 1, header + 1, old);
        moved->magic = kBlockMagic;
        moved->mapped = 1;
        header->magic = 0;
        FreeBlock(header);
    }
#endif
    if (moved == nullptr) {
        void *p = std::realloc(header, sizeof(BlockHeader) + bytes);
        if (p == nullptr) return nullptr;
        moved = static_cast<BlockHeader *>(p);
    }
    moved->bytes = bytes;
    moved->capacity = bytes;
    t_account.bytes += static_cast<int64_t>(bytes) - static_cast<int64_t>(old);
    t_account.allocations += 1;
    if (t_freshPattern >= 0 && bytes > old)
        std::memset(reinterpret_cast<uint8_t *>(moved + 1) + old, t_freshPattern & 0xFF, bytes - old);
    return moved + 1;
}

size_t BlockBytes(const void *block) {
    const auto *header = static_cast<const BlockHeader *>(block) - 1;
    if (header->magic != kBlockMagic) std::abort(); // not ours
    return header->bytes;
}

} // namespace plat

namespace diag {

int64_t KeptBlocks() { return plat::g_keptBlocks.load(std::memory_order_relaxed); }

void ReleaseKeptBlocks() { plat::DropKept(0); }

} // namespace diag
} // namespace fx

using namespace fx;

extern "C" {

void *FX_API PlatAllocMemory(size_t count, size_t elementSize, int32_t, const char *) {
    size_t bytes = 0;
    if (!plat::CheckedMul(count, elementSize, &bytes)) return nullptr;
    return plat::Allocate(bytes);
}

void FX_API PlatFreeMemory(void *block, int32_t, const char *) { plat::Release(block); }

void *FX_API PlatResizeMemory(void *block, size_t bytes) { return plat::Resize(block, bytes); }

void FX_API PlatFillMemory(void *block, int32_t value, size_t count) {
    if (block != nullptr && count != 0) std::memset(block, value & 0xFF, count);
}

void FX_API PlatCopyMemory(void *destination, const void *source, size_t count) {
    if (destination != nullptr && source != nullptr && count != 0)
        std::memmove(destination, source, count);
}

} // extern "C"
