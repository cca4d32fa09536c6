// Resampling a bitmap in place to a new size (bilinear), region included.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx::plat;

namespace {

constexpr int32_t kBilinear = 4;

// Source position of destination pixel i: the index below it and the
// weight of the one above, in 1/256.
struct Tap {
    int32_t low, high, weight;
};

void MakeTaps(int32_t from, int32_t to, Tap *taps) {
    for (int32_t i = 0; i < to; ++i) {
        double p = (i + 0.5) * from / to - 0.5;
        p = std::clamp(p, 0.0, static_cast<double>(from - 1));
        const auto low = static_cast<int32_t>(p);
        taps[i] = {low, std::min(low + 1, from - 1), static_cast<int32_t>((p - low) * 256.0 + 0.5)};
    }
}

template <class T>
void BlendRow(const T *a, const T *b, int32_t wy, const Tap *taps, int32_t width, int32_t step, T *out) {
    for (int32_t x = 0; x < width; ++x) {
        const Tap &t = taps[x];
        for (int32_t s = 0; s < step; ++s) {
            const int64_t top = int64_t{a[t.low * step + s]} * (256 - t.weight) + int64_t{a[t.high * step + s]} * t.weight;
            const int64_t bottom = int64_t{b[t.low * step + s]} * (256 - t.weight) + int64_t{b[t.high * step + s]} * t.weight;
            out[x * step + s] = static_cast<T>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
}

struct Scratch {
    void *blocks[6] = {};
    ~Scratch() {
        for (void *b : blocks) Release(b);
    }
};

} // namespace

extern "C" int FX_API PlatResizeBitmap(BitmapRecord *bitmap, int32_t width, int32_t height,
                                       int32_t mode) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (mode != kBilinear) return PLAT_ERR_UNSUPPORTED;
    if (width <= 0 || height <= 0) return PLAT_ERR_INVALID_ARGUMENT;
    if (width > kMaxDimension || height > kMaxDimension) return RC_OUT_OF_MEMORY;
    if (width == bitmap->width && height == bitmap->height) return RC_SUCCESS;

    // The result is built as a bitmap of its own in the same orientation.
    BitmapRecord made = *bitmap;
    made.width = width;
    made.height = height;
    made.flags &= ~PLAT_BITMAP_ALLOCATED;
    ResetStore(&made);
    if (int rc = PlatAllocBitmapStorage(&made, c.store->memoryKind); rc != RC_SUCCESS) return rc;
    CheckedBitmap m;
    CheckBitmapStorage(&made, &m);
    if (c.store->palette) std::memcpy(m.store->palette, c.store->palette, kPaletteBytes);

    Scratch s;
    const auto rowIn = static_cast<size_t>(RowBufferBytes(c.format, bitmap->width));
    const auto rowOut = static_cast<size_t>(RowBufferBytes(c.format, width));
    auto *upper = static_cast<uint8_t *>(s.blocks[0] = Allocate(rowIn));
    auto *lower = static_cast<uint8_t *>(s.blocks[1] = Allocate(rowIn));
    auto *out = static_cast<uint8_t *>(s.blocks[2] = Allocate(rowOut));
    auto *xTaps = static_cast<Tap *>(s.blocks[3] = Allocate(sizeof(Tap) * static_cast<size_t>(width)));
    auto *yTaps = static_cast<Tap *>(s.blocks[4] = Allocate(sizeof(Tap) * static_cast<size_t>(height)));
    Region *region = c.store->region ? NewRegion(m.store->storedWidth, m.store->storedHeight) : nullptr;
    if (!upper || !lower || !out || !xTaps || !yTaps || (c.store->region && !region)) {
        ReleaseRegion(region);
        PlatFreeBitmap(&made);
        return RC_OUT_OF_MEMORY;
    }
    MakeTaps(bitmap->width, width, xTaps);
    MakeTaps(bitmap->height, height, yTaps);
    int32_t upperRow = -1, lowerRow = -1;
    for (int32_t y = 0; y < height; ++y) {
        const Tap &t = yTaps[y];
        if (upperRow != t.low) {
            if (lowerRow == t.low) std::swap(upper, lower), std::swap(upperRow, lowerRow);
            else ReadViewRow(*bitmap, c, t.low, upper), upperRow = t.low;
        }
        if (lowerRow != t.high) ReadViewRow(*bitmap, c, t.high, lower), lowerRow = t.high;
        if (c.format.sampleBits == 16)
            BlendRow(reinterpret_cast<const uint16_t *>(upper), reinterpret_cast<const uint16_t *>(lower),
                     t.weight, xTaps, width, c.format.step, reinterpret_cast<uint16_t *>(out));
        else
            BlendRow(upper, lower, t.weight, xTaps, width, c.format.step, out);
        WriteViewRow(made, m, y, out, nullptr);
        if (region != nullptr)
            for (int32_t x = 0; x < width; ++x)
                RegionAtView(region, m, x, y) = RegionContainsView(
                    c.store->region, c, bitmap->width, bitmap->height,
                    static_cast<int32_t>(int64_t{x} * bitmap->width / width),
                    static_cast<int32_t>(int64_t{y} * bitmap->height / height));
    }
    if (region != nullptr) {
        UpdateRegionBounds(region);
        m.store->region = region;
    }
    ReleaseStore(c.store);
    *bitmap = made;
    return RC_SUCCESS;
}
