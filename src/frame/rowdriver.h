// The row driver: every row of the rectangle read, handed to the effect's
// row routine as 8- or 16-bit samples, and put back, in ascending order.
#pragma once

#include <cstdint>

#include "frame/guards.h"
#include "fx/platform.h"

namespace fx {

// Starts the row access for the bitmap's region when it has one.
inline int StartRows(const RowAccess &access, const BitmapRecord *bitmap) {
    return PlatBitmapHasRegion(bitmap) ? PlatRowStartRegion(access.context())
                                       : PlatRowStart(access.context());
}

// routine(row, y) runs once per row with row the whole buffer as uint8_t*
// or uint16_t* samples (pick the pixels from rect.left * pixel step). The
// first failing get or put ends the loop with its status.
template <class Routine>
int DriveRows(const RowAccess &access, void *buffer, const RECT &rect, Routine &&routine) {
    for (int32_t y = rect.top; y < rect.bottom;) {
        int rc = PlatRowGet(access.context(), buffer, y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        if (access.bitsPerSample() == 16) routine(static_cast<uint16_t *>(buffer), y);
        else routine(static_cast<uint8_t *>(buffer), y);
        rc = PlatRowPut(access.context(), buffer, y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    return RC_SUCCESS;
}

// Sample type traits for the row routines.
template <class T>
struct SampleTraits;
template <>
struct SampleTraits<uint8_t> {
    static constexpr int32_t kMax = 255;
};
template <>
struct SampleTraits<uint16_t> {
    static constexpr int32_t kMax = 65535;
};

} // namespace fx
