// Grain added to a whole bitmap: one offset per pixel, the same on every
// colour sample, from a hash of the pixel's position, so the same call on
// the same bitmap gives the same picture and the C runtime generator is
// left alone.
#include <algorithm>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx::plat;

namespace {

constexpr uint32_t kMaxAmount = 1000;

// A 64-bit mixer with full avalanche: neighbouring positions give
// unrelated offsets.
uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The offset of view pixel (x, y): uniform in -reach .. reach.
struct PixelNoise {
    uint64_t salt;
    uint64_t span; // 2 reach + 1
    int32_t reach;
    int32_t operator()(int32_t x, int32_t y) const {
        const uint64_t key = (uint64_t{static_cast<uint32_t>(y)} << 32) | static_cast<uint32_t>(x);
        const uint64_t h = Mix(key ^ salt);
        return static_cast<int32_t>(((h >> 32) * span) >> 32) - reach;
    }
};

template <class T>
void AddToRow(T *row, int32_t width, int32_t step, int32_t y, const PixelNoise &noise, int32_t max) {
    const int32_t colours = std::min(step, 3);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t n = noise(x, y);
        T *p = row + static_cast<ptrdiff_t>(x) * step;
        for (int32_t s = 0; s < colours; ++s) p[s] = static_cast<T>(std::clamp(p[s] + n, 0, max));
    }
}

} // namespace

extern "C" int FX_API PlatAddNoise(BitmapRecord *bitmap, uint32_t amount, int32_t mode) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (amount > kMaxAmount) return PLAT_ERR_INVALID_ARGUMENT;
    if (mode != 0) return PLAT_ERR_UNSUPPORTED;
    const int32_t max = c.format.sampleBits == 16 ? 65535 : 255;
    const auto reach = static_cast<int32_t>(int64_t{amount} * max / kMaxAmount);
    if (reach == 0) return RC_SUCCESS;

    // Only rows the region touches can change.
    RECT rows{0, 0, bitmap->width, bitmap->height};
    if (c.store->region != nullptr) PlatGetRegionBounds(bitmap, nullptr, &rows);
    if (rows.top >= rows.bottom) return RC_SUCCESS;

    void *row = Allocate(static_cast<size_t>(RowBufferBytes(c.format, bitmap->width)));
    if (row == nullptr) return RC_OUT_OF_MEMORY;
    const PixelNoise noise{Mix(amount), 2 * static_cast<uint64_t>(reach) + 1, reach};
    for (int32_t y = rows.top; y < rows.bottom; ++y) {
        ReadViewRow(*bitmap, c, y, row);
        if (c.format.sampleBits == 16)
            AddToRow(static_cast<uint16_t *>(row), bitmap->width, c.format.step, y, noise, max);
        else
            AddToRow(static_cast<uint8_t *>(row), bitmap->width, c.format.step, y, noise, max);
        WriteViewRow(*bitmap, c, y, row, c.store->region);
    }
    Release(row);
    return RC_SUCCESS;
}
