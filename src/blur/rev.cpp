// Rev: redraws the picture as a stack of luminance traces, as on a waveform
// monitor. Every few rows one row is read as grey levels and plotted as a
// line of white dots on black, each dot raised above its row in proportion
// to its brightness; the traces scroll up through a small canvas so that
// tall ones overlap those above them. The whole rectangle is redrawn.
#include <cstring>
#include <type_traits>

#include "frame/frame.h"

namespace fx {
namespace {

// Row modes: one grey sample per pixel, 8 or 16 bits.
constexpr int32_t kGrey8Rows = 0x12;
constexpr int32_t kGrey16Rows = 0x102;

bool DeepSamples(int32_t bitsPerPixel) {
    return bitsPerPixel == 12 || bitsPerPixel == 16 || bitsPerPixel == 48 || bitsPerPixel == 64;
}

// The canvas of traces: `count` rows in a ring, logical row 0 at `base`.
// Scrolling up moves the base instead of the rows.
class Canvas {
  public:
    int Allocate(int32_t count, int32_t rowBytes) {
        count_ = count;
        rowBytes_ = static_cast<size_t>(rowBytes);
        return rows_.Allocate(static_cast<size_t>(count), rowBytes_, FX_HERE);
    }
    uint8_t *Row(int64_t j) const { return rows_[static_cast<size_t>((base_ + j) % count_)]; }
    // Rows `by` .. count - 1 become rows 0 .. count - 1 - by; the rows that
    // leave at the top come back cleared at the bottom.
    void ScrollUp(int32_t by) {
        for (int32_t i = 0; i < by; ++i) Clear(i);
        base_ = (base_ + by) % count_;
    }
    void Clear(int64_t j) const { std::memset(Row(j), 0, rowBytes_); }

  private:
    BlockTable rows_;
    int64_t base_ = 0;
    int32_t count_ = 0;
    size_t rowBytes_ = 0;
};

template <class T>
void PlotTrace(const T *in, const RECT &rect, const int32_t *level, const Canvas &canvas) {
    constexpr T kDot = static_cast<T>(SampleTraits<T>::kMax);
    for (int32_t x = rect.left; x < rect.right; ++x) reinterpret_cast<T *>(canvas.Row(level[in[x]]))[x] = kDot;
}

int RevWorker(BitmapRecord *bitmap, uint32_t spacing, uint32_t height) {
    RowAccess access;
    if (int rc = access.Begin(bitmap, DeepSamples(bitmap->bitsPerPixel) ? kGrey16Rows : kGrey8Rows); rc != RC_SUCCESS)
        return rc;
    const RowContext ctx = access.context();
    const bool wide = access.bitsPerSample() == 16;
    Block<uint8_t> in;
    if (!in.Adopt(PlatRowAllocBuffer(ctx), FX_HERE)) return RC_OUT_OF_MEMORY;
    const RECT rect = ProcessingRect(bitmap);
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;

    // Both arguments are at most the bitmap height, so the canvas fits 32 bits.
    const int32_t pitch = static_cast<int32_t>(spacing) + 1;
    const int32_t rows = static_cast<int32_t>(spacing > height ? spacing : height) + 1;
    const bool scrolls = spacing < height;
    const int64_t levels = int64_t{1} << access.bitsPerSample();
    Canvas canvas;
    Block<int32_t> level;
    if (int rc = canvas.Allocate(rows, access.byteCount()); rc != RC_SUCCESS) return rc;
    if (!level.Allocate(static_cast<size_t>(levels), FX_HERE)) return RC_OUT_OF_MEMORY;
    // The canvas row of a dot of grey level v, in 64 bits: v * height
    // passes 2^32 on tall 16-bit images.
    for (int64_t v = 0; v < levels; ++v)
        level[static_cast<size_t>(v)] = static_cast<int32_t>(rows - 1 - (levels / 2 + v * height) / levels);

    // A trace of row y fills canvas rows 0 .. pitch - 1 onto rows y + 1 - rows
    // and on; rows above the rectangle are never written.
    int64_t last = int64_t{rect.bottom} - 1;
    for (int64_t y = rect.top; y < rect.bottom; y += pitch) {
        if (int rc = PlatRowGet(ctx, in.get(), static_cast<int32_t>(y), 0, 0); rc != RC_SUCCESS) return rc;
        if (wide) PlotTrace(reinterpret_cast<const uint16_t *>(in.get()), rect, level.get(), canvas);
        else PlotTrace(in.get(), rect, level.get(), canvas);
        for (int32_t i = 0; i < pitch; ++i) {
            const int64_t t = y + 1 - rows + i;
            last = t;
            if (t < rect.top) continue;
            if (int rc = PlatRowPut(ctx, canvas.Row(i), static_cast<int32_t>(t), 0, 0); rc != RC_SUCCESS) return rc;
        }
        if (scrolls) canvas.ScrollUp(pitch);
        else
            for (int32_t i = 0; i < pitch; ++i) canvas.Clear(i);
    }
    // The rows below the last trace take what the canvas still holds.
    for (int64_t t = last + 1; t < rect.bottom; ++t) {
        if (t < rect.top) continue;
        if (int rc = PlatRowPut(ctx, canvas.Row(t - (last + 1)), static_cast<int32_t>(t), 0, 0); rc != RC_SUCCESS)
            return rc;
    }
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_RevEffectBitmap(BitmapRecord *bitmap, uint32_t spacing, uint32_t height) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    const int64_t rowsInBitmap = bitmap->height;
    if (spacing > rowsInBitmap || height > rowsInBitmap) return RC_BAD_PARAMETER;
    if (int rc = CheckBitmap(bitmap, {Check::T}); rc != RC_SUCCESS) return rc;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    return RevWorker(bitmap, spacing, height);
}
