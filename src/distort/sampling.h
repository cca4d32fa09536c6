// Sampling helpers shared by the warps, blurs and glass effects: rows of the
// processing rectangle held in memory (RowArray), a sliding window of rows
// (RowWindow; RotateRowTable for rings kept by hand), bilinear and linear samplers for 8- and
// 16-bit samples, FillPixel and the edge modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/frame.h"
#include "frame/rowarray.h"

namespace fx {

// The low four bits of an effect's flags: what happens to an output pixel
// whose source lies outside the area the effect may sample.
inline constexpr uint32_t kEdgeModeMask = 0x0F;
inline bool EdgeModeValid(uint32_t mode) { return mode <= EDGE_NO_CHANGE; }

// dst[i] = src[(start + i) mod count]: the window's ring in row order.
int32_t RotateRowTable(int32_t count, uint8_t **dst, int32_t start, uint8_t *const *src);

namespace sampling_detail {

// Integer part of a coordinate. Anything beyond [-2, limit + 1] samples
// like the bound itself (the pixel collapses onto the edge), so the
// coordinate is held there first and no NaN or huge value is truncated.
inline int32_t Truncate(double v, int32_t limit, double *fraction) {
    if (!(v >= -2.0)) v = -2.0;
    else if (v > limit + 1.0) v = limit + 1.0;
    const int32_t i = static_cast<int32_t>(v);
    *fraction = v - i;
    return i;
}

// The two neighbours of i0 against a count, collapsed at the ends.
inline void Neighbours(int32_t i0, int32_t count, int32_t *a, int32_t *b) {
    if (i0 + 1 <= 0) *a = *b = 0;
    else if (i0 + 1 >= count) *a = *b = count - 1;
    else {
        *a = i0;
        *b = i0 + 1;
    }
}

// Truncated toward zero and held to the sample range (written to compile
// to min and max, without branches; a NaN would give 0).
template <class T>
inline T ClampSample(double v) {
    constexpr double kMax = SampleTraits<T>::kMax;
    v = v > 0.0 ? v : 0.0;
    v = v < kMax ? v : kMax;
    return static_cast<T>(static_cast<int32_t>(v));
}

template <class T, int32_t Samples>
inline void Bilinear(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, T *out, double x,
                     double y) {
    double fx, fy;
    const int32_t x0 = Truncate(x, width, &fx);
    const int32_t y0 = Truncate(y, rowCount, &fy);
    int32_t ya, yb, xa, xb;
    Neighbours(y0, rowCount, &ya, &yb);
    Neighbours(x0, width, &xa, &xb);
    const ptrdiff_t ia = static_cast<ptrdiff_t>(xa) * step, ib = static_cast<ptrdiff_t>(xb) * step;
    const T *ra = reinterpret_cast<const T *>(rows[ya]);
    const T *rb = reinterpret_cast<const T *>(rows[yb]);
    const double fxy = fx * fy;
    for (int32_t c = 0; c < Samples; ++c) {
        const int32_t p00 = ra[ia + c], p01 = ra[ib + c], p10 = rb[ia + c], p11 = rb[ib + c];
        const double v = p00 + (p01 - p00) * fx + (p10 - p00) * fy + (p11 - p10 - p01 + p00) * fxy;
        out[c] = ClampSample<T>(v);
    }
}

#if defined(__SSE2__)
// Four samples from p as 32-bit lanes (the two-samples-at-a-time colour
// samplers read a three-sample pixel this way).
template <class T>
inline __m128i Load4(const T *p) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (sizeof(T) == 1) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
    } else {
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), zero);
    }
}
#endif

} // namespace sampling_detail

// One pixel at (x, y), x in bitmap columns, y an index into the table of
// rowCount rows, written to out: one sample when step is 1, else samples
// 0..2 (a fourth stays as it was). Positions off the table collapse onto
// the nearest edge pixel; between -1 and 0 they extrapolate linearly.
template <class T>
inline void SampleBilinear(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, T *out,
                           double x, double y) {
    if (step == 1) sampling_detail::Bilinear<T, 1>(rows, rowCount, width, step, out, x, y);
    else sampling_detail::Bilinear<T, 3>(rows, rowCount, width, step, out, x, y);
}

