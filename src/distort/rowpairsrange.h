// Rows read once and copied into an output row, computed and put back, with
// the puts' progress spread over a span of percent: the frame of a warp that
// runs as one of several passes (the free plane bend).
#pragma once

#include <cstring>

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {

// As RunRowPairs (distort/rowpairs.h): routine(out as uint8_t* or uint16_t*,
// source row, y, step) for every row of rect, but each row is read once and
// copied into the output row, the output row is a PlatRowAllocBuffer row and
// each source row four pixels longer (the extra samples 0), and
// the access is started with progress from firstPercent to lastPercent
// (for the region when the bitmap has one). prepare(step), run before the
// start, may set up tables; a status other than RC_SUCCESS ends the call.
template <class Prepare, class Routine>
int RunRowPairsRange(BitmapRecord *bitmap, const RECT &rect, int32_t firstPercent, int32_t lastPercent,
                     Prepare &&prepare, Routine &&routine) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const RowContext ctx = access.context();
    const int32_t step = access.pixelStep();
    const auto bytes = static_cast<size_t>(access.byteCount());
    // Source rows hold four pixels past the row (cleared), so that a pixel
    // may be read whole as four samples.
    const size_t sourceBytes = bytes + static_cast<size_t>(4 * step);
    Block<uint8_t> source, out;
    if (!source.Allocate(sourceBytes, FX_HERE) || !out.Adopt(PlatRowAllocBuffer(ctx), FX_HERE))
        return RC_OUT_OF_MEMORY;
    std::memset(source.get() + bytes, 0, sourceBytes - bytes);
    if (int rc = prepare(step); rc != RC_SUCCESS) return rc;
    const int started = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(ctx, firstPercent, lastPercent)
                                                    : PlatRowStartRange(ctx, firstPercent, lastPercent);
    if (started != RC_SUCCESS) return started;
    // With workers each row in flight has its own source row.
    if (const int32_t slots = RowSlots(rect); slots > 1) {
        Block<uint8_t> sources;
        if (!sources.Allocate(sourceBytes * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
        std::memset(sources.get(), 0, sourceBytes * static_cast<size_t>(slots));
        return DriveRowsOnWorkers(access, out.get(), bytes, rect, slots, [&](auto *row, int32_t y, int32_t slot) {
            uint8_t *own = sources.get() + sourceBytes * static_cast<size_t>(slot);
            std::memcpy(own, row, bytes);
            routine(row, own, y, step);
        });
    }
    for (int32_t y = rect.top; y < rect.bottom;) {
        int rc = PlatRowGet(ctx, source.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        PlatCopyMemory(out.get(), source.get(), bytes);
        if (access.bitsPerSample() == 16) routine(reinterpret_cast<uint16_t *>(out.get()), source.get(), y, step);
        else routine(out.get(), source.get(), y, step);
        rc = PlatRowPut(ctx, out.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    return RC_SUCCESS;
}

} // namespace fx
