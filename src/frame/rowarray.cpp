// The row table: allocation, reading and release.
#include "frame/rowarray.h"

#include <algorithm>

namespace fx {

int RowArray::Allocate(const RowAccess &access, const RECT &rect, int32_t extraBytes) {
    top_ = rect.top;
    // An inverted rectangle gives zero rows; without the clamp its negative height would become a
    // huge size_t.
    const int rc = rows_.Allocate(static_cast<size_t>(std::max(rect.bottom - rect.top, 0)),
                                  static_cast<size_t>(access.byteCount()) + static_cast<size_t>(extraBytes), FX_HERE);
    // A failed allocation can leave some rows set and the rest null, so the table is dropped and
    // count() returns 0.
    if (rc != RC_SUCCESS) rows_.Reset();
    return rc;
}

int RowArray::Read(RowContext context) {
    for (int32_t i = 0; i < count();) {
        const int rc = PlatRowGet(context, rows_[static_cast<size_t>(i)], top_ + i, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        // rc is RC_SUCCESS here, so the step is that constant's value; rows are read one by one
        // only while it is 1.
        i += rc;
    }
    return RC_SUCCESS;
}

int ReadRowArray(RowArray *out, RowContext context, const RECT &rect) {
    out->Reset();
    out->top_ = rect.top;
    const auto count = static_cast<size_t>(std::max(rect.bottom - rect.top, 0));
    const auto rowBytes = static_cast<size_t>(PlatRowByteCount(context));
    // Uncleared rows hold indeterminate bytes until Read fills them, so after a failing read the
    // remaining rows hold no usable samples.
    if (int rc = out->rows_.Allocate(count, rowBytes, FX_HERE, BlockTable::Fill::Uncleared); rc != RC_SUCCESS) {
        out->rows_.Reset();
        return rc;
    }
    return out->Read(context);
}

void FreeRowArray(uint8_t **rows, int32_t count) {
    if (rows == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        if (rows[i] != nullptr) PlatFreeMemory(rows[i], FX_HERE);
    PlatFreeMemory(rows, FX_HERE);
}

// Each non-null table needs at least count entries, since one count serves both.
void FreeRowArray(uint8_t **first, uint8_t **second, int32_t count) {
    for (uint8_t **rows : {first, second})
        if (rows != nullptr)
            for (int32_t i = 0; i < count; ++i)
                if (rows[i] != nullptr) PlatFreeMemory(rows[i], FX_HERE);
    if (first != nullptr) PlatFreeMemory(first, FX_HERE);
    if (second != nullptr) PlatFreeMemory(second, FX_HERE);
}

} // namespace fx
