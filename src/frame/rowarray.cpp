// The row table: allocation, reading and release.
#include "frame/rowarray.h"

#include <algorithm>
#include <cstring>

#include "fx/platform.h"
#include "platform/memory.h"

// The sanitizer build keeps a poisoned gap after every row, so that a
// routine running past its row's end is caught as it was with a block a row.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FX_ROW_GAPS 1
#endif

namespace fx {
namespace {

constexpr size_t kRowAlign = 16; // what a block of its own had
#if defined(FX_ROW_GAPS)
constexpr size_t kRowGap = 32;
#else
constexpr size_t kRowGap = 0;
#endif

} // namespace

int RowArray::Make(size_t count, size_t rowBytes, bool cleared) {
    Reset();
    // Rounds the row up to a multiple of 16, then adds the gap: 100 bytes take 112, or 144 with
    // the 32-byte gap.
    const size_t stride = (rowBytes + kRowAlign - 1) / kRowAlign * kRowAlign + kRowGap;
    // A count of zero still asks for one entry, so an empty rectangle succeeds with a real table.
    if (!table_.Allocate(std::max<size_t>(count, 1), FX_HERE)) return RC_OUT_OF_MEMORY;
    size_t total = 0;
    // A size that overflows is reported as lack of memory, before any block of that size is
    // requested.
    if (!plat::CheckedMul(count, stride, &total) || !storage_.Allocate(std::max<size_t>(total, 1), FX_HERE)) {
        table_.Reset();
        return RC_OUT_OF_MEMORY;
    }
    // Must come before the gaps are poisoned, since it writes across them.
    if (cleared) std::memset(storage_.get(), 0, total);
    for (size_t i = 0; i < count; ++i) {
        table_[i] = storage_.get() + i * stride;
#if defined(FX_ROW_GAPS)
        ASAN_POISON_MEMORY_REGION(table_[i] + rowBytes, stride - rowBytes);
#endif
    }
    // Set only on success: Reset unpoisons count_ * stride_ bytes, which must match the block
    // held.
    count_ = static_cast<int32_t>(count);
    stride_ = stride;
    return RC_SUCCESS;
}

void RowArray::Reset() {
#if defined(FX_ROW_GAPS)
    // Lifted while the block is still owned, or its next user would hit the poison.
    if (storage_) ASAN_UNPOISON_MEMORY_REGION(storage_.get(), static_cast<size_t>(count_) * stride_);
#endif
    storage_.Reset();
    table_.Reset();
    count_ = 0;
    stride_ = 0;
}

int RowArray::Allocate(const RowAccess &access, const RECT &rect, int32_t extraBytes) {
    // Make's Reset leaves top_ alone, so it can be set first.
    top_ = rect.top;
    return Make(static_cast<size_t>(std::max(rect.bottom - rect.top, 0)),
                static_cast<size_t>(access.byteCount()) + static_cast<size_t>(extraBytes), true);
}

int RowArray::Read(RowContext context) {
    for (int32_t i = 0; i < count();) {
        const int rc = PlatRowGet(context, table_[static_cast<size_t>(i)], top_ + i, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        // rc is RC_SUCCESS here and doubles as the row step, so the loop relies on its value being
        // 1.
        i += rc;
    }
    return RC_SUCCESS;
}

int ReadRowArray(RowArray *out, RowContext context, const RECT &rect) {
    out->Reset();
    out->top_ = rect.top;
    // An inverted rectangle, say top 8 and bottom 5, gives 0 rows instead of -3 turned into a huge
    // size_t.
    const auto count = static_cast<size_t>(std::max(rect.bottom - rect.top, 0));
    const auto rowBytes = static_cast<size_t>(PlatRowByteCount(context));
    if (int rc = out->Make(count, rowBytes, false); rc != RC_SUCCESS) return rc;
    return out->Read(context);
}

void FreeRowArray(uint8_t **rows, int32_t count) {
    if (rows == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        if (rows[i] != nullptr) PlatFreeMemory(rows[i], FX_HERE);
    PlatFreeMemory(rows, FX_HERE);
}

// The two tables must be distinct, or the same blocks would be released twice.
void FreeRowArray(uint8_t **first, uint8_t **second, int32_t count) {
    for (uint8_t **rows : {first, second})
        if (rows != nullptr)
            for (int32_t i = 0; i < count; ++i)
                if (rows[i] != nullptr) PlatFreeMemory(rows[i], FX_HERE);
    if (first != nullptr) PlatFreeMemory(first, FX_HERE);
    if (second != nullptr) PlatFreeMemory(second, FX_HERE);
}

} // namespace fx