// One pixel at column x of a row, 0 <= x < width (callers clamp; between
// -1 and 0 it extrapolates, and anything farther out is held at the
// nearest column rather than read past the row), to out.
template <class T>
inline void SampleLinear(const uint8_t *row, int32_t width, int32_t step, T *out, double x) {
    using namespace sampling_detail;
    if (!(x > -1.0)) x = 0.0;
    else if (x > width - 1) x = width - 1;
    const int32_t x0 = static_cast<int32_t>(x);
    const double f = x - x0;
    const int32_t x1 = x0 + 1 >= width ? width - 1 : x0 + 1;
    const T *r = reinterpret_cast<const T *>(row);
    const ptrdiff_t i0 = static_cast<ptrdiff_t>(x0) * step, i1 = static_cast<ptrdiff_t>(x1) * step;
    const int32_t samples = step == 1 ? 1 : 3;
    for (int32_t c = 0; c < samples; ++c) {
        const int32_t p0 = r[i0 + c], p1 = r[i1 + c];
        out[c] = ClampSample<T>(p0 + (p1 - p0) * f);
    }
}

// SampleLinear split in two for a column used on many rows: the columns
// and weight worked out once, then applied to each row with the same result.
struct LinearTap {
    ptrdiff_t i0, i1; // first sample of the two pixels
    double f;
};

inline LinearTap PrepareLinear(int32_t width, int32_t step, double x) {
    if (!(x > -1.0)) x = 0.0;
    else if (x > width - 1) x = width - 1;
    const int32_t x0 = static_cast<int32_t>(x);
    const int32_t x1 = x0 + 1 >= width ? width - 1 : x0 + 1;
    return {static_cast<ptrdiff_t>(x0) * step, static_cast<ptrdiff_t>(x1) * step, x - x0};
}

template <class T, int32_t Samples>
inline void SampleLinearTap(const T *row, const LinearTap &tap, T *out) {
    for (int32_t c = 0; c < Samples; ++c) {
        const int32_t p0 = row[tap.i0 + c], p1 = row[tap.i1 + c];
        out[c] = sampling_detail::ClampSample<T>(p0 + (p1 - p0) * tap.f);
    }
}

inline void SampleBilinear8(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint8_t *out,
                            double x, double y) {
    SampleBilinear<uint8_t>(rows, rowCount, width, step, out, x, y);
}
inline void SampleBilinear16(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, uint16_t *out,
                             double x, double y) {
    SampleBilinear<uint16_t>(rows, rowCount, width, step, out, x, y);
}
inline void SampleLinear8(const uint8_t *row, int32_t width, int32_t step, uint8_t *out, double x) {
    SampleLinear<uint8_t>(row, width, step, out, x);
}
inline void SampleLinear16(const uint8_t *row, int32_t width, int32_t step, uint16_t *out, double x) {
    SampleLinear<uint16_t>(row, width, step, out, x);
}

// The fill colour into the pixel at out: the grey level on one-sample
// pixels, blue, green and red otherwise (a fourth sample stays).
template <class T>
inline void FillPixel(T *out, int32_t step, const ConvertedColor &fill) {
    out[0] = static_cast<T>(fill.blue);
    if (step >= 3) {
        out[1] = static_cast<T>(fill.green);
        out[2] = static_cast<T>(fill.red);
    }
}

