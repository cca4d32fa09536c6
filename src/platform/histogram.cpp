// Window histograms for the sliding minimum and maximum filters: the
// histogram of one channel over a window of rows and clamped columns, and
// the searches for its extremes.
//
// 8-bit: 256 counters, one per level. 16-bit: 256 tables of 257 counters,
// table h holding in entry l the samples h x 256 + l and in entry 256 all
// samples whose high byte is h, so a search skips an empty high byte in one
// step. Counters are 64-bit: a window of N x N samples overflows 32 bits
// from N = 65536.
#include <cstring>

#include "fx/platform.h"

namespace {

constexpr int32_t kTable = PLAT_HISTOGRAM16_TABLE;
constexpr int32_t kHighCount = 256; // entry of a table counting its high byte

struct Window {
    int64_t x;     // pixel whose window is counted
    int64_t first; // first column of the window, before clamping
    int64_t last;  // last column, before clamping
};

// Checks the arguments and works out the window's columns.
int Prepare(const void *const *window, int32_t sampleIndex, const uint64_t *histogram,
            uint32_t before, uint32_t after, uint32_t rows, uint64_t area, int32_t width,
            int32_t channel, int32_t step, Window *w) {
    if (window == nullptr || histogram == nullptr) return RC_NULL_ARGUMENT;
    if (rows == 0 || width <= 0 || step < 1 || step > 4 || channel < 0 || channel >= step ||
        uint64_t{before} + after == 0 || area != uint64_t{rows} * (uint64_t{before} + after) ||
        sampleIndex < channel || (sampleIndex - channel) % step != 0 ||
        (sampleIndex - channel) / step >= width)
        return PLAT_ERR_INVALID_ARGUMENT;
    for (uint32_t r = 0; r < rows; ++r)
        if (window[r] == nullptr) return RC_NULL_ARGUMENT;
    w->x = (sampleIndex - channel) / step;
    w->first = w->x - before;
    w->last = w->x + int64_t{after} - 1;
    return RC_SUCCESS;
}

// Calls add(column, multiplicity) for each distinct column the clamped
// window reads: every column inside the bitmap once, the two edge columns
// with the number of window columns clamped onto them.
template <class Add>
void ForEachColumn(const Window &w, int32_t width, Add add) {
    const int64_t lastColumn = width - 1;
    const int64_t a = w.first < 0 ? 0 : w.first;
    const int64_t b = w.last > lastColumn ? lastColumn : w.last;
    for (int64_t c = a; c <= b; ++c) add(c, 1);
    const int64_t leftEnd = w.last < -1 ? w.last : -1;
    if (leftEnd >= w.first) add(0, static_cast<uint64_t>(leftEnd - w.first + 1));
    const int64_t rightStart = w.first > width ? w.first : width;
    if (w.last >= rightStart) add(lastColumn, static_cast<uint64_t>(w.last - rightStart + 1));
}

} // namespace

extern "C" {

int FX_API PlatInitWindowHistogram(const void *const *window, int32_t sampleIndex,
                                   uint64_t *histogram, uint32_t before, uint32_t after,
                                   uint32_t rows, uint64_t area, int32_t width, int32_t channel,
                                   int32_t step) {
    Window w;
    if (int rc = Prepare(window, sampleIndex, histogram, before, after, rows, area, width, channel,
                         step, &w);
        rc != RC_SUCCESS)
        return rc;
    std::memset(histogram, 0, sizeof(uint64_t) * 256);
    for (uint32_t r = 0; r < rows; ++r) {
        const auto *row = static_cast<const uint8_t *>(window[r]);
        ForEachColumn(w, width, [&](int64_t c, uint64_t m) { histogram[row[c * step + channel]] += m; });
    }
    return RC_SUCCESS;
}

int FX_API PlatInitWindowHistogram16(const void *const *window, int32_t sampleIndex,
                                     uint64_t *histogram, uint32_t before, uint32_t after,
                                     uint32_t rows, uint64_t area, int32_t width, int32_t channel,
                                     int32_t step) {
    Window w;
    if (int rc = Prepare(window, sampleIndex, histogram, before, after, rows, area, width, channel,
                         step, &w);
        rc != RC_SUCCESS)
        return rc;
    std::memset(histogram, 0, sizeof(uint64_t) * 256 * kTable);
    for (uint32_t r = 0; r < rows; ++r) {
        const auto *row = static_cast<const uint16_t *>(window[r]);
        ForEachColumn(w, width, [&](int64_t c, uint64_t m) {
            const uint32_t v = row[c * step + channel];
            uint64_t *table = histogram + (v >> 8) * kTable;
            table[v & 0xFF] += m;
            table[kHighCount] += m;
        });
    }
    return RC_SUCCESS;
}

int32_t FX_API PlatHistogramMax(const uint64_t *histogram) {
    if (histogram == nullptr) return -1;
    for (int32_t v = 255; v >= 0; --v)
        if (histogram[v] != 0) return v;
    return -1;
}

int32_t FX_API PlatHistogramMin(const uint64_t *histogram) {
    if (histogram == nullptr) return -1;
    for (int32_t v = 0; v <= 255; ++v)
        if (histogram[v] != 0) return v;
    return -1;
}

} // extern "C"

