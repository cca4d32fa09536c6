// Glow filter: every sample becomes the local contrast around it, the mean
// absolute difference between it and the samples of an N x N window, times
// a gain; results that do not pass a level turn black, so edges glow on a
// dark ground. A histogram per channel slides with the window along the
// row, and the counts and sums below the centre value follow it, so the
// cost per pixel grows with N, not N squared.
#include <algorithm>
#include <cstring>

#include "artistic/windowslide.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kMaxLevel8 = 255, kMaxLevel12 = 4095, kMaxLevel16 = 65535;

struct GlowParams {
    int64_t n = 0;
    uint32_t gain = 0;
    uint32_t level = 0;
};

// Samples below the centre value: how many, and their sum.
struct Below {
    uint64_t count = 0, sum = 0;
};

// 8-bit samples: one counter per value.
struct Histogram8 {
    uint64_t bins[256];

    void Clear() { std::memset(bins, 0, sizeof bins); }
    void Add(uint32_t v, int64_t times) { bins[v] += static_cast<uint64_t>(times); }
    uint64_t At(uint32_t v) const { return bins[v]; }
    // Count and sum of the samples in lo .. hi - 1.
    Below Range(uint32_t lo, uint32_t hi) const {
        Below r;
        for (uint32_t v = lo; v < hi; ++v) {
            r.count += bins[v];
            r.sum += uint64_t{v} * bins[v];
        }
        return r;
    }
};

// 16-bit samples: a table per high byte with counters by low byte, and the
// count and sum of the table's samples, so that a range walks whole tables.
struct Histogram16 {
    struct Table {
        uint64_t low[256];
        uint64_t count, sum;
    };
    Table tables[256];

    void Clear() { std::memset(tables, 0, sizeof tables); }
    void Add(uint32_t v, int64_t times) {
        Table &t = tables[v >> 8];
        t.low[v & 0xFF] += static_cast<uint64_t>(times);
        t.count += static_cast<uint64_t>(times);
        t.sum += uint64_t{v} * static_cast<uint64_t>(times);
    }
    uint64_t At(uint32_t v) const { return tables[v >> 8].low[v & 0xFF]; }
    Below Range(uint32_t lo, uint32_t hi) const {
        Below r;
        if (lo >= hi) return r;
        const uint32_t a = lo >> 8, b = (hi - 1) >> 8;
        const auto lowRun = [&](uint32_t table, uint32_t from, uint32_t to) { // low bytes from .. to - 1
            const Table &t = tables[table];
            uint64_t count = 0, weighted = 0;
            for (uint32_t l = from; l < to; ++l) {
                count += t.low[l];
                weighted += uint64_t{l} * t.low[l];
            }
            r.count += count;
            r.sum += (uint64_t{table} << 8) * count + weighted;
        };
        if (a == b) {
            lowRun(a, lo & 0xFF, ((hi - 1) & 0xFF) + 1);
            return r;
        }
        lowRun(a, lo & 0xFF, 256);
        for (uint32_t t = a + 1; t < b; ++t) {
            r.count += tables[t].count;
            r.sum += tables[t].sum;
        }
        lowRun(b, 0, ((hi - 1) & 0xFF) + 1);
        return r;
    }
};

// The window's columns for output column x: x - (N - 1) / 2 .. x + N / 2,
// clamped; the edge columns carry the multiplicity of the clamped ones.
struct WindowColumns {
    int64_t first, last;           // clamped, first <= last
    int64_t firstTimes, lastTimes; // how often the first and the last column count
};

WindowColumns ColumnsOf(int64_t x, int64_t n, int64_t width) {
    const int64_t lo = x - (n - 1) / 2, hi = x + n / 2;
    WindowColumns c{std::max<int64_t>(lo, 0), std::min<int64_t>(hi, width - 1), 1, 1};
    if (lo < 0) c.firstTimes += -lo;
    if (hi > width - 1) c.lastTimes += hi - (width - 1);
    if (c.first == c.last) c.lastTimes = c.firstTimes + c.lastTimes - 1, c.firstTimes = c.lastTimes;
    return c;
}

// Adds (times > 0) or removes (times < 0) channel ch of the window of
// column x, every window row, with the clamped columns' multiplicity.
template <class T, class H>
void CountWindow(H &h, const uint8_t *const *window, int64_t n, int64_t x, int64_t width, int32_t step, int32_t ch,
                 int64_t sign) {
    const WindowColumns c = ColumnsOf(x, n, width);
    for (int64_t r = 0; r < n; ++r) {
        const T *row = reinterpret_cast<const T *>(window[r]);
        if (c.first == c.last) {
            h.Add(row[c.first * step + ch], sign * c.firstTimes);
            continue;
        }
        h.Add(row[c.first * step + ch], sign * c.firstTimes);
        for (int64_t col = c.first + 1; col < c.last; ++col) h.Add(row[col * step + ch], sign);
        h.Add(row[c.last * step + ch], sign * c.lastTimes);
    }
}

template <class T>
struct GlowTraits;
template <>
struct GlowTraits<uint8_t> {
    using Histogram = Histogram8;
    // u = min(255, gain (S div m)), kept when above the level.
    static uint32_t Output(uint64_t s, uint64_t m, const GlowParams &p) {
        const uint64_t u = std::min<uint64_t>(255, uint64_t{p.gain} * (s / m));
        return u > p.level ? static_cast<uint32_t>(u) : 0;
    }
};
template <>
struct GlowTraits<uint16_t> {
    using Histogram = Histogram16;
    // u = min(65535, (gain S) div m), kept when it reaches the level.
    static uint32_t Output(uint64_t s, uint64_t m, const GlowParams &p) {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(p.gain) * s / m;
        const uint64_t u = scaled > 65535 ? 65535 : static_cast<uint64_t>(scaled);
        return u >= p.level ? static_cast<uint32_t>(u) : 0;
    }
};

