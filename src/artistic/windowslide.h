// The window of N rows that slides down a rectangle for the neighbourhood
// filters (glow, dry brush): a ring of N row blocks filled one row ahead at
// a time, rows above or below the bitmap replaced by its first or last row.
// Output row y sees rows y - (N - 1) / 2 .. y + N / 2, so an even window
// reaches one row further down than up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frame/guards.h"
#include "fx/platform.h"

namespace fx::artistic {

class WindowSlide {
  public:
    // A ring this large is refused with RC_OUT_OF_MEMORY before anything is
    // allocated: the window of a filter never needs it.
    static constexpr uint64_t kMaxRingBytes = uint64_t{1} << 31;
    static constexpr uint64_t kMaxRows = uint64_t{1} << 24;

    // The ring of n rows of rowBytes each and the window table; sizes in
    // 64 bits, RC_OUT_OF_MEMORY for any that cannot be had.
    int Allocate(uint64_t n, size_t rowBytes) {
        if (n == 0 || n > kMaxRows || n * (uint64_t{rowBytes} + 2 * sizeof(void *)) > kMaxRingBytes)
            return RC_OUT_OF_MEMORY;
        n_ = static_cast<int64_t>(n);
        rowBytes_ = rowBytes;
        if (!window_.Allocate(static_cast<size_t>(n), FX_HERE)) return RC_OUT_OF_MEMORY;
        return ring_.Allocate(static_cast<size_t>(n), rowBytes, FX_HERE, BlockTable::Fill::Uncleared);
    }

    int64_t size() const { return n_; }

    // For y from rect.top while y < rect.bottom: reads the rows the window of
    // y still lacks, orders the ring so that window[j] is row
    // y - (N - 1) / 2 + j (clamped), copies row y into `output`, calls
    // compute(window, output, y) and puts `output` as row y. The first
    // failing get, computation or put ends the slide with its status; an
    // empty rectangle reads and puts nothing.
    template <class Compute>
    int Run(RowContext context, const RECT &rect, int32_t height, uint8_t *output, Compute &&compute) {
        if (rect.top >= rect.bottom) return RC_SUCCESS;
        const int64_t up = (n_ - 1) / 2, down = n_ / 2;
        const int64_t first = int64_t{rect.top} - up; // the row in ring slot 0
        int64_t next = first;                         // the next row to read
        uint8_t **ring = ring_.rows();
        for (int32_t y = rect.top; y < rect.bottom;) {
            for (; next <= y + down; ++next) {
                const auto row = static_cast<int32_t>(std::clamp<int64_t>(next, 0, height - 1));
                const int rc = PlatRowGet(context, ring[Slot(next - first)], row, 0, 0);
                if (rc != RC_SUCCESS) return rc;
            }
            // The slot of row y - up comes first; the ordering puts the slot
            // it is given at index N / 2.
            PlatOrderRowWindow(reinterpret_cast<void *const *>(ring), reinterpret_cast<void **>(window_.get()),
                             static_cast<int32_t>(n_), static_cast<int32_t>(Slot(y - up - first + down)));
            std::memcpy(output, window_[static_cast<size_t>(up)], rowBytes_);
            if (int rc = compute(const_cast<const uint8_t *const *>(window_.get()), output, y); rc != RC_SUCCESS)
                return rc;
            const int rc = PlatRowPut(context, output, y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            y += rc;
        }
        return RC_SUCCESS;
    }

  private:
    int64_t Slot(int64_t offset) const { return offset % n_; }

    BlockTable ring_;
    Block<uint8_t *> window_;
    int64_t n_ = 0;
    size_t rowBytes_ = 0;
};

} // namespace fx::artistic
