// Pixel rows in the layout of the bitmap a picture is held in, shared by
// the image readers and writers.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "fx/platform.h"
#include "image.h"

namespace fxcli {

inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Rows in a bitmap's stored layout, in one accounted block that grows as
// they arrive, so a short file declaring a huge picture costs about its own
// size. A large block grows by moving its pages, not copying them, and the
// bitmap then takes the block as its storage: one copy of the picture.
class RowBlock {
  public:
    RowBlock() = default;
    RowBlock(const RowBlock &) = delete;
    RowBlock &operator=(const RowBlock &) = delete;
    ~RowBlock() {
        if (data_) PlatFreeMemory(data_, __LINE__, __FILE__);
    }

    void Start(uint32_t width, uint32_t height, int bitsPerPixel) {
        width_ = width, height_ = height, bpp_ = bitsPerPixel;
        used_ = size_t{width} * static_cast<size_t>(bitsPerPixel / 8);
        stride_ = (used_ + 3) & ~size_t{3};
    }
    size_t PixelBytes() const { return static_cast<size_t>(bpp_ / 8); }
    size_t Stride() const { return stride_; }
    // Every row at once, their padding zeroed, for a decoder that fills the
    // whole picture in one call. Throws std::bad_alloc.
    uint8_t *All() {
        for (uint32_t y = 0; y < height_; ++y) Row(y);
        return data_;
    }
    // Row y, its padding zeroed; rows before it are kept. Throws std::bad_alloc.
    uint8_t *Row(uint32_t y) {
        if (y >= rows_) Grow(y + 1);
        uint8_t *row = data_ + size_t{y} * stride_;
        if (stride_ > used_) std::memset(row + used_, 0, stride_ - used_);
        return row;
    }
    // The bitmap takes the block (every row written); a result code.
    int GiveTo(BitmapRecord *bitmap) {
        int rc = PlatInitBitmapRecord(bitmap, PLAT_BITMAP_RECORD_SIZE, static_cast<int32_t>(width_),
                                      static_cast<int32_t>(height_), bpp_);
        if (rc != RC_SUCCESS) return rc;
        bitmap->colorOrder = bpp_ == 8 || bpp_ == 16 ? PLAT_ORDER_GRAY : PLAT_ORDER_BGR;
        if (rows_ < height_) Grow(height_);
        rc = PlatAdoptBitmapStorage(bitmap, data_);
        if (rc == RC_SUCCESS) data_ = nullptr;
        return rc;
    }

  private:
    void Grow(uint32_t need) {
        const uint32_t rows = std::min(height_, std::max({need, rows_ + rows_ / 2, uint32_t{16}}));
        const size_t bytes = size_t{rows} * stride_;
        void *p = data_ ? PlatResizeMemory(data_, bytes) : PlatAllocMemory(bytes, 1, __LINE__, __FILE__);
        if (!p) throw std::bad_alloc();
        data_ = static_cast<uint8_t *>(p);
        rows_ = rows;
    }

    uint8_t *data_ = nullptr;
    uint32_t width_ = 0, height_ = 0, rows_ = 0;
    int bpp_ = 0;
    size_t used_ = 0, stride_ = 0;
};

// Red and blue of `pixels` pixels of `step` samples exchanged in place.
template <typename T>
inline void SwapRedBlue(T *p, size_t pixels, size_t step) {
    for (size_t i = 0; i < pixels; ++i, p += step) std::swap(p[0], p[2]);
}

// The picture's bitmap in orientation 1 with its stored rows.
struct StoredRows {
    const uint8_t *pixels = nullptr;
    size_t stride = 0;
    int step = 0; // samples a pixel
    bool wide = false;
};

inline StoredRows RowsOf(Picture *picture) {
    BitmapRecord &b = picture->bitmap;
    if (b.viewOrientation != 1) {
        // Effects restore the view they found; this only guards the layout.
        BitmapRecord upright{};
        const int rc = PlatCopyBitmapRect(&upright, &b, PLAT_BITMAP_RECORD_SIZE, 0, 0, b.width, b.height);
        if (rc == RC_OUT_OF_MEMORY) throw std::bad_alloc();
        if (rc == RC_SUCCESS) picture->TakeBitmap(&upright);
    }
    StoredRows r;
    r.pixels = PlatGetBitmapPixels(&b, &r.stride);
    r.wide = b.bitsPerPixel == 16 || b.bitsPerPixel == 48 || b.bitsPerPixel == 64;
    r.step = b.bitsPerPixel / (r.wide ? 16 : 8);
    return r;
}

} // namespace fxcli
