// Fragment: the picture as if printed four times with small diagonal
// shifts: every pixel becomes the mean of the four pixels d away along both
// diagonals, darkened by the strength.
#include <algorithm>
#include <cstring>

#include "frame/frame.h"
#include "frame/rowarray.h"

namespace fx {
namespace {

constexpr uint32_t kMaxStrength = 100;

// One output row from rows A (k + d) and B (k - d): P = trunc(t (A[xl] +
// B[xr])), Q = trunc(t (A[xr] + B[xl])), the sample (P + Q) >> 1. Samples
// 0..2 of a four-sample pixel; the fourth keeps the row's own. Pixels whose
// neighbours lie inside the row skip the clamping.
template <int32_t S, class T>
void FragmentPixel(const T *a, const T *b, T *out, int32_t x, int32_t xl, int32_t xr, int32_t step, double t) {
    for (int32_t s = 0; s < S; ++s) {
        const auto p = static_cast<int64_t>(t * (a[xl * step + s] + b[xr * step + s]));
        const auto q = static_cast<int64_t>(t * (a[xr * step + s] + b[xl * step + s]));
        out[x * step + s] = static_cast<T>((p + q) >> 1);
    }
}

template <int32_t S, class T>
void FragmentRow(const T *a, const T *b, T *out, const RECT &rect, int64_t d, int32_t step, double t) {
    const int64_t reach = d < 0 ? -d : d;
    const int64_t innerFrom = std::min<int64_t>(rect.left + reach, rect.right);
    const int64_t innerTo = std::max<int64_t>(rect.right - reach, innerFrom);
    const auto clamped = [&](int32_t x) {
        const auto xl = static_cast<int32_t>(std::clamp<int64_t>(x - d, rect.left, rect.right - 1));
        const auto xr = static_cast<int32_t>(std::clamp<int64_t>(x + d, rect.left, rect.right - 1));
        FragmentPixel<S>(a, b, out, x, xl, xr, step, t);
    };
    for (int32_t x = rect.left; x < innerFrom; ++x) clamped(x);
    const auto dd = static_cast<int32_t>(d);
    for (auto x = static_cast<int32_t>(innerFrom); x < innerTo; ++x) FragmentPixel<S>(a, b, out, x, x - dd, x + dd, step, t);
    for (auto x = static_cast<int32_t>(innerTo); x < rect.right; ++x) clamped(x);
}

// What a row needs: the rows in memory (read only) and the arithmetic.
struct FragmentRows {
    const RowArray *rows;
    RECT rect;
    int64_t d;
    int32_t step;
    size_t rowBytes;
    double t;

    // Output row k into out: the row itself, then its samples 0..2.
    template <class T>
    void Row(int32_t k, T *out) const {
        const int32_t height = rows->count();
        const auto *a = reinterpret_cast<const T *>((*rows)[static_cast<int32_t>(std::clamp<int64_t>(k + d, 0, height - 1))]);
        const auto *b = reinterpret_cast<const T *>((*rows)[static_cast<int32_t>(std::clamp<int64_t>(k - d, 0, height - 1))]);
        std::memcpy(out, (*rows)[k], rowBytes);
        if (step == 1) FragmentRow<1>(a, b, out, rect, d, step, t);
        else FragmentRow<3>(a, b, out, rect, d, step, t);
    }
};

int Fragment(BitmapRecord *bitmap, int32_t offset, uint32_t strength) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    RECT rect;
    if (int rc = PlatGetProcessingRect(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    const int rc = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(access.context(), 1, 100)
                                               : PlatRowStartRange(access.context(), 1, 100);
    if (rc != RC_SUCCESS) return rc;

    RowArray rows;
    if (int r = ReadRowArray(&rows, access.context(), rect); r != RC_SUCCESS) return r;
    Block<uint8_t> out;
    if (!out.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    // Indices clamped at both ends: a negative offset takes the same four
    // neighbours as its magnitude.
    const FragmentRows make{&rows, rect, offset, access.pixelStep(), static_cast<size_t>(access.byteCount()),
                            strength / 200.0};
    // An output row reads only the rows in memory: computed on workers.
    if (int r = PutRowsOnWorkers(access, out.get(), make.rowBytes, rect, RowSlots(rect),
                                 [&](auto *row, int32_t y) { make.Row(y - rect.top, row); });
        r != RC_SUCCESS)
        return r;
    out.Reset();
    rows.Reset();
    access.End();
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FragmentBitmap(BitmapRecord *bitmap, int32_t offset, uint32_t strength) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    if (strength > kMaxStrength) return RC_BAD_PARAMETER;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    return Fragment(bitmap, offset, strength);
}
