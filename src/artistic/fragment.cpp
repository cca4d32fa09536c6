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
struct FragmentJob {
    const RowArray *rows;
    RECT rect;
    int64_t d;
    int32_t step;
    bool deep;
    size_t rowBytes;
    double t;
    uint8_t *const *outs; // one per slot
    int32_t slots;

    // Output row k into out: the row itself, then its samples 0..2.
    void Row(int32_t k, uint8_t *out) const {
        const int32_t height = rows->count();
        const uint8_t *a = (*rows)[static_cast<int32_t>(std::clamp<int64_t>(k + d, 0, height - 1))];
        const uint8_t *b = (*rows)[static_cast<int32_t>(std::clamp<int64_t>(k - d, 0, height - 1))];
        std::memcpy(out, (*rows)[k], rowBytes);
        if (deep) {
            const auto *a16 = reinterpret_cast<const uint16_t *>(a), *b16 = reinterpret_cast<const uint16_t *>(b);
            auto *o16 = reinterpret_cast<uint16_t *>(out);
            if (step == 1) FragmentRow<1>(a16, b16, o16, rect, d, step, t);
            else FragmentRow<3>(a16, b16, o16, rect, d, step, t);
        } else if (step == 1) {
            FragmentRow<1>(a, b, out, rect, d, step, t);
        } else {
            FragmentRow<3>(a, b, out, rect, d, step, t);
        }
    }
    static void Run(void *context, int64_t task) {
        const auto &job = *static_cast<const FragmentJob *>(context);
        job.Row(static_cast<int32_t>(task), job.outs[static_cast<size_t>(task % job.slots)]);
    }
};

// Output rows depend only on the rows in memory: with workers they are
// computed in slots ahead of the puts, which stay in order on this thread.
int PutRows(const RowAccess &access, FragmentJob &job, uint8_t *out) {
    const int32_t height = job.rows->count();
    const int32_t slots = RowSlots(job.rect);
    if (slots <= 1) {
        for (int32_t k = 0; k < height; ++k) {
            job.Row(k, out);
            if (int r = PlatRowPut(access.context(), out, job.rect.top + k, 0, 0); r != RC_SUCCESS) return r;
        }
        return RC_SUCCESS;
    }
    BlockTable outs;
    if (int rc = outs.Allocate(static_cast<size_t>(slots), job.rowBytes, FX_HERE, BlockTable::Fill::Uncleared);
        rc != RC_SUCCESS)
        return rc;
    Block<int64_t> marks;
    if (!marks.Allocate(static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    job.outs = outs.rows();
    job.slots = slots;
    plat::TaskRun run(&FragmentJob::Run, &job, plat::WorkerThreads() - 1, slots, marks.get());
    for (int32_t k = 0; k < height; ++k) {
        run.Publish(std::min<int64_t>(int64_t{k} + slots, height));
        run.Wait(k);
        if (int r = PlatRowPut(access.context(), outs[static_cast<size_t>(k % slots)], job.rect.top + k, 0, 0);
            r != RC_SUCCESS)
            return r;
    }
    return RC_SUCCESS;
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
    // Indices clamped at both ends: a negative offset takes the same four
    // neighbours as its magnitude.
    FragmentJob job{&rows, rect, offset, access.pixelStep(), access.bitsPerSample() == 16,
                    static_cast<size_t>(access.byteCount()), strength / 200.0, nullptr, 1};
    if (int r = PutRows(access, job, out.get()); r != RC_SUCCESS) return r;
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