// N rows around the output row: the ring of buffers and its ordered view,
// in which index half = N / 2 is the current row and rows above or below
// the bitmap repeat its first or last row. The view is a slice of the
// ring's doubled table of pointers, so moving it down a row costs nothing.
class RowWindow {
  public:
    // The ring's rows are `extraBytes` longer than a row buffer and
    // zero-filled.
    int Allocate(const RowAccess &access, int32_t count, int32_t extraBytes = 0) {
        count_ = count;
        rowBytes_ = static_cast<size_t>(access.byteCount()) + static_cast<size_t>(extraBytes);
        if (int rc = ring_.Allocate(static_cast<size_t>(count), rowBytes_, FX_HERE); rc != RC_SUCCESS) return rc;
        if (!view_.Allocate(2 * static_cast<size_t>(count), FX_HERE)) return RC_OUT_OF_MEMORY;
        DoubleRing(ring_.rows(), count, view_.get());
        return RC_SUCCESS;
    }
    int32_t count() const { return count_; }
    int32_t half() const { return count_ / 2; }

    // For each output row of rect in turn: reads the rows the view needs,
    // reads row y into `out`, runs routine(out as uint8_t* or uint16_t*,
    // y, view) and puts the row. The first failing get or put ends the walk
    // with its status. Rows above `lowest` are read as row `lowest`.
    template <class Routine>
    int Walk(const RowAccess &access, void *out, const RECT &rect, int32_t bitmapHeight, Routine &&routine,
             int32_t lowest = 0) {
        const RowContext ctx = access.context();
        const int32_t first = rect.top - half();
        int32_t s = first, w = 0, o = 0;
        for (int32_t y = rect.top; y < rect.bottom;) {
            const int32_t source = s < lowest ? lowest : (s > bitmapHeight - 1 ? bitmapHeight - 1 : s);
            int rc = PlatRowGet(ctx, ring_[static_cast<size_t>(w)], source, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            s += rc;
            if (++w == count_) w = 0;
            if (s - first < count_) continue;
            rc = PlatRowGet(ctx, out, y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            uint8_t *const *view = view_.get() + o;
            if (access.bitsPerSample() == 16) routine(static_cast<uint16_t *>(out), y, view);
            else routine(static_cast<uint8_t *>(out), y, view);
            rc = PlatRowPut(ctx, out, y, 0, 0);
            if (rc != RC_SUCCESS) return rc;
            y += rc;
            if (++o == count_) o = 0;
        }
        return RC_SUCCESS;
    }

    // Walk for a routine whose rows do not depend on one another: with
    // workers (slots > 1) the rows are computed on the pool while this
    // thread reads the source rows and gets and puts the output rows, in
    // ascending order. The ring grows by slots - 1 rows so that every row in
    // flight keeps its own view; each slot's output buffer is `outBytes`
    // long and starts as a copy of `out`. The routine must only read what
    // it shares, and must not allocate, get or put rows, report progress or
    // draw random numbers.
    // routine(out, y, view) or routine(out, y, view, slot), slot < slots
    // naming the buffer the row is computed in (and any scratch the caller
    // keeps per slot); slots comes from RowSlots(rect). Rows above `lowest`
    // are read as row `lowest`, as in Walk.
    template <class Routine>
    int WalkOnWorkers(const RowAccess &access, void *out, size_t outBytes, const RECT &rect, int32_t bitmapHeight,
                      int32_t slots, Routine &&routine, int32_t lowest = 0) {
        if (slots <= 1)
            return Walk(
                access, out, rect, bitmapHeight,
                [&](auto *row, int32_t y, uint8_t *const *view) { Call(routine, row, y, view, 0); }, lowest);
        const RowContext ctx = access.context();
        const int32_t ringRows = count_ + slots - 1;
        BlockTable more, outs;
        Block<uint8_t *> ring;
        Block<int64_t> marks;
        if (int rc = more.Allocate(static_cast<size_t>(slots - 1), rowBytes_, FX_HERE); rc != RC_SUCCESS) return rc;
        if (int rc = outs.Allocate(static_cast<size_t>(slots), outBytes, FX_HERE, BlockTable::Fill::Uncleared);
            rc != RC_SUCCESS)
            return rc;
        if (!ring.Allocate(2 * static_cast<size_t>(ringRows), FX_HERE) ||
            !marks.Allocate(static_cast<size_t>(slots), FX_HERE))
            return RC_OUT_OF_MEMORY;
        for (int32_t i = 0; i < ringRows; ++i)
            ring[static_cast<size_t>(i)] = i < count_ ? ring_[static_cast<size_t>(i)] : more[static_cast<size_t>(i - count_)];
        DoubleRing(ring.get(), ringRows, ring.get());
        for (int32_t i = 0; i < slots; ++i) std::memcpy(outs[static_cast<size_t>(i)], out, outBytes);

        struct Job {
            uint8_t *const *outs;
            uint8_t *const *ring;
            int32_t slots, ringRows, top;
            bool deep;
            std::remove_reference_t<Routine> *routine;
            static void Run(void *context, int64_t task) {
                const auto &job = *static_cast<const Job *>(context);
                const auto slot = static_cast<size_t>(task % job.slots);
                const auto y = static_cast<int32_t>(job.top + task);
                uint8_t *const *view = job.ring + task % job.ringRows;
                if (job.deep) Call(*job.routine, reinterpret_cast<uint16_t *>(job.outs[slot]), y, view, int32_t(slot));
                else Call(*job.routine, job.outs[slot], y, view, int32_t(slot));
            }
        };
        Job job{outs.rows(), ring.get(), slots, ringRows, rect.top, access.bitsPerSample() == 16, &routine};
        const int64_t total = int64_t{rect.bottom} - rect.top;
        const int64_t first = int64_t{rect.top} - half();
        plat::TaskRun run(&Job::Run, &job, plat::WorkerThreads() - 1, slots, marks.get());
        // Ring position p holds source row first + p (held inside the
        // bitmap); task t reads positions t .. t + count - 1, the slice of
        // the doubled ring from t mod ringRows. A position is overwritten
        // only once every task that reads it has been put.
        int64_t read = 0, got = 0;
        for (int64_t put = 0; put < total; ++put) {
            for (; got < total && got - put < slots; ++got) {
                for (; read < got + count_; ++read) {
                    const int64_t s = first + read;
                    const auto source =
                        static_cast<int32_t>(s < lowest ? lowest : (s > bitmapHeight - 1 ? bitmapHeight - 1 : s));
                    const int rc = PlatRowGet(ctx, ring[static_cast<size_t>(read % ringRows)], source, 0, 0);
                    if (rc != RC_SUCCESS) return rc;
                }
                const auto slot = static_cast<size_t>(got % slots);
                if (int rc = PlatRowGet(ctx, outs[slot], static_cast<int32_t>(rect.top + got), 0, 0); rc != RC_SUCCESS)
                    return rc;
                run.Publish(got + 1);
            }
            run.Wait(put);
            const int rc = PlatRowPut(ctx, outs[static_cast<size_t>(put % slots)], static_cast<int32_t>(rect.top + put), 0, 0);
            if (rc != RC_SUCCESS) return rc;
        }
        return RC_SUCCESS;
    }

    template <class Routine>
    int WalkOnWorkers(const RowAccess &access, void *out, size_t outBytes, const RECT &rect, int32_t bitmapHeight,
                      Routine &&routine) {
        return WalkOnWorkers(access, out, outBytes, rect, bitmapHeight, RowSlots(rect), routine);
    }

  private:
    // The ring's row pointers twice over (dst[i] = dst[count + i] =
    // ring[i]; dst may be ring itself), so that the window starting at any
    // ring position is the contiguous slice from there and no row needs a
    // table rebuilt for it: a rebuild per row costs height x window.
    static void DoubleRing(uint8_t *const *ring, int32_t count, uint8_t **dst) {
        for (int32_t i = count - 1; i >= 0; --i) dst[count + i] = dst[i] = ring[i];
    }

    template <class Routine, class T>
    static void Call(Routine &routine, T *row, int32_t y, uint8_t *const *view, int32_t slot) {
        if constexpr (std::is_invocable_v<Routine &, T *, int32_t, uint8_t *const *, int32_t>) routine(row, y, view, slot);
        else routine(row, y, view);
    }

    BlockTable ring_;
    Block<uint8_t *> view_;
    int32_t count_ = 0;
    size_t rowBytes_ = 0;
};

} // namespace fx
