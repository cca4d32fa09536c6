// Memory blocks with a per-thread account and the allocation fault switch.
#include "platform/memory.h"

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

// Each block carries its size in front so the account can count bytes.
struct alignas(16) BlockHeader {
    size_t bytes;
    uint64_t magic;
};
constexpr uint64_t kBlockMagic = 0x66784d656d426c6bULL;
constexpr uint64_t kMappedMagic = 0x66784d6170426c6bULL;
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

void *AllocateBlock(size_t bytes, bool zeroed) {
    if (bytes > kMaxBlock) return nullptr;
    const bool patterned = !zeroed && t_freshPattern >= 0;
    if (diag::ShouldFail(diag::Fault::Alloc)) return nullptr;
    BlockHeader *header = nullptr;
#if defined(FX_MAPPED_BLOCKS)
    if (bytes >= kMappedFrom) {
        void *p = mmap(nullptr, sizeof(BlockHeader) + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        madvise(p, sizeof(BlockHeader) + bytes, MADV_HUGEPAGE);
        header = static_cast<BlockHeader *>(p);
        header->magic = kMappedMagic;
        zeroed = false; // fresh pages are zero already
    }
#endif
    if (header == nullptr) {
        header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + bytes));
        if (header == nullptr) return nullptr;
        header->magic = kBlockMagic;
    }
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
    const uint64_t magic = header->magic;
    if (magic != kBlockMagic && magic != kMappedMagic) std::abort(); // not ours, or freed twice
    header->magic = 0;
    t_account.blocks -= 1;
    t_account.bytes -= static_cast<int64_t>(header->bytes);
#if defined(FX_MAPPED_BLOCKS)
    if (magic == kMappedMagic) {
        munmap(header, sizeof(BlockHeader) + header->bytes);
        return;
    }
#endif
    std::free(header);
}

void *Resize(void *block, size_t bytes) {
    if (block == nullptr || bytes == 0 || bytes > kMaxBlock) return nullptr;
    auto *header = static_cast<BlockHeader *>(block) - 1;
    const uint64_t magic = header->magic;
    if (magic != kBlockMagic && magic != kMappedMagic) std::abort();
    if (diag::ShouldFail(diag::Fault::Alloc)) return nullptr;
    const size_t old = header->bytes;
    BlockHeader *moved = nullptr;
#if defined(FX_MAPPED_BLOCKS)
    if (magic == kMappedMagic) {
        void *p = mremap(header, sizeof(BlockHeader) + old, sizeof(BlockHeader) + bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) return nullptr;
        moved = static_cast<BlockHeader *>(p);
    } else if (bytes >= kGrownMappedFrom && bytes > old) {
        void *p = mmap(nullptr, sizeof(BlockHeader) + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        madvise(p, sizeof(BlockHeader) + bytes, MADV_HUGEPAGE);
        moved = static_cast<BlockHeader *>(p);
        std::memcpy(moved + 1, header + 1, old < bytes ? old : bytes);
        moved->magic = kMappedMagic;
        header->magic = 0;
        std::free(header);
    }
#endif
    if (moved == nullptr) {
        void *p = std::realloc(header, sizeof(BlockHeader) + bytes);
        if (p == nullptr) return nullptr;
        moved = static_cast<BlockHeader *>(p);
    }
    moved->bytes = bytes;
    t_account.bytes += static_cast<int64_t>(bytes) - static_cast<int64_t>(old);
    t_account.allocations += 1;
    if (t_freshPattern >= 0 && bytes > old)
        std::memset(reinterpret_cast<uint8_t *>(moved + 1) + old, t_freshPattern & 0xFF, bytes - old);
    return moved + 1;
}

size_t BlockBytes(const void *block) {
    const auto *header = static_cast<const BlockHeader *>(block) - 1;
    if (header->magic != kBlockMagic && header->magic != kMappedMagic) std::abort(); // not ours
    return header->bytes;
}

} // namespace plat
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
