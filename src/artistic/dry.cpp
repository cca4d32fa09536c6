// Dry: the flat, blotchy look of dry paint. Every pixel becomes the
// per-channel minimum or maximum of the N x N window around it, whichever
// lies closer to the pixel (for colour, closer in luminance): flat areas grow
// into patches and edges harden. Over the window of N rows that slides down
// the picture (the glow filter's), windows up to 64 take the extremes down
// the rows and then across; larger ones from a running histogram per
// channel sliding along each row.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "artistic/windowslide.h"
#include "frame/frame.h"

namespace fx {
namespace {

// The histogram of one channel at 8 or 16 bits, with the platform's
// initial count, extremes and rescans.
template <class T>
struct Histogram;

template <>
struct Histogram<uint8_t> {
    static constexpr size_t kCounters = 256;
    uint64_t *h;
    void Add(uint32_t v, uint64_t t) { h[v] += t; }
    void Remove(uint32_t v, uint64_t t) { h[v] -= t; }
    int Init(const void *const *w, int32_t i, uint32_t rows, uint32_t n, int32_t width, int32_t c, int32_t step) const {
        return PlatInitWindowHistogram(w, i, h, (n - 1) / 2, n / 2 + 1, rows, uint64_t{rows} * n, width, c, step);
    }
    int32_t Max() const { return PlatHistogramMax(h); }
    int32_t Min() const { return PlatHistogramMin(h); }
    int32_t RescanMax(int32_t old, int32_t candidate, bool left) const {
        return PlatHistogramRescanMax(h, old, candidate, left);
    }
    int32_t RescanMin(int32_t old, int32_t candidate, bool left) const {
        return PlatHistogramRescanMin(h, old, candidate, left);
    }
};

template <>
struct Histogram<uint16_t> {
    static constexpr size_t kCounters = 256 * PLAT_HISTOGRAM16_TABLE;
    uint64_t *h;
    void Add(uint32_t v, uint64_t times) {
        uint64_t *t = h + (v >> 8) * PLAT_HISTOGRAM16_TABLE;
        t[v & 0xFF] += times;
        t[256] += times;
    }
    void Remove(uint32_t v, uint64_t times) {
        uint64_t *t = h + (v >> 8) * PLAT_HISTOGRAM16_TABLE;
        t[v & 0xFF] -= times;
        t[256] -= times;
    }
    int Init(const void *const *w, int32_t i, uint32_t rows, uint32_t n, int32_t width, int32_t c, int32_t step) const {
        return PlatInitWindowHistogram16(w, i, h, (n - 1) / 2, n / 2 + 1, rows, uint64_t{rows} * n, width, c, step);
    }
    int32_t Max() const { return PlatHistogramMax16(h); }
    int32_t Min() const { return PlatHistogramMin16(h); }
    int32_t RescanMax(int32_t old, int32_t candidate, bool left) const {
        return PlatHistogramRescanMax16(h, old, candidate, left);
    }
    int32_t RescanMin(int32_t old, int32_t candidate, bool left) const {
        return PlatHistogramRescanMin16(h, old, candidate, left);
    }
};

// Adds `times` more copies of channel c of a window row, its columns for
// output column x with the clamped ones' multiplicity.
template <class T>
void AddRepeats(Histogram<T> &hist, const uint8_t *rowBytes, int64_t n, int64_t x, int64_t width, int32_t step,
                int32_t c, uint64_t times) {
    const T *row = reinterpret_cast<const T *>(rowBytes);
    const int64_t lo = x - (n - 1) / 2, hi = x + n / 2;
    const int64_t first = std::max<int64_t>(lo, 0), last = std::min<int64_t>(hi, width - 1);
    for (int64_t col = first; col <= last; ++col) hist.Add(row[col * step + c], times);
    if (lo < 0) hist.Add(row[c], times * static_cast<uint64_t>(-lo));
    if (hi > width - 1) hist.Add(row[(width - 1) * step + c], times * static_cast<uint64_t>(hi - (width - 1)));
}

// Window extremes of every channel of output row's pixels left .. right - 1.
template <class T>
int Extremes(const artistic::RowWindowSpan &window, uint32_t n, const RECT &rect, int32_t width, int32_t step,
             uint64_t *counters, T *maxima, T *minima) {
    Histogram<T> hist{counters};
    const auto before = static_cast<int64_t>((n - 1) / 2), after = static_cast<int64_t>(n / 2);
    const auto rows = static_cast<uint32_t>(window.count);
    for (int32_t c = 0; c < step; ++c) {
        // The distinct rows, then the edge rows' repeats.
        if (int rc = hist.Init(reinterpret_cast<const void *const *>(window.rows), rect.left * step + c, rows, n, width,
                               c, step);
            rc != RC_SUCCESS)
            return rc;
        if (window.firstTimes > 1)
            AddRepeats(hist, window.rows[0], n, rect.left, width, step, c, static_cast<uint64_t>(window.firstTimes - 1));
        if (rows > 1 && window.lastTimes > 1)
            AddRepeats(hist, window.rows[rows - 1], n, rect.left, width, step, c,
                       static_cast<uint64_t>(window.lastTimes - 1));
        int32_t hi = hist.Max(), lo = hist.Min();
        maxima[rect.left * step + c] = static_cast<T>(hi);
        minima[rect.left * step + c] = static_cast<T>(lo);
        for (int32_t x = rect.left + 1; x < rect.right; ++x) {
            const auto leaving = static_cast<size_t>(std::max<int64_t>(x - 1 - before, 0)) * step + c;
            const auto entering = static_cast<size_t>(std::min<int64_t>(x + after, width - 1)) * step + c;
            int32_t candidateHi = hi, candidateLo = lo;
            bool hiLeft = false, loLeft = false;
            for (uint32_t r = 0; r < rows; ++r) {
                const T *row = reinterpret_cast<const T *>(window.rows[r]);
                const int32_t out = row[leaving], in = row[entering];
                const auto times = static_cast<uint64_t>(window.Times(r));
                hist.Remove(static_cast<uint32_t>(out), times);
                hist.Add(static_cast<uint32_t>(in), times);
                hiLeft = hiLeft || out == hi;
                loLeft = loLeft || out == lo;
                candidateHi = std::max(candidateHi, in);
                candidateLo = std::min(candidateLo, in);
            }
            hi = hist.RescanMax(hi, candidateHi, hiLeft);
            lo = hist.RescanMin(lo, candidateLo, loLeft);
            maxima[x * step + c] = static_cast<T>(hi);
            minima[x * step + c] = static_cast<T>(lo);
        }
    }
    return RC_SUCCESS;
}

// Windows up to 64: the extremes are separable, so each is taken down the
// window's rows and then across a row with its edge pixels repeated, every
// sample of the row at once (vectorised); the same values as the histograms.
constexpr uint32_t kDirectWindow = 64;

// high and low: (width + n - 1) x step samples each.
template <class T>
void DirectExtremes(const artistic::RowWindowSpan &window, uint32_t n, const RECT &rect, int32_t width, int32_t step,
                    T *high, T *low, T *maxima, T *minima) {
    const int64_t up = (n - 1) / 2;
    // Padded position q holds column clamp(q - up); output x reads q = x .. x + n - 1.
    const int64_t q0 = rect.left, q1 = int64_t{rect.right} - 1 + n - 1; // positions needed
    const int64_t c0 = std::clamp<int64_t>(q0 - up, 0, width - 1), c1 = std::clamp<int64_t>(q1 - up, 0, width - 1);
    const size_t from = static_cast<size_t>(c0) * step, count = static_cast<size_t>(c1 - c0 + 1) * step;
    T *hi = high + static_cast<size_t>(up) * step + from, *lo = low + static_cast<size_t>(up) * step + from;
    const T *first = reinterpret_cast<const T *>(window.rows[0]) + from;
    std::copy_n(first, count, hi);
    std::copy_n(first, count, lo);
    for (int64_t r = 1; r < window.count; ++r) {
        const T *row = reinterpret_cast<const T *>(window.rows[r]) + from;
        for (size_t i = 0; i < count; ++i) {
            hi[i] = std::max(hi[i], row[i]);
            lo[i] = std::min(lo[i], row[i]);
        }
    }
    // Positions left of column 0 and right of the last column repeat them.
    for (int64_t q = q0; q < std::min<int64_t>(up, q1 + 1); ++q)
        for (int32_t c = 0; c < step; ++c) {
            high[q * step + c] = high[up * step + c];
            low[q * step + c] = low[up * step + c];
        }
    for (int64_t q = std::max<int64_t>(q0, width + up); q <= q1; ++q)
        for (int32_t c = 0; c < step; ++c) {
            high[q * step + c] = high[(width - 1 + up) * step + c];
            low[q * step + c] = low[(width - 1 + up) * step + c];
        }
    const size_t at = static_cast<size_t>(rect.left) * step, samples = static_cast<size_t>(rect.right - rect.left) * step;
    std::copy_n(high + at, samples, maxima + at);
    std::copy_n(low + at, samples, minima + at);
    for (uint32_t j = 1; j < n; ++j) {
        const T *h = high + at + static_cast<size_t>(j) * step, *l = low + at + static_cast<size_t>(j) * step;
        T *mx = maxima + at, *mn = minima + at;
        for (size_t i = 0; i < samples; ++i) {
            mx[i] = std::max(mx[i], h[i]);
            mn[i] = std::min(mn[i], l[i]);
        }
    }
}

template <class T>
int32_t Luminance(const T *p) {
    // The weights add up to 8, so the shift keeps the result within the sample range, and the 4
    // rounds to nearest. Samples 10, 20, 30 give (100 + 60 + 10 + 4) >> 3 = 21.
    return (5 * p[1] + 2 * p[2] + p[0] + 4) >> 3;
}

// Per pixel the maximum or the minimum, whichever is closer to the source;
// a tie takes the minimum.
template <class T>
void Choose(const T *source, const T *maxima, const T *minima, const RECT &rect, int32_t step, T *out) {
    for (int32_t x = rect.left; x < rect.right; ++x) {
        const size_t at = static_cast<size_t>(x) * static_cast<size_t>(step);
        // All three samples are taken from the same side, so one pixel never mixes maxima with
        // minima. The extremes were found per channel, though, so the chosen triple need not be a
        // colour that occurs in the window.
        if (step == 3) {
            const int32_t l = Luminance(source + at);
            const T *pick = std::abs(Luminance(maxima + at) - l) < std::abs(Luminance(minima + at) - l) ? maxima : minima;
            std::copy_n(pick + at, 3, out + at);
            continue;
        }
        // With any other sample count each channel decides alone, a fourth sample included. A
        // source of 100 between 60 and 110 becomes 110, as 10 is less than 40.
        for (int32_t c = 0; c < step; ++c) {
            const int32_t v = source[at + c];
            out[at + c] = std::abs(maxima[at + c] - v) < std::abs(minima[at + c] - v) ? maxima[at + c] : minima[at + c];
        }
    }
}

int Dry(BitmapRecord *bitmap, uint32_t n) {
    RECT rect;
    if (int rc = PlatGetRegionBounds(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const bool wide = access.bitsPerSample() == 16;
    const int32_t step = access.pixelStep();
    // Rows depend only on their window: with workers each row in flight
    // has its own histogram and extremes rows.
    const int32_t slots = RowSlots(rect);
    const size_t counterCount = wide ? Histogram<uint16_t>::kCounters : Histogram<uint8_t>::kCounters;
    const bool direct = n <= kDirectWindow;
    Block<uint64_t> counters;
    Block<uint8_t> padded; // direct windows: the high and the low padded rows per slot
    const size_t paddedBytes = (static_cast<size_t>(bitmap->width) + n - 1) * static_cast<size_t>(step) * (wide ? 2 : 1);
    if (direct) {
        if (!padded.Allocate(2 * paddedBytes * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
    } else if (!counters.Allocate(counterCount * static_cast<size_t>(slots), FX_HERE)) {
        return RC_OUT_OF_MEMORY;
    }
    const size_t bufferBytes = static_cast<size_t>(access.byteCount()) + 4 * static_cast<size_t>(step);
    Block<uint8_t> out, maxima, minima;
    if (!out.Allocate(bufferBytes, FX_HERE) || !maxima.Allocate(bufferBytes * static_cast<size_t>(slots), FX_HERE) ||
        !minima.Allocate(bufferBytes * static_cast<size_t>(slots), FX_HERE))
        return RC_OUT_OF_MEMORY;
    artistic::WindowSlide slide;
    if (int rc = slide.Allocate(n, static_cast<size_t>(access.byteCount()), bufferBytes, bitmap->height, slots);
        rc != RC_SUCCESS)
        return rc;
    const int rc = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(access.context(), 0, 100)
                                               : PlatRowStartRange(access.context(), 0, 100);
    if (rc != RC_SUCCESS) return rc;

    // A window histogram the platform refuses ends the slide with its code.
    const int slid = slide.Run(access.context(), rect, bitmap->height, out.get(),
                               [&](const artistic::RowWindowSpan &window, uint8_t *output, int32_t, int32_t slot) {
        const auto own = static_cast<size_t>(slot);
        uint64_t *counts = counters.get() + counterCount * own;
        uint8_t *highs = maxima.get() + bufferBytes * own, *lows = minima.get() + bufferBytes * own;
        const uint8_t *source = window.centre;
        if (direct) {
            uint8_t *high = padded.get() + 2 * paddedBytes * own, *low = high + paddedBytes;
            if (wide) {
                auto *hi = reinterpret_cast<uint16_t *>(highs), *lo = reinterpret_cast<uint16_t *>(lows);
                DirectExtremes(window, n, rect, bitmap->width, step, reinterpret_cast<uint16_t *>(high),
                               reinterpret_cast<uint16_t *>(low), hi, lo);
                Choose(reinterpret_cast<const uint16_t *>(source), hi, lo, rect, step,
                       reinterpret_cast<uint16_t *>(output));
            } else {
                DirectExtremes(window, n, rect, bitmap->width, step, high, low, highs, lows);
                Choose(source, highs, lows, rect, step, output);
            }
            return RC_SUCCESS;
        }
        if (wide) {
            auto *hi = reinterpret_cast<uint16_t *>(highs), *lo = reinterpret_cast<uint16_t *>(lows);
            if (int e = Extremes(window, n, rect, bitmap->width, step, counts, hi, lo); e != RC_SUCCESS) return e;
            Choose(reinterpret_cast<const uint16_t *>(source), hi, lo, rect, step, reinterpret_cast<uint16_t *>(output));
        } else {
            if (int e = Extremes(window, n, rect, bitmap->width, step, counts, highs, lows); e != RC_SUCCESS) return e;
            Choose(source, highs, lows, rect, step, output);
        }
        return RC_SUCCESS;
    });
    if (slid != RC_SUCCESS) return slid;
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_DryBitmap(BitmapRecord *bitmap, uint32_t windowSize) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    // Zero has to stop here: n - 1 is unsigned and would wrap in the window split.
    if (windowSize == 0) return RC_BAD_PARAMETER;
    // In a 1 x 1 window both extremes equal the pixel, so the filter would change nothing and the
    // pass is skipped.
    if (windowSize == 1) return PlatSignalUnchanged();
    return Dry(bitmap, windowSize);
}
