// Canvas: prints the picture onto a canvas texture. The texture, a second
// bitmap, is stretched over the picture or tiled across it (with offsets and
// a shift between tile rows); every sample is pulled towards the texture's
// value and the texture's deviation from mid-grey is added as relief.
#include <algorithm>
#include <cstdlib>

#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kModeMask = 0x0F;
constexpr uint32_t kLayoutMask = 0xF0;
constexpr uint32_t kMaxLevel = 100;
constexpr uint32_t kMaxDepth = 200;

bool Grey(const BitmapRecord *b) { return PlatIsGrayBitmap(b) != 0 || b->colorOrder == PLAT_ORDER_GRAY; }

// Remainder in 0 .. m - 1 whatever the sign of v.
int64_t Wrap(int64_t v, int64_t m) {
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// How the image's samples find their texture value: the texture is read in
// its own layout (a grey texture serves the three colour samples, a sample
// without a partner, a fourth, is left) and moved to the image's depth: the
// high byte of a 16-bit value, an 8-bit value x 256.
struct Layout {
    int32_t imageStep, textureStep;
    int32_t imageBits, textureBits;
};

template <class TI, class TT>
uint32_t TextureValue(TT t) {
    if constexpr (sizeof(TI) == sizeof(TT)) return t;
    else if constexpr (sizeof(TI) == 1) return static_cast<uint32_t>(t) >> 8;
    else return static_cast<uint32_t>(t) << 8;
}

// new = clamp(((v - t) x s >> 8) + relief[t], 0, max), the shift arithmetic.
class Combiner {
  public:
    Combiner(const int32_t *relief, int32_t strength, int32_t max) : relief_(relief), s_(strength), max_(max) {}
    int32_t operator()(int32_t v, int32_t t) const {
        const int32_t n = ((v - t) * s_ >> 8) + relief_[t];
        return std::clamp(n, 0, max_);
    }

  private:
    const int32_t *relief_;
    int32_t s_, max_;
};

// One image row: column k of the rectangle takes texture column
// (k + Wc - p) mod Wc, walked without a division.
template <class TI, class TT>
void CombineRow(TI *row, const TT *texture, int32_t left, int32_t width, const Layout &l, int32_t textureLeft,
                int64_t wc, int64_t phase, const Combiner &combine) {
    int64_t column = Wrap(wc - phase, wc);
    TI *pixel = row + static_cast<ptrdiff_t>(left) * l.imageStep;
    const int32_t samples = l.textureStep == 1 ? std::min(l.imageStep, 3) : std::min(l.imageStep, l.textureStep);
    for (int32_t k = 0; k < width; ++k, pixel += l.imageStep) {
        const TT *t = texture + (textureLeft + column) * l.textureStep;
        for (int32_t c = 0; c < samples; ++c) {
            const auto tv = static_cast<int32_t>(TextureValue<TI, TT>(t[l.textureStep == 1 ? 0 : c]));
            pixel[c] = static_cast<TI>(combine(pixel[c], tv));
        }
        if (++column == wc) column = 0;
    }
}

struct Request {
    const BitmapRecord *canvas;
    uint32_t level, depth;
    int32_t xOffset, yOffset, rowShift;
    uint32_t flags;
};

int Canvas(BitmapRecord *bitmap, const Request &q) {
    RowAccess image;
    if (int rc = image.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const int32_t bits = image.bitsPerSample();

    RECT crect, rect;
    if (int rc = PlatGetProcessingRect(q.canvas, nullptr, &crect); rc != RC_SUCCESS) return rc;
    TemporaryBitmap texture;
    if (int rc = PlatCopyBitmapRect(texture.record(), q.canvas, PLAT_BITMAP_RECORD_SIZE, crect.left, crect.top,
                                    crect.right - crect.left, std::abs(crect.bottom - crect.top));
        rc != RC_SUCCESS)
        return rc;
    if (int rc = PlatGetProcessingRect(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    const int32_t width = rect.right - rect.left, height = std::abs(rect.bottom - rect.top);
    // Nothing to print on (and no texture can be resized to nothing).
    if (width <= 0 || height <= 0) return RC_SUCCESS;
    const bool stretch = (q.flags & kLayoutMask) == 0;
    if (stretch) {
        CallbackSuspension quiet;
        quiet.Suspend();
        if (int rc = PlatResizeBitmap(texture.get(), width, height, static_cast<int32_t>(q.flags & kModeMask));
            rc != RC_SUCCESS)
            return rc;
    }

    // The texture in the image's sample depth wherever either is grey; else
    // in its own layout.
    const bool grey = Grey(bitmap) || Grey(q.canvas);
    const int32_t mode = grey ? (bits == 16 ? PLAT_ROW_GREY16 : PLAT_ROW_GREY8) : PLAT_ROW_NORMAL;
    RowAccess tex;
    if (int rc = tex.Begin(texture.get(), mode); rc != RC_SUCCESS) return rc;
    // Each row in flight has its own texture row and phase.
    const int32_t slots = RowSlots(rect);
    Block<uint8_t> row;
    BlockTable textureRows;
    Block<int64_t> phases;
    if (!row.Adopt(PlatRowAllocBuffer(image.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = textureRows.Allocate(static_cast<size_t>(slots), static_cast<size_t>(tex.byteCount()), FX_HERE,
                                      BlockTable::Fill::Uncleared);
        rc != RC_SUCCESS)
        return rc;
    if (!phases.Allocate(static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    const int32_t entries = 1 << bits, half = entries / 2;
    Block<int32_t> relief;
    if (!relief.Allocate(static_cast<size_t>(entries), FX_HERE)) return RC_OUT_OF_MEMORY;
    for (int32_t t = 0; t < entries; ++t)
        relief[static_cast<size_t>(t)] =
            t + static_cast<int32_t>(int64_t{t - half} * q.level * q.depth / 10000);
    const auto s = static_cast<int32_t>(q.level * 255 / 100);

    RECT trect;
    if (int rc = PlatGetProcessingRect(texture.get(), nullptr, &trect); rc != RC_SUCCESS) return rc;
    const int64_t wc = trect.right - trect.left, hc = trect.bottom - trect.top;
    if (wc <= 0 || hc <= 0 || q.xOffset > wc || q.yOffset > hc || q.xOffset < -wc || q.yOffset < -hc)
        return RC_BAD_PARAMETER;
    const int64_t xOffset = q.xOffset <= 0 ? q.xOffset + wc : q.xOffset;
    const int64_t yOffset = q.yOffset <= 0 ? q.yOffset + hc : q.yOffset;

    // Tile rows: each starts shifted by rowShift less than the one above.
    int64_t tiles = 0, rowShift = 0;
    if (!stretch) {
        rowShift = q.rowShift;
        tiles = height / hc;
        if ((yOffset + tiles) * hc < height) ++tiles;
    }
    int64_t phase = Wrap(xOffset + tiles * rowShift, wc);
    int64_t counter = hc - yOffset - 1;

    if (int rc = PlatRowStartRange(image.context(), 0, 100); rc != RC_SUCCESS) return rc;
    const Layout layout{image.pixelStep(), tex.pixelStep(), bits, tex.bitsPerSample()};
    const Combiner combine(relief.get(), s, entries - 1);
    // The tile row and phase follow from the row above: worked out in turn
    // on this thread as each row is got, with its texture row.
    const auto prepare = [&](int32_t, int32_t slot) {
        if (++counter == hc) {
            counter = 0;
            phase = Wrap(phase - rowShift, wc);
        }
        phases[static_cast<size_t>(slot)] = phase < 1 ? phase + wc : phase;
        return PlatRowGet(tex.context(), textureRows[static_cast<size_t>(slot)], static_cast<int32_t>(trect.top + counter),
                          0, 0);
    };
    const auto combineRow = [&](auto *r, int32_t, int32_t slot) {
        const int64_t p = phases[static_cast<size_t>(slot)];
        const void *t = textureRows[static_cast<size_t>(slot)];
        if (layout.textureBits == 8)
            CombineRow(r, static_cast<const uint8_t *>(t), rect.left, width, layout, trect.left, wc, p, combine);
        else
            CombineRow(r, static_cast<const uint16_t *>(t), rect.left, width, layout, trect.left, wc, p, combine);
    };
    if (int rc = DrivePreparedRowsOnWorkers(image, row.get(), static_cast<size_t>(image.byteCount()), rect, slots,
                                            prepare, combineRow);
        rc != RC_SUCCESS)
        return rc;
    row.Reset();
    textureRows.Reset();
    tex.End();
    texture.Reset();
    image.End();
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

bool ValidMode(uint32_t mode) { return mode == 0 || mode == 2 || mode == 4; }

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_CanvasBitmap(BitmapRecord *bitmap, const BitmapRecord *canvas, uint32_t level, uint32_t depth,
                                      int32_t xOffset, int32_t yOffset, int32_t rowShift, uint32_t flags) {
    if (bitmap != nullptr && bitmap->colorOrder == PLAT_ORDER_GRAY && bitmap->bitsPerPixel == 32)
        return RC_GRAY32_NOT_SUPPORTED;
    if (level > kMaxLevel || depth > kMaxDepth || (flags & kLayoutMask) > CANVAS_TILE || !ValidMode(flags & kModeMask))
        return RC_BAD_PARAMETER;
    if (canvas == nullptr) return RC_NULL_ARGUMENT;
    return Canvas(bitmap, Request{canvas, level, depth, xOffset, yOffset, rowShift, flags});
}
