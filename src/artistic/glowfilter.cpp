// Glow filter: every sample becomes the local contrast around it, the mean
// absolute difference between it and the samples of an N x N window, times
// a gain; results that do not pass a level turn black, so edges glow on a
// dark ground. A histogram per channel slides with the window along the
// row, and the counts and sums below the centre value follow it, so the
// cost per pixel grows with N, not N squared; windows up to 16 on 8-bit
// samples are summed straight, which vectorises and costs less there.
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
    double inverse = 0; // 1 / (N * N - 1)
};

// Samples below the centre value: how many, and their sum.
struct Below {
    uint64_t count = 0, sum = 0;
};

// 8-bit samples: one counter per value.
struct Histogram8 {
    uint64_t bins[256];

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

// Adds `times` copies (negative: removes them) of channel ch of one window
// row's columns for output column x, with the clamped columns' multiplicity.
template <class T, class H>
void CountRow(H &h, const uint8_t *rowBytes, int64_t n, int64_t x, int64_t width, int32_t step, int32_t ch,
              int64_t times) {
    const WindowColumns c = ColumnsOf(x, n, width);
    const T *row = reinterpret_cast<const T *>(rowBytes);
    if (c.first == c.last) {
        h.Add(row[c.first * step + ch], times * c.firstTimes);
        return;
    }
    h.Add(row[c.first * step + ch], times * c.firstTimes);
    for (int64_t col = c.first + 1; col < c.last; ++col) h.Add(row[col * step + ch], times);
    h.Add(row[c.last * step + ch], times * c.lastTimes);
}

// Adds (sign 1) or removes (sign -1) channel ch of the window of column x,
// every window row with its multiplicity.
template <class T, class H>
void CountWindow(H &h, const artistic::RowWindowSpan &window, int64_t n, int64_t x, int64_t width, int32_t step,
                 int32_t ch, int64_t sign) {
    for (int64_t r = 0; r < window.count; ++r) CountRow<T>(h, window.rows[r], n, x, width, step, ch, sign * window.Times(r));
}

// floor(x / m) for a quotient below 2^16 and x, m < 2^64, without a 64-bit
// division per sample: a double estimate, corrected to the exact value.
uint64_t Quotient(uint64_t x, uint64_t m, double inverse) {
    uint64_t q = static_cast<uint64_t>(static_cast<double>(x) * inverse);
    while (q > 0 && q * m > x) --q;
    while ((q + 1) * m <= x) ++q;
    return q;
}

template <class T>
struct GlowTraits;
template <>
struct GlowTraits<uint8_t> {
    using Histogram = Histogram8;
    // u = min(255, gain (S div m)), kept when above the level; S <= 255 m.
    static uint32_t Output(uint64_t s, uint64_t m, const GlowParams &p) {
        const uint64_t u = std::min<uint64_t>(255, uint64_t{p.gain} * Quotient(s, m, p.inverse));
        return u > p.level ? static_cast<uint32_t>(u) : 0;
    }
};
template <>
struct GlowTraits<uint16_t> {
    using Histogram = Histogram16;
    // u = min(65535, (gain S) div m), kept when it reaches the level. The
    // product is compared with 65535 m before it is divided (both fit in 128
    // bits; 65535 m, m < 2^48, in 64).
    static uint32_t Output(uint64_t s, uint64_t m, const GlowParams &p) {
        const unsigned __int128 product = static_cast<unsigned __int128>(p.gain) * s;
        const uint64_t u = product >= static_cast<unsigned __int128>(65535) * m
                               ? 65535
                               : Quotient(static_cast<uint64_t>(product), m, p.inverse);
        return u >= p.level ? static_cast<uint32_t>(u) : 0;
    }
};

// One window row's step along the row: the pixel leaving and the one
// entering, for K channels. Counts and sums are modulo 2^64, so a row
// repeated t times (an edge row of a window taller than the bitmap) scales
// each change by t; rows inside the bitmap count once.
template <class T, int K, bool kRepeated, class H>
[[gnu::always_inline]] inline void SlideRow(H *h, uint64_t *sum, Below *below, const uint32_t *c, const T *gonePixel,
                                            const T *comePixel, int64_t t) {
    const auto ut = static_cast<uint64_t>(t);
    for (int k = 0; k < K; ++k) {
        const uint32_t gone = gonePixel[k], come = comePixel[k];
        if (gone == come) continue; // flat areas: nothing moves
        const uint64_t goneBelow = gone < c[k], comeBelow = come < c[k];
        const uint64_t countChange = comeBelow - goneBelow;
        const uint64_t sumChange = (uint64_t{come} & (0 - comeBelow)) - (uint64_t{gone} & (0 - goneBelow));
        if constexpr (kRepeated) {
            h[k].Add(gone, -t);
            h[k].Add(come, t);
            sum[k] += (uint64_t{come} - uint64_t{gone}) * ut;
            below[k].count += countChange * ut;
            below[k].sum += sumChange * ut;
        } else {
            h[k].Add(gone, -1);
            h[k].Add(come, 1);
            sum[k] += uint64_t{come} - uint64_t{gone};
            below[k].count += countChange;
            below[k].sum += sumChange;
        }
    }
}

// Channels first .. first + K - 1 of output row y, pixels left .. right - 1,
// each with its own histogram; K channels slide together so that their
// updates overlap.
template <class T, int K>
int GlowChannels(typename GlowTraits<T>::Histogram *h, const artistic::RowWindowSpan &window, T *out, const RECT &rect,
                  int64_t width, int32_t step, int32_t first, const GlowParams &p) {
    const int64_t n = p.n;
    const uint64_t total = static_cast<uint64_t>(n) * static_cast<uint64_t>(n), m = total - 1;
    const T *centreRow = reinterpret_cast<const T *>(window.centre) + first;
    // Held in locals: the histogram stores could otherwise alias them.
    const uint8_t *const *windowRows = window.rows;
    const int64_t rowCount = window.count, firstTimes = window.firstTimes, lastTimes = window.lastTimes;
    T *outRow = out + first;
    uint64_t sum[K];
    uint32_t c[K];
    Below below[K];
    for (int k = 0; k < K; ++k) {
        if constexpr (sizeof(T) == 1) {
            // Clears the histogram and counts the window's distinct rows for
            // the first pixel; the edge rows' repeats are added after.
            const auto rows = static_cast<uint32_t>(window.count);
            const int rc = PlatInitWindowHistogram(reinterpret_cast<const void *const *>(window.rows),
                                                   rect.left * step + first + k, h[k].bins,
                                                   static_cast<uint32_t>((n - 1) / 2), static_cast<uint32_t>(n / 2 + 1),
                                                   rows, uint64_t{rows} * static_cast<uint64_t>(n),
                                                   static_cast<int32_t>(width), first + k, step);
            if (rc != RC_SUCCESS) return rc;
            if (window.firstTimes > 1)
                CountRow<T>(h[k], window.rows[0], n, rect.left, width, step, first + k,
                            window.firstTimes - 1);
            if (window.count > 1 && window.lastTimes > 1)
                CountRow<T>(h[k], window.rows[window.count - 1], n, rect.left, width, step, first + k,
                            window.lastTimes - 1);
        } else {
            CountWindow<T>(h[k], window, n, rect.left, width, step, first + k, 1);
        }
        sum[k] = h[k].Range(0, SampleTraits<T>::kMax + 1).sum;
        c[k] = centreRow[int64_t{rect.left} * step + k];
        below[k] = h[k].Range(0, c[k]);
    }
    for (int64_t x = rect.left;;) {
        for (int k = 0; k < K; ++k) {
            // S = sum over the window of |v - c|, from the samples below and above c.
            const uint64_t equal = h[k].At(c[k]);
            const uint64_t aboveCount = total - below[k].count - equal;
            const uint64_t aboveSum = sum[k] - below[k].sum - uint64_t{c[k]} * equal;
            const uint64_t s = (uint64_t{c[k]} * below[k].count - below[k].sum) + (aboveSum - uint64_t{c[k]} * aboveCount);
            outRow[x * step + k] = static_cast<T>(GlowTraits<T>::Output(s, m, p));
        }
        if (++x >= rect.right) break;
        // Slide: the column x - 1 - (N - 1) / 2 leaves, x + N / 2 enters.
        const int64_t leaving = std::max<int64_t>(x - 1 - (n - 1) / 2, 0);
        const int64_t entering = std::min<int64_t>(x + n / 2, width - 1);
        if (leaving != entering)
            for (int64_t r = 0; r < rowCount; ++r) {
                const T *row = reinterpret_cast<const T *>(windowRows[r]) + first;
                const int64_t t = r == 0 ? firstTimes : (r == rowCount - 1 ? lastTimes : 1);
                if (t == 1) SlideRow<T, K, false>(h, sum, below, c, row + leaving * step, row + entering * step, 1);
                else SlideRow<T, K, true>(h, sum, below, c, row + leaving * step, row + entering * step, t);
            }
        // Re-centre on the new sample: the bins between the two values change sides.
        for (int k = 0; k < K; ++k) {
            const uint32_t next = centreRow[x * step + k];
            if (next > c[k]) {
                const Below moved = h[k].Range(c[k], next);
                below[k].count += moved.count, below[k].sum += moved.sum;
            } else if (next < c[k]) {
                const Below moved = h[k].Range(next, c[k]);
                below[k].count -= moved.count, below[k].sum -= moved.sum;
            }
            c[k] = next;
        }
    }
    // The 16-bit histograms are emptied for the next row by taking the last
    // window out again.
    if constexpr (sizeof(T) == 2)
        for (int k = 0; k < K; ++k) CountWindow<T>(h[k], window, n, rect.right - 1, width, step, first + k, -1);
    return RC_SUCCESS;
}

// Small windows on 8-bit samples: S summed straight over the window, every
// sample of the row at once (the sums of neighbouring samples do not depend
// on each other, so they vectorise), with the same integers as the
// histograms. Window rows count with their multiplicity; columns that clamp
// take the edge columns' multiplicity, sample by sample.
constexpr int64_t kDirectWindow = 16;

struct DirectScratch {
    uint32_t *sums;    // S per sample of the row
    uint16_t *rowSums; // one window row's part (at most 16 x 255)
};

void DirectRow(const DirectScratch &scratch, const artistic::RowWindowSpan &window, uint8_t *out, const RECT &rect,
               int64_t width, int32_t step, const GlowParams &p) {
    const int64_t n = p.n, up = (n - 1) / 2, down = n / 2;
    const uint8_t *centre = window.centre;
    uint32_t *sums = scratch.sums;
    uint16_t *rowSums = scratch.rowSums;
    // Columns whose window stays inside the row.
    const int64_t xa = std::max<int64_t>(rect.left, up), xb = std::min<int64_t>(rect.right, width - down);
    if (xa < xb) {
        const int64_t ia = xa * step, count = (xb - xa) * step;
        const uint8_t *c = centre + ia;
        uint32_t *s = sums + ia;
        std::fill_n(s, count, 0u);
        for (int64_t r = 0; r < window.count; ++r) {
            std::fill_n(rowSums, count, uint16_t{0});
            for (int64_t dx = -up; dx <= down; ++dx) {
                const uint8_t *a = window.rows[r] + ia + dx * step;
                for (int64_t i = 0; i < count; ++i) {
                    const uint8_t u = a[i], v = c[i];
                    rowSums[i] = static_cast<uint16_t>(rowSums[i] + (u > v ? u - v : v - u));
                }
            }
            const auto t = static_cast<uint32_t>(window.Times(r));
            for (int64_t i = 0; i < count; ++i) s[i] += t * rowSums[i];
        }
    }
    const auto edge = [&](int64_t x) {
        const WindowColumns cols = ColumnsOf(x, n, width);
        for (int32_t k = 0; k < step; ++k) {
            const int32_t v = centre[x * step + k];
            uint32_t total = 0;
            for (int64_t r = 0; r < window.count; ++r) {
                const uint8_t *row = window.rows[r] + k;
                uint32_t part = 0;
                for (int64_t col = cols.first; col <= cols.last; ++col) {
                    const auto d = static_cast<uint32_t>(std::abs(row[col * step] - v));
                    const int64_t times = col == cols.first ? cols.firstTimes : (col == cols.last ? cols.lastTimes : 1);
                    part += d * static_cast<uint32_t>(times);
                }
                total += part * static_cast<uint32_t>(window.Times(r));
            }
            sums[x * step + k] = total;
        }
    };
    for (int64_t x = rect.left; x < std::min<int64_t>(xa, rect.right); ++x) edge(x);
    for (int64_t x = std::max<int64_t>(xb, xa); x < rect.right; ++x) edge(x);
    const uint64_t m = static_cast<uint64_t>(n) * static_cast<uint64_t>(n) - 1;
    for (int64_t i = int64_t{rect.left} * step; i < int64_t{rect.right} * step; ++i)
        out[i] = static_cast<uint8_t>(GlowTraits<uint8_t>::Output(sums[i], m, p));
}

// 8-bit samples slide every channel of a pixel together (a histogram each);
// the larger 16-bit histograms go one channel at a time.
template <class T>
int GlowRow(uint8_t *histograms, const artistic::RowWindowSpan &window, T *out, const RECT &rect, int64_t width, int32_t step,
            const GlowParams &p) {
    using H = typename GlowTraits<T>::Histogram;
    H *h = reinterpret_cast<H *>(histograms);
    if constexpr (sizeof(T) == 2) {
        for (int32_t ch = 0; ch < step; ++ch)
            if (int rc = GlowChannels<T, 1>(h, window, out, rect, width, step, ch, p); rc != RC_SUCCESS) return rc;
        return RC_SUCCESS;
    } else if (step == 1) {
        return GlowChannels<T, 1>(h, window, out, rect, width, step, 0, p);
    } else if (step == 3) {
        return GlowChannels<T, 3>(h, window, out, rect, width, step, 0, p);
    } else {
        return GlowChannels<T, 4>(h, window, out, rect, width, step, 0, p);
    }
}

int GlowBitmap(BitmapRecord *bitmap, const GlowParams &p) {
    RECT rect;
    PlatGetRegionBounds(bitmap, nullptr, &rect);
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    const bool wide = access.bitsPerSample() == 16;
    const int32_t step = access.pixelStep();
    // Rows depend only on their window: with workers each row in flight
    // has its own histograms.
    const int32_t slots = RowSlots(rect);
    const bool direct = !wide && p.n <= kDirectWindow;
    Block<uint8_t> histograms;
    Block<uint32_t> sums;
    Block<uint16_t> rowSums;
    const size_t count = wide ? 1 : static_cast<size_t>(step);
    const size_t bytes = count * (wide ? sizeof(Histogram16) : sizeof(Histogram8));
    const size_t rowSamples = static_cast<size_t>(bitmap->width) * static_cast<size_t>(step);
    if (direct) {
        if (!sums.Allocate(rowSamples * static_cast<size_t>(slots), FX_HERE) ||
            !rowSums.Allocate(rowSamples * static_cast<size_t>(slots), FX_HERE))
            return RC_OUT_OF_MEMORY;
    } else {
        if (!histograms.Allocate(bytes * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;
        // Cleared once: 16-bit rows take their last windows out again, 8-bit
        // ones start from PlatInitWindowHistogram, which clears.
        std::memset(histograms.get(), 0, bytes * static_cast<size_t>(slots));
    }
    Block<uint8_t> output;
    const size_t outputBytes = static_cast<size_t>(access.byteCount()) + 4 * static_cast<size_t>(step) * (wide ? 2 : 1);
    if (!output.Allocate(outputBytes, FX_HERE)) return RC_OUT_OF_MEMORY;
    artistic::WindowSlide slide;
    if (int rc = slide.Allocate(static_cast<uint64_t>(p.n), static_cast<size_t>(access.byteCount()), outputBytes,
                                bitmap->height, slots);
        rc != RC_SUCCESS)
        return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;

    const int64_t width = bitmap->width;
    const int rc = slide.Run(access.context(), rect, bitmap->height, output.get(),
                             [&](const artistic::RowWindowSpan &window, uint8_t *out, int32_t, int32_t slot) {
                                 const auto at = static_cast<size_t>(slot);
                                 if (direct) {
                                     DirectRow({sums.get() + rowSamples * at, rowSums.get() + rowSamples * at}, window,
                                               out, rect, width, step, p);
                                     return RC_SUCCESS;
                                 }
                                 uint8_t *own = histograms.get() + bytes * at;
                                 if (wide)
                                     return GlowRow(own, window, reinterpret_cast<uint16_t *>(out), rect, width, step, p);
                                 return GlowRow(own, window, out, rect, width, step, p);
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
    p.inverse = 1.0 / static_cast<double>(uint64_t{windowSize} * windowSize - 1);
    p.gain = gain;
    p.level = bitmap->bitsPerPixel == 12 ? (level << 4) | 0xF : level;
    return GlowBitmap(bitmap, p);
}
