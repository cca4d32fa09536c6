// The frame of the warps that move pixels only along their row (cylinder,
// the row bend): each row of the rectangle is read twice, into a source
// row and the output row, computed and put back.
#pragma once

#include <cstring>

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {

// routine(out as uint8_t* or uint16_t*, source row, y, step) for every row
// of the processing rectangle in the orientation in force. Both rows are
// rowBytes + 4 * step long and zero-filled. prepare(step), run once before
// the rows are started, may set up tables; a status other than RC_SUCCESS
// ends the call with it.
template <class Routine>
int RunRowPairs(BitmapRecord *bitmap, const RECT &rect, Routine &&routine) {
    return RunRowPairs(bitmap, rect, [](int32_t) { return RC_SUCCESS; }, routine);
}

template <class Prepare, class Routine>
int RunRowPairs(BitmapRecord *bitmap, const RECT &rect, Prepare &&prepare, Routine &&routine) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    const size_t bytes = static_cast<size_t>(access.byteCount()) + static_cast<size_t>(4 * step);
    Block<uint8_t> source, out;
    if (!source.Allocate(bytes, FX_HERE) || !out.Allocate(bytes, FX_HERE)) return RC_OUT_OF_MEMORY;
    std::memset(source.get(), 0, bytes);
    std::memset(out.get(), 0, bytes);
    if (int rc = prepare(step); rc != RC_SUCCESS) return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    // With workers each row in flight has its own source row, a copy of
    // the output row as read (both rows are read alike).
    if (const int32_t slots = RowSlots(rect); slots > 1) {
        Block<uint8_t> sources;
        if (!sources.Allocate(bytes * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(sources.get(), 0, bytes * static_cast<size_t>(slots));
        const auto rowBytes = static_cast<size_t>(access.byteCount());
        return DriveRowsOnWorkers(access, out.get(), bytes, rect, slots, [&](auto *row, int32_t y, int32_t slot) {
            uint8_t *own = sources.get() + bytes * static_cast<size_t>(slot);
            std::memcpy(own, row, rowBytes);
            routine(row, own, y, step);
        });
    }
    const RowContext ctx = access.context();
    for (int32_t y = rect.top; y < rect.bottom;) {
        int rc = PlatRowGet(ctx, source.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        rc = PlatRowGet(ctx, out.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        if (access.bitsPerSample() == 16) routine(reinterpret_cast<uint16_t *>(out.get()), source.get(), y, step);
        else routine(out.get(), source.get(), y, step);
        rc = PlatRowPut(ctx, out.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    return RC_SUCCESS;
}

} // namespace fx
