// The two filtered copies the coloured pencil compares against: every
// sample replaced by the maximum (step A) or minimum (step B) of its channel
// over the (2 size + 1) square around it, edges repeated. Both passes slide
// blocks of 2 size + 1 positions with running extremes from either end, so
// the cost does not depend on the size.
#include <algorithm>
#include <cstring>

#include "platform/memory.h"
#include "platform/viewsamples.h"

using namespace fx::plat;

namespace {

struct Max {
    template <class T>
    static T Of(T a, T b) { return a < b ? b : a; }
};
struct Min {
    template <class T>
    static T Of(T a, T b) { return b < a ? b : a; }
};

// Sliding extreme over positions 0..n-1, each a vector of `len` samples:
// out(x) = extreme of at(clamp(i)) for i in x - s .. x + s. `at(i)` gives
// position i (already clamped), `emit(x, v)` takes the result. `suffix`
// holds 2s + 1 vectors, `running` one.
template <class Op, class T, class At, class Emit>
void SlideExtreme(int64_t n, int64_t s, size_t len, T *suffix, T *running, At at, Emit emit) {
    const int64_t w = 2 * s + 1;
    // Padded position i is source position clamp(i - s).
    const auto padded = [&](int64_t i) { return at(std::clamp<int64_t>(i - s, 0, n - 1)); };
    for (int64_t base = 0; base < n; base += w) {
        // suffix[k] = extreme of padded base + k .. base + w - 1.
        std::memcpy(suffix + (w - 1) * len, padded(base + w - 1), len * sizeof(T));
        for (int64_t k = w - 2; k >= 0; --k) {
            const T *p = padded(base + k), *next = suffix + (k + 1) * len;
            T *o = suffix + k * len;
            for (size_t j = 0; j < len; ++j) o[j] = Op::Of(p[j], next[j]);
        }
        emit(base, suffix);
        // The window of base + k is the block's tail from k and the next
        // block's head up to k - 1.
        for (int64_t k = 1; k < w && base + k < n; ++k) {
            const T *p = padded(base + w + k - 1);
            if (k == 1) std::memcpy(running, p, len * sizeof(T));
            else
                for (size_t j = 0; j < len; ++j) running[j] = Op::Of(running[j], p[j]);
            T *o = suffix + k * len; // no longer needed once read here
            for (size_t j = 0; j < len; ++j) o[j] = Op::Of(o[j], running[j]);
            emit(base + k, o);
        }
    }
}

template <class Op, class T>
int Filter(WholeViewSamples &image, int64_t size) {
    const int32_t width = image.width(), height = image.height(), step = image.step();
    // A window wider than the bitmap holds the whole row or column.
    const int64_t sx = std::min<int64_t>(size, width - 1), sy = std::min<int64_t>(size, height - 1);
    const size_t rowSamples = image.rowSamples();
    const size_t across = static_cast<size_t>(2 * sx + 2) * static_cast<size_t>(step);
    const size_t down = static_cast<size_t>(2 * sy + 2) * rowSamples;
    T *scratch = static_cast<T *>(Allocate(std::max({across, down, rowSamples}) * sizeof(T)));
    T *row = static_cast<T *>(Allocate(rowSamples * sizeof(T)));
    if (scratch == nullptr || row == nullptr) {
        Release(scratch);
        Release(row);
        return RC_OUT_OF_MEMORY;
    }
    const auto len = static_cast<size_t>(step);
    if (sx > 0)
        for (int32_t y = 0; y < height; ++y) {
            T *src = image.Row<T>(y);
            SlideExtreme<Op>(width, sx, len, scratch, scratch + (2 * sx + 1) * len,
                             [&](int64_t x) { return src + x * step; },
                             [&](int64_t x, const T *v) { std::memcpy(row + x * step, v, len * sizeof(T)); });
            std::memcpy(src, row, rowSamples * sizeof(T));
        }
    if (sy > 0) {
        // Outputs wait in a ring of sy + 1 rows and go into the view's block
        // once no later window reads the old row: rows are emitted in order,
        // and row y is last read for output y + sy.
        const size_t pending = static_cast<size_t>(sy + 1);
        T *delayed = static_cast<T *>(Allocate(pending * rowSamples * sizeof(T)));
        if (delayed == nullptr) {
            Release(scratch);
            Release(row);
            return RC_OUT_OF_MEMORY;
        }
        SlideExtreme<Op>(height, sy, rowSamples, scratch, row,
                         [&](int64_t y) { return image.Row<T>(static_cast<int32_t>(y)); },
                         [&](int64_t y, const T *v) {
                             std::memcpy(delayed + static_cast<size_t>(y % static_cast<int64_t>(pending)) * rowSamples, v,
                                         rowSamples * sizeof(T));
                             const int64_t done = y - sy; // no window after y reads rows up to done
                             if (done >= 0)
                                 std::memcpy(image.Row<T>(static_cast<int32_t>(done)),
                                             delayed + static_cast<size_t>(done % static_cast<int64_t>(pending)) * rowSamples,
                                             rowSamples * sizeof(T));
                         });
        for (int64_t done = std::max<int64_t>(0, height - sy); done < height; ++done)
            std::memcpy(image.Row<T>(static_cast<int32_t>(done)),
                        delayed + static_cast<size_t>(done % static_cast<int64_t>(pending)) * rowSamples,
                        rowSamples * sizeof(T));
        Release(delayed);
    }
    Release(scratch);
    Release(row);
    return RC_SUCCESS;
}

template <class Op>
int PencilStep(BitmapRecord *bitmap, int32_t size) {
    if (bitmap == nullptr) return RC_NULL_ARGUMENT;
    if (size < 0) return PLAT_ERR_INVALID_ARGUMENT;
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (size == 0) return RC_SUCCESS;
    WholeViewSamples image;
    if (int rc = image.Read(bitmap); rc != RC_SUCCESS) return rc;
    const int rc = image.sampleBits() == 16 ? Filter<Op, uint16_t>(image, size) : Filter<Op, uint8_t>(image, size);
    if (rc == RC_SUCCESS) image.Write();
    return rc;
}

} // namespace

extern "C" int FX_API PlatColoredPencilStepA(BitmapRecord *bitmap, int32_t size) {
    return PencilStep<Max>(bitmap, size);
}

extern "C" int FX_API PlatColoredPencilStepB(BitmapRecord *bitmap, int32_t size) {
    return PencilStep<Min>(bitmap, size);
}
