// Dry: the flat, blotchy look of dry paint. Every pixel becomes the
// per-channel minimum or maximum of the N x N window around it, whichever
// lies closer to the pixel (for colour, closer in luminance): flat areas grow
// into patches and edges harden. The extremes come from a running histogram
// per channel sliding along each row over the window of N rows that slides
// down the picture (the glow filter's).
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

// One counter per sample value, so Add and Remove touch a single slot. h is borrowed from the
// caller, which must supply kCounters entries. The 16-bit version offers the same methods, which
// lets Extremes run unchanged at either depth.
template <>
struct Histogram<uint8_t> {
    static constexpr size_t kCounters = 256;
    uint64_t *h;
    void Add(uint32_t v) { ++h[v]; }
    void Remove(uint32_t v) { --h[v]; }
    // The window is split into (n - 1) / 2 columns before the pixel and n / 2 + 1 from the pixel
    // on, n in total: 2 and 3 for n = 5, 1 and 3 for n = 4. Extremes must slide by the same split.
    // The area is widened to 64 bits before multiplying so that a large n can't overflow it.
    int Init(const void *const *w, int32_t i, uint32_t n, int32_t width, int32_t c, int32_t step) const {
        return PlatInitWindowHistogram(w, i, h, (n - 1) / 2, n / 2 + 1, n, uint64_t{n} * n, width, c, step);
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

// Two levels: the high byte picks one of 256 tables, the low byte a counter in it, and slot 256
// holds that table's total. Sample 0x1234 counts in table 0x12 at slot 0x34 and in that table's
// slot 256.
template <>
struct Histogram<uint16_t> {
    static constexpr size_t kCounters = 256 * PLAT_HISTOGRAM16_TABLE;
    uint64_t *h;
    void Add(uint32_t v) {
        uint64_t *t = h + (v >> 8) * PLAT_HISTOGRAM16_TABLE;
        ++t[v & 0xFF];
        ++t[256];
    }
    // Must mirror Add exactly, total included. The counters are unsigned, so removing a value that
    // was never added would wrap one to a huge count.
    void Remove(uint32_t v) {
        uint64_t *t = h + (v >> 8) * PLAT_HISTOGRAM16_TABLE;
        --t[v & 0xFF];
        --t[256];
    }
    int Init(const void *const *w, int32_t i, uint32_t n, int32_t width, int32_t c, int32_t step) const {
        return PlatInitWindowHistogram16(w, i, h, (n - 1) / 2, n / 2 + 1, n, uint64_t{n} * n, width, c, step);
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

// Window extremes of every channel of output row's pixels left .. right - 1.
template <class T>
int Extremes(uint8_t *const *window, uint32_t n, const RECT &rect, int32_t width, int32_t step, uint64_t *counters,
             T *maxima, T *minima) {
    Histogram<T> hist{counters};
    // With the pixel itself these make n columns: before + 1 + after = n. An even n reaches one
    // column further right than left.
    const auto before = static_cast<int64_t>((n - 1) / 2), after = static_cast<int64_t>(n / 2);
    // The channels take turns with the same counters. Nothing here clears them in between, so each
    // turn depends on Init to set up the counts for its first window.
    for (int32_t c = 0; c < step; ++c) {
        if (int rc = hist.Init(reinterpret_cast<const void *const *>(window), rect.left * step + c, n, width, c, step);
            rc != RC_SUCCESS)
            return rc;
        int32_t hi = hist.Max(), lo = hist.Min();
        maxima[rect.left * step + c] = static_cast<T>(hi);
        minima[rect.left * step + c] = static_cast<T>(lo);
        for (int32_t x = rect.left + 1; x < rect.right; ++x) {
            // Columns past either end of the row stand for the edge column, which is therefore
            // counted repeatedly. With n = 5 and width 100, the step to x = 1 removes column 0
            // (for -2) and adds column 3; the step to x = 99 adds column 99 again (for 101). The
            // 64-bit arithmetic keeps x + after from overflowing when n is large.
            const auto leaving = static_cast<size_t>(std::max<int64_t>(x - 1 - before, 0)) * step + c;
            const auto entering = static_cast<size_t>(std::min<int64_t>(x + after, width - 1)) * step + c;
            // The candidates start from the old extremes and can only move outward as samples
            // enter; the flags record that a sample equal to an old extreme left. With hi = 200, a
            // leaving 200 and an entering 180, the candidate stays 200 but hiLeft is set, since
            // only the counts can tell whether another 200 remains.
            int32_t candidateHi = hi, candidateLo = lo;
            bool hiLeft = false, loLeft = false;
            for (uint32_t r = 0; r < n; ++r) {
                const T *row = reinterpret_cast<const T *>(window[r]);
                const int32_t out = row[leaving], in = row[entering];
                hist.Remove(static_cast<uint32_t>(out));
                hist.Add(static_cast<uint32_t>(in));
                hiLeft = hiLeft || out == hi;
                loLeft = loLeft || out == lo;
                candidateHi = std::max(candidateHi, in);
                candidateLo = std::min(candidateLo, in);
            }
            // The rescans come after all n rows have been exchanged, so that they see the counts
            // of the complete new window. Until then hi and lo must keep the previous column's
            // values, because the loop compares leaving samples with them.
            hi = hist.RescanMax(hi, candidateHi, hiLeft);
            lo = hist.RescanMin(lo, candidateLo, loLeft);
            maxima[x * step + c] = static_cast<T>(hi);
            minima[x * step + c] = static_cast<T>(lo);
        }
    }
    return RC_SUCCESS;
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
    // Room for one channel's histogram at the bitmap's depth, reused for every channel and row.
    Block<uint64_t> counters;
    if (!counters.Allocate(wide ? Histogram<uint16_t>::kCounters : Histogram<uint8_t>::kCounters, FX_HERE))
        return RC_OUT_OF_MEMORY;
    // The buffers are indexed by absolute column, so they span a whole row even when the rectangle
    // is narrower.
    const size_t bufferBytes = static_cast<size_t>(access.byteCount()) + 4 * static_cast<size_t>(step);
    Block<uint8_t> out, maxima, minima;
    if (!out.Allocate(bufferBytes, FX_HERE) || !maxima.Allocate(bufferBytes, FX_HERE) ||
        !minima.Allocate(bufferBytes, FX_HERE))
        return RC_OUT_OF_MEMORY;
    artistic::WindowSlide slide;
    if (int rc = slide.Allocate(n, static_cast<size_t>(access.byteCount())); rc != RC_SUCCESS) return rc;
    const int rc = PlatBitmapHasRegion(bitmap) ? PlatRowStartRegionRange(access.context(), 0, 100)
                                               : PlatRowStartRange(access.context(), 0, 100);
    if (rc != RC_SUCCESS) return rc;

    // A window histogram the platform refuses ends the slide with its code.
    const int slid = slide.Run(access.context(), rect, bitmap->height, out.get(),
                               [&](const uint8_t *const *window, uint8_t *output, int32_t) {
        auto *rows = const_cast<uint8_t *const *>(window);
        // The pixel's own row has (n - 1) / 2 rows above it in the window, the same split as
        // across the columns: index 1 of 4, or 2 of 5.
        const uint8_t *source = window[(n - 1) / 2];
        if (wide) {
            auto *hi = reinterpret_cast<uint16_t *>(maxima.get()), *lo = reinterpret_cast<uint16_t *>(minima.get());
            if (int e = Extremes(rows, n, rect, bitmap->width, step, counters.get(), hi, lo); e != RC_SUCCESS) return e;
            Choose(reinterpret_cast<const uint16_t *>(source), hi, lo, rect, step, reinterpret_cast<uint16_t *>(output));
        } else {
            if (int e = Extremes(rows, n, rect, bitmap->width, step, counters.get(), maxima.get(), minima.get());
                e != RC_SUCCESS)
                return e;
            Choose(source, maxima.get(), minima.get(), rect, step, output);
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
