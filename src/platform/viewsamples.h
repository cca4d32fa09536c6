// A bitmap's whole current view held as row-buffer samples, for the image
// operations that look across rows: read once, worked on in memory, and
// written back row by row (inside the region only, when there is one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap_store.h"

namespace fx::plat {

class WholeViewSamples {
  public:
    WholeViewSamples() = default;
    WholeViewSamples(const WholeViewSamples &) = delete;
    WholeViewSamples &operator=(const WholeViewSamples &) = delete;
    ~WholeViewSamples();

    // Checks the bitmap and reads every row of its view; RC_OUT_OF_MEMORY
    // when the block cannot be had, a storage check's code otherwise.
    int Read(BitmapRecord *bitmap);
    // Writes every row back, masked by the bitmap's region.
    void Write();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t step() const { return checked_.format.step; }
    int32_t sampleBits() const { return checked_.format.sampleBits; }
    // Samples per row.
    size_t rowSamples() const { return rowSamples_; }
    template <class T>
    T *Row(int32_t y) const {
        return reinterpret_cast<T *>(data_ + static_cast<size_t>(y) * rowBytes_);
    }

  private:
    BitmapRecord *bitmap_ = nullptr;
    CheckedBitmap checked_{};
    uint8_t *data_ = nullptr;
    size_t rowBytes_ = 0, rowSamples_ = 0;
    int32_t width_ = 0, height_ = 0;
};

} // namespace fx::plat
