// Pasting part of one bitmap into another: clipped to both, converted
// between depths, combined with the destination where the operation says
// so, and written only inside the destination's region.
#include <algorithm>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx::plat;

namespace {

// Bytes from one pixel to the next: 3 samples of 16 bits give 3 * 16 / 8 = 6.
int PixelBytes(const Format &f) { return f.step * f.sampleBits / 8; }

enum class Combine { None, Lighten, Screen, Average };

// Both plain operations map to None: the source region is not a way of combining samples but a
// mask, which the row loop applies separately. An unknown operation gives false and leaves
// *combine alone.
bool CombineFor(uint32_t operation, Combine *combine) {
    switch (operation) {
    case PLAT_PASTE_COPY:
    case PLAT_PASTE_SOURCE_REGION: *combine = Combine::None; return true;
    case PLAT_PASTE_LIGHTEN: *combine = Combine::Lighten; return true;
    case PLAT_PASTE_SCREEN:
    case PLAT_PASTE_SCREEN_LAYER: *combine = Combine::Screen; return true;
    case PLAT_PASTE_AVERAGE: *combine = Combine::Average; return true;
    default: return false;
    }
}

// Combines n converted source pixels into the destination's pixels, colour
// (or grey) samples only: a fourth sample keeps the destination's value.
template <class T>
void CombineRun(const T *source, T *target, int32_t n, int32_t step, Combine combine, uint32_t max) {
    const int32_t colours = step == 1 ? 1 : 3;
    for (int32_t x = 0; x < n; ++x, source += step, target += step)
        for (int32_t i = 0; i < colours; ++i) {
            const uint32_t d = target[i], s = source[i];
            uint32_t v = d;
            switch (combine) {
            case Combine::Lighten: v = d > s ? d : s; break;
            // The quotient is rounded down, yet the result cannot pass max. With max 255, d = s =
            // 128 gives 256 - 64 = 192, and d = 255 gives 255 whatever s is.
            case Combine::Screen: v = d + s - static_cast<uint32_t>(uint64_t{d} * s / max); break;
            // Halves round up: 10 and 13 give 24 >> 1 = 12.
            case Combine::Average: v = (d + s + 1) >> 1; break;
            case Combine::None: v = s; break;
            }
            target[i] = static_cast<T>(v);
        }
}

// Releases the paste's row buffers on every exit.
struct Buffers {
    // Null from the start, so the destructor can run when only some of the allocations succeeded.
    uint8_t *source = nullptr, *converted = nullptr, *target = nullptr;
    ~Buffers() {
        Release(source);
        Release(converted);
        Release(target);
    }
};

} // namespace