// One channel of output row y, pixels left .. right - 1.
template <class T>
void GlowChannel(typename GlowTraits<T>::Histogram &h, const uint8_t *const *window, T *out, const RECT &rect,
                 int64_t width, int32_t step, int32_t ch, const GlowParams &p) {
    const int64_t n = p.n;
    const uint64_t total = static_cast<uint64_t>(n) * static_cast<uint64_t>(n), m = total - 1;
    const T *centreRow = reinterpret_cast<const T *>(window[(n - 1) / 2]);
    CountWindow<T>(h, window, n, rect.left, width, step, ch, 1);
    uint64_t sum = h.Range(0, SampleTraits<T>::kMax + 1).sum;
    uint32_t c = centreRow[int64_t{rect.left} * step + ch];
    Below below = h.Range(0, c);
    for (int64_t x = rect.left;;) {
        // S = sum over the window of |v - c|, from the samples below and above c.
        const uint64_t equal = h.At(c);
        const uint64_t aboveCount = total - below.count - equal, aboveSum = sum - below.sum - uint64_t{c} * equal;
        const uint64_t s = (uint64_t{c} * below.count - below.sum) + (aboveSum - uint64_t{c} * aboveCount);
        out[x * step + ch] = static_cast<T>(GlowTraits<T>::Output(s, m, p));
        if (++x >= rect.right) break;
        // Slide: the column x - 1 - (N - 1) / 2 leaves, x + N / 2 enters.
        const int64_t leaving = std::max<int64_t>(x - 1 - (n - 1) / 2, 0), entering = std::min<int64_t>(x + n / 2, width - 1);
        if (leaving != entering)
            for (int64_t r = 0; r < n; ++r) {
                const T *row = reinterpret_cast<const T *>(window[r]);
                const uint32_t gone = row[leaving * step + ch], come = row[entering * step + ch];
                h.Add(gone, -1);
                h.Add(come, 1);
                sum += uint64_t{come} - uint64_t{gone};
                if (gone < c) below.count -= 1, below.sum -= gone;
                if (come < c) below.count += 1, below.sum += come;
            }
        // Re-centre on the new sample: the bins between the two values change sides.
        const uint32_t next = centreRow[x * step + ch];
        if (next > c) {
            const Below moved = h.Range(c, next);
            below.count += moved.count, below.sum += moved.sum;
        } else if (next < c) {
            const Below moved = h.Range(next, c);
            below.count -= moved.count, below.sum -= moved.sum;
        }
        c = next;
    }
    // Empty the histogram for the next channel by taking the last window out.
    CountWindow<T>(h, window, n, rect.right - 1, width, step, ch, -1);
}

int GlowBitmap(BitmapRecord *bitmap, const GlowParams &p) {
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const bool wide = access.bitsPerSample() == 16;
    Block<uint8_t> histogram;
    if (!histogram.Allocate(wide ? sizeof(Histogram16) : sizeof(Histogram8), FX_HERE)) return RC_OUT_OF_MEMORY;
    // Cleared once: each channel takes its last window out again.
    if (wide) reinterpret_cast<Histogram16 *>(histogram.get())->Clear();
    else reinterpret_cast<Histogram8 *>(histogram.get())->Clear();
    const int32_t step = access.pixelStep();
    Block<uint8_t> output;
    const size_t outputBytes = static_cast<size_t>(access.byteCount()) + 4 * static_cast<size_t>(step) * (wide ? 2 : 1);
    if (!output.Allocate(outputBytes, FX_HERE)) return RC_OUT_OF_MEMORY;
    artistic::WindowSlide slide;
    if (int rc = slide.Allocate(static_cast<uint64_t>(p.n), static_cast<size_t>(access.byteCount())); rc != RC_SUCCESS)
        return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;

    const int64_t width = bitmap->width;
    const int rc = slide.Run(access.context(), rect, bitmap->height, output.get(),
                             [&](const uint8_t *const *window, uint8_t *out, int32_t) {
                                 for (int32_t ch = 0; ch < step; ++ch) {
                                     if (wide) {
                                         auto &h = *reinterpret_cast<Histogram16 *>(histogram.get());
                                         GlowChannel<uint16_t>(h, window, reinterpret_cast<uint16_t *>(out), rect,
                                                               width, step, ch, p);
                                     } else {
                                         auto &h = *reinterpret_cast<Histogram8 *>(histogram.get());
                                         GlowChannel<uint8_t>(h, window, out, rect, width, step, ch, p);
                                     }
                                 }
                             });
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

uint32_t MaxLevel(const BitmapRecord *bitmap) {
    switch (bitmap->bitsPerPixel) {
    case 12: return kMaxLevel12;
    case 16:
    case 48:
    case 64: return kMaxLevel16;
    default: return kMaxLevel8;
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_GlowFilterBitmap(BitmapRecord *bitmap, uint32_t windowSize, uint32_t gain, uint32_t level) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (windowSize < 1) return RC_BAD_PARAMETER;
    if (windowSize == 1) return PlatSignalUnchanged();
    if (level > MaxLevel(bitmap)) return RC_BAD_PARAMETER;
    GlowParams p;
    p.n = windowSize;
    p.gain = gain;
    p.level = bitmap->bitsPerPixel == 12 ? (level << 4) | 0xF : level;
    return GlowBitmap(bitmap, p);
}
