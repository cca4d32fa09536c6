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
// 0..2 of a four-sample pixel; the fourth keeps the row's own.
template <class T>
void FragmentRow(const T *a, const T *b, T *out, const RECT &rect, int64_t d, int32_t step, double t) {
    const int32_t samples = std::min(step, 3);
    for (int32_t x = rect.left; x < rect.right; ++x) {
        const auto xl = static_cast<int32_t>(std::clamp<int64_t>(x - d, rect.left, rect.right - 1));
        const auto xr = static_cast<int32_t>(std::clamp<int64_t>(x + d, rect.left, rect.right - 1));
        for (int32_t s = 0; s < samples; ++s) {
            const auto p = static_cast<int64_t>(t * (a[xl * step + s] + b[xr * step + s]));
            const auto q = static_cast<int64_t>(t * (a[xr * step + s] + b[xl * step + s]));
            out[x * step + s] = static_cast<T>((p + q) >> 1);
        }
    }
}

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
    const int32_t height = rect.bottom - rect.top;
    const double t = strength / 200.0;
    // Indices clamped at both ends: a negative offset takes the same four
    // neighbours as its magnitude.
    const int64_t d = offset;
    for (int32_t k = 0; k < height; ++k) {
        const uint8_t *a = rows[static_cast<int32_t>(std::clamp<int64_t>(k + d, 0, height - 1))];
        const uint8_t *b = rows[static_cast<int32_t>(std::clamp<int64_t>(k - d, 0, height - 1))];
        std::memcpy(out.get(), rows[k], static_cast<size_t>(access.byteCount()));
        if (access.bitsPerSample() == 16)
            FragmentRow(reinterpret_cast<const uint16_t *>(a), reinterpret_cast<const uint16_t *>(b),
                        reinterpret_cast<uint16_t *>(out.get()), rect, d, access.pixelStep(), t);
        else
            FragmentRow(a, b, out.get(), rect, d, access.pixelStep(), t);
        if (int r = PlatRowPut(access.context(), out.get(), rect.top + k, 0, 0); r != RC_SUCCESS) return r;
    }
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