namespace {

// Highest occupied level at or below `from`, or -1.
int32_t Downward16(const uint64_t *histogram, int32_t from) {
    for (int32_t h = from >> 8, l = from & 0xFF; h >= 0; --h, l = 255) {
        const uint64_t *table = histogram + h * kTable;
        if (table[kHighCount] == 0) continue;
        for (; l >= 0; --l)
            if (table[l] != 0) return h * 256 + l;
    }
    return -1;
}

// Lowest occupied level at or above `from`, or -1.
int32_t Upward16(const uint64_t *histogram, int32_t from) {
    for (int32_t h = from >> 8, l = from & 0xFF; h <= 255; ++h, l = 0) {
        const uint64_t *table = histogram + h * kTable;
        if (table[kHighCount] == 0) continue;
        for (; l <= 255; ++l)
            if (table[l] != 0) return h * 256 + l;
    }
    return -1;
}

int32_t Downward8(const uint64_t *histogram, int32_t from) {
    for (int32_t v = from; v >= 0; --v)
        if (histogram[v] != 0) return v;
    return -1;
}

int32_t Upward8(const uint64_t *histogram, int32_t from) {
    for (int32_t v = from; v <= 255; ++v)
        if (histogram[v] != 0) return v;
    return -1;
}

// The new extreme after a step: the candidate, unless a sample equal to the
// old extreme left and nothing beyond it entered; then the search from the
// old extreme inwards. An old value outside the levels searches them all.
template <class Search>
int32_t Rescan(const uint64_t *histogram, int32_t old, int32_t candidate, int32_t left,
               int32_t levels, int32_t outside, Search search) {
    if (histogram == nullptr) return -1;
    if (left == 0 || candidate != old) return candidate;
    if (old < 0 || old >= levels) old = outside;
    return search(histogram, old);
}

} // namespace

extern "C" {

int32_t FX_API PlatHistogramMax16(const uint64_t *histogram) {
    return histogram == nullptr ? -1 : Downward16(histogram, 65535);
}

int32_t FX_API PlatHistogramMin16(const uint64_t *histogram) {
    return histogram == nullptr ? -1 : Upward16(histogram, 0);
}

int32_t FX_API PlatHistogramRescanMax(const uint64_t *histogram, int32_t old, int32_t candidate,
                                      int32_t left) {
    return Rescan(histogram, old, candidate, left, 256, 255, Downward8);
}

int32_t FX_API PlatHistogramRescanMin(const uint64_t *histogram, int32_t old, int32_t candidate,
                                      int32_t left) {
    return Rescan(histogram, old, candidate, left, 256, 0, Upward8);
}

int32_t FX_API PlatHistogramRescanMax16(const uint64_t *histogram, int32_t old, int32_t candidate,
                                        int32_t left) {
    return Rescan(histogram, old, candidate, left, 65536, 65535, Downward16);
}

int32_t FX_API PlatHistogramRescanMin16(const uint64_t *histogram, int32_t old, int32_t candidate,
                                        int32_t left) {
    return Rescan(histogram, old, candidate, left, 65536, 0, Upward16);
}

} // extern "C"
