// Glass: the picture as seen through a wall of glass blocks. Each block
// shows the picture around its own centre at half size: inside a block the
// source runs twice as fast as the output and jumps back by a block at
// each border. The blocks are offset by half a block, so their centres fall
// on the rectangle's left and top edges and every block after them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kWidthMask = 0xFF0F;
constexpr uint32_t kHeightMask = 0xFFF0;

// One axis of the blocks: the source position that runs at twice the
// output's pace and falls back a block at each border.
class BlockWalk {
  public:
    BlockWalk(int32_t start, double cell) : cell_(cell), whole_(std::trunc(cell)), frac_(cell - std::trunc(cell)) {
        const double half = cell * 0.5;
        next_ = start + half;
        border_ = std::trunc(next_);
        acc_ = half - std::trunc(half);
        source_ = start;
    }
    double source() const { return source_; }
    // Called with the output position about to be made (columns) or just
    // reached (rows): at a border the source falls back a block, one more
    // pixel each time the fractions add up to one.
    void Cross(double position) {
        if (position < border_) return;
        source_ -= whole_;
        next_ += cell_;
        border_ = std::trunc(next_);
        const double before = std::trunc(acc_);
        acc_ += frac_;
        if (std::trunc(acc_) != before) source_ -= 1;
    }
    void Step() { source_ += 2; }

  private:
    double cell_, whole_, frac_;
    double next_ = 0, border_ = 0, acc_ = 0;
    double source_ = 0;
};

// Every row of the rectangle takes its pixels from the same source columns.
// The pixel size is a constant for the usual steps, so each copy is a move
// rather than a call.
template <int32_t Step, class T>
void GlassRowOf(T *out, const T *src, const int64_t *columns, const RECT &rect) {
    for (int32_t i = rect.left; i < rect.right; ++i)
        std::memcpy(out + static_cast<ptrdiff_t>(i) * Step, src + columns[i - rect.left] * Step, sizeof(T) * Step);
}

template <class T>
void GlassRow(T *out, const T *src, int32_t step, const int64_t *columns, const RECT &rect) {
    switch (step) {
    case 1: return GlassRowOf<1>(out, src, columns, rect);
    case 3: return GlassRowOf<3>(out, src, columns, rect);
    case 4: return GlassRowOf<4>(out, src, columns, rect);
    default: break;
    }
    const auto bytes = sizeof(T) * static_cast<size_t>(step);
    for (int32_t i = rect.left; i < rect.right; ++i)
        std::memcpy(out + static_cast<ptrdiff_t>(i) * step, src + columns[i - rect.left] * step, bytes);
}

int Glass(BitmapRecord *bitmap, const RECT &rect, double cellW, double cellH) {
    RowAccess access;
    if (int rc = access.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    const int32_t step = access.pixelStep();
    const double rows = std::ceil(cellH);
    RowWindow window;
    if (int rc = window.Allocate(access, static_cast<int32_t>(2 * rows + 1), 4 * step); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    std::memset(out.get(), 0, static_cast<size_t>(access.byteCount()));

    // The two walks carry their fractions from one position to the next, so
    // they run here in turn; the rows then only read the tables and their
    // view, and go to workers.
    const auto W = static_cast<size_t>(rect.right - rect.left), H = static_cast<size_t>(rect.bottom - rect.top);
    Block<int64_t> columns, viewRows;
    if (!columns.Allocate(std::max<size_t>(W, 1), FX_HERE) || !viewRows.Allocate(std::max<size_t>(H, 1), FX_HERE))
        return RC_OUT_OF_MEMORY;
    BlockWalk across(rect.left, cellW);
    for (int32_t i = rect.left; i < rect.right; ++i) {
        across.Cross(i);
        const double m = across.source();
        columns[static_cast<size_t>(i - rect.left)] =
            m < rect.left ? rect.left : m >= rect.right ? i : static_cast<int64_t>(m);
        across.Step();
    }
    const int32_t half = window.half();
    BlockWalk down(rect.top, cellH);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const double srcY = down.source();
        viewRows[static_cast<size_t>(y - rect.top)] =
            srcY < rect.bottom ? std::clamp<int64_t>(static_cast<int64_t>(srcY) - y + half, 0, 2 * half) : half;
        down.Step();
        down.Cross(y + 1);
    }
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;

    return window.WalkOnWorkers(
        access, out.get(), static_cast<size_t>(access.byteCount()), rect, bitmap->height, RowSlots(rect),
        [&](auto *row, int32_t y, uint8_t *const *view) {
            using T = std::remove_pointer_t<decltype(row)>;
            const int64_t k = viewRows[static_cast<size_t>(y - rect.top)];
            GlassRow(row, reinterpret_cast<const T *>(view[k]), step, columns.get(), rect);
        },
        rect.top);
}

// Block size from a count (sizes of 2 or more) or a size, or false for
// flags that give neither.
bool BlockSize(uint32_t masked, uint32_t countFlag, uint32_t sizeFlag, int32_t size, int32_t halfExtent, double *cell) {
    const auto unsignedSize = static_cast<uint32_t>(size);
    if (masked == countFlag) {
        if (unsignedSize < 2) return false;
        *cell = 2.0 * halfExtent / unsignedSize;
        return true;
    }
    if (masked == sizeFlag) {
        *cell = unsignedSize;
        return true;
    }
    return false;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_GlassEffectBitmap(BitmapRecord *bitmap, int32_t sizeA, int32_t sizeB, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    // Every check measures the rectangle as the effect will walk it.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    const RECT rect = ProcessingRect(bitmap);
    const int32_t hw = (rect.right - rect.left) / 2, hh = (rect.bottom - rect.top) / 2;
    if (sizeA == 0 || sizeB == 0 || sizeA > hw || sizeB > hh) return RC_BAD_PARAMETER;
    double cellW = 0, cellH = 0;
    if (!BlockSize(flags & kWidthMask, GLASS_WIDTH_COUNT, GLASS_WIDTH_SIZE, sizeA, hw, &cellW)) return RC_BAD_PARAMETER;
    if (!BlockSize(flags & kHeightMask, GLASS_HEIGHT_COUNT, GLASS_HEIGHT_SIZE, sizeB, hh, &cellH)) return RC_BAD_PARAMETER;
    if (cellW <= 1 || cellH <= 1) return PlatSignalUnchanged();
    if (PlatBitmapHasRegion(bitmap) && IsRectEmpty(rect)) return RC_EMPTY_REGION;
    // Negative sizes read as unsigned give blocks beyond the rectangle.
    if (cellW > hw || cellH > hh) return RC_BAD_PARAMETER;

    const int rc = Glass(bitmap, rect, cellW, cellH);
    orientation.Restore();
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}