extern "C" int FX_API PlatPasteBitmap(BitmapRecord *destination, int32_t destinationLeft,
                                      int32_t destinationTop, int32_t width, int32_t height,
                                      const BitmapRecord *source, int32_t sourceLeft,
                                      int32_t sourceTop, uint32_t operation) {
    if (destination == nullptr || source == nullptr) return RC_NULL_ARGUMENT;
    CheckedBitmap dst, src;
    if (int rc = CheckBitmapStorage(destination, &dst); rc != RC_SUCCESS) return rc;
    if (int rc = CheckBitmapStorage(source, &src); rc != RC_SUCCESS) return rc;
    Combine combine = Combine::None;
    if (!CombineFor(operation, &combine)) return PLAT_ERR_UNSUPPORTED;

    // Offsets (within the width x height block) that lie inside both bitmaps.
    const int64_t x0 = std::max<int64_t>({0, -int64_t{sourceLeft}, -int64_t{destinationLeft}});
    // 64-bit differences keep extreme positions from overflowing. With width 100, sourceLeft -10,
    // a source 80 wide and a destination 50 wide at left 0, x0 is 10 and x1 is min(100, 90, 50) =
    // 50, so source columns 0..39 land on destination columns 10..49.
    const int64_t x1 = std::min<int64_t>({width, int64_t{source->width} - sourceLeft,
                                          int64_t{destination->width} - destinationLeft});
    const int64_t y0 = std::max<int64_t>({0, -int64_t{sourceTop}, -int64_t{destinationTop}});
    const int64_t y1 = std::min<int64_t>({height, int64_t{source->height} - sourceTop,
                                          int64_t{destination->height} - destinationTop});
    // A width or height of zero or less also ends here, since x0 and y0 are at least 0.
    if (x0 >= x1 || y0 >= y1) return RC_SUCCESS;
    const auto span = static_cast<int32_t>(x1 - x0);

    Buffers b;
    // Source and target hold whole view rows because they are indexed by sx and dx from column 0;
    // converted starts at the span and needs only its length.
    b.source = static_cast<uint8_t *>(Allocate(static_cast<size_t>(RowBufferBytes(src.format, source->width))));
    b.converted = static_cast<uint8_t *>(Allocate(static_cast<size_t>(RowBufferBytes(dst.format, span))));
    b.target = static_cast<uint8_t *>(Allocate(static_cast<size_t>(RowBufferBytes(dst.format, destination->width))));
    if (b.source == nullptr || b.converted == nullptr || b.target == nullptr) return RC_OUT_OF_MEMORY;

    // A source with no region counts as wholly selected and takes the plain copy below.
    const bool sourceMasked = operation == PLAT_PASTE_SOURCE_REGION && src.store->region != nullptr;
    const int srcBytes = PixelBytes(src.format), dstBytes = PixelBytes(dst.format);
    // Pasting a bitmap onto itself lower down must read each row before it is overwritten.
    const bool upwards = destination == source && destinationTop > sourceTop;
    for (int64_t i = 0; i < y1 - y0; ++i) {
        // With offsets 0..2 moved down by one row the order is 2, 1, 0: row 2 reaches row 3 before
        // row 1 replaces it.
        const int64_t oy = upwards ? y1 - 1 - i : y0 + i;
        const auto sy = static_cast<int32_t>(sourceTop + oy);
        const auto dy = static_cast<int32_t>(destinationTop + oy);
        const auto sx = static_cast<int32_t>(sourceLeft + x0);
        const auto dx = static_cast<int32_t>(destinationLeft + x0);
        // The source row is buffered before the write, so a bitmap shifted sideways onto itself
        // does not pick up columns already changed.
        ReadViewRow(*source, src, sy, b.source);
        // The full destination row is written back, so columns outside the span must already hold
        // their present values.
        ReadViewRow(*destination, dst, dy, b.target);
        if (combine != Combine::None) {
            // Converting first gives both operands the destination's step and depth, which
            // CombineRun relies on.
            ConvertPixels(b.source + static_cast<ptrdiff_t>(sx) * srcBytes, src.format, b.converted,
                          dst.format, span);
            uint8_t *at = b.target + static_cast<ptrdiff_t>(dx) * dstBytes;
            if (dst.format.sampleBits == 16)
                CombineRun(reinterpret_cast<const uint16_t *>(b.converted), reinterpret_cast<uint16_t *>(at),
                           span, dst.format.step, combine, 65535);
            else
                CombineRun(b.converted, at, span, dst.format.step, combine, 255);
            WriteViewRow(*destination, dst, dy, b.target, dst.store->region);
            continue;
        }
        if (!sourceMasked) {
            // Every pixel of the span is pasted: convert straight into the row.
            ConvertPixels(b.source + static_cast<ptrdiff_t>(sx) * srcBytes, src.format,
                          b.target + static_cast<ptrdiff_t>(dx) * dstBytes, dst.format, span);
            WriteViewRow(*destination, dst, dy, b.target, dst.store->region);
            continue;
        }
        ConvertPixels(b.source + static_cast<ptrdiff_t>(sx) * srcBytes, src.format, b.converted,
                      dst.format, span);
        for (int32_t x = 0; x < span; ++x) {
            // Tested in the source's view coordinates; a pixel outside keeps the value read from
            // the destination. The destination's own region is applied later, by WriteViewRow.
            if (sourceMasked &&
                !RegionContainsView(src.store->region, src, source->width, source->height, sx + x, sy))
                continue;
            std::copy_n(b.converted + static_cast<ptrdiff_t>(x) * dstBytes, dstBytes,
                        b.target + static_cast<ptrdiff_t>(dx + x) * dstBytes);
        }
        WriteViewRow(*destination, dst, dy, b.target, dst.store->region);
    }
    return RC_SUCCESS;
}
