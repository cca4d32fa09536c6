// Resampling a bitmap in place to a new size: nearest (mode 0), coverage
// mean (mode 2) or bilinear (mode 4), region included.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx::plat;

namespace {

// Scales a bitmap by filling a second one, in the same orientation, row by row and then putting it
// in the caller's record. Each mode first works out a table per axis saying which source pixels
// feed each target column and row, then combines samples of 8 or 16 bits through the row
// templates. Source rows already read are kept while later target rows still need them. The region
// is sampled separately, in the same way for every mode. The old store is released only at the
// end, so a failed allocation leaves the caller's bitmap unchanged.
constexpr int32_t kNearest = 0;
constexpr int32_t kCoverage = 2;
constexpr int32_t kBilinear = 4;

// Nearest: target i takes source trunc((i + 0.5) x from / to).
void MakeNearest(int32_t from, int32_t to, int32_t *index) {
    // From 4 to 2 the indices are 1 and 3. The minimum keeps a rounded-up product from going past
    // the last source pixel.
    for (int32_t i = 0; i < to; ++i)
        index[i] = std::min(static_cast<int32_t>((i + 0.5) * from / to), from - 1);
}

template <class T>
void NearestRow(const T *in, const int32_t *index, int32_t width, int32_t step, T *out) {
    for (int32_t x = 0; x < width; ++x)
        for (int32_t s = 0; s < step; ++s) out[x * step + s] = in[index[x] * step + s];
}

// Coverage: in units of 1 / to of a source pixel, target i spans
// [i from, (i + 1) from) and source j spans [j to, (j + 1) to); each source
// pixel counts by the length of the overlap, so a target's weights sum to
// `from`.
struct Span {
    int32_t first, last; // source pixels under the target, inclusive
};

// From 3 to 2, target 0 covers [0, 3) and takes sources 0 and 1, target 1 covers [3, 6) and takes
// 1 and 2. The - 1 keeps the end exclusive; without it the last target would name source `from`,
// one past the row.
void MakeSpans(int32_t from, int32_t to, Span *spans) {
    for (int32_t i = 0; i < to; ++i) {
        const int64_t lo = int64_t{i} * from, hi = int64_t{i + 1} * from;
        spans[i] = {static_cast<int32_t>(lo / to), static_cast<int32_t>((hi - 1) / to)};
    }
}

// Expects j to lie within the span of i. From 3 to 2, target 0 gets weights 2 and 1, which sum to
// 3. For a pixel outside the span the result could be negative, and callers convert it to
// unsigned.
int64_t Overlap(int32_t i, int32_t j, int32_t from, int32_t to) {
    const int64_t lo = std::max(int64_t{i} * from, int64_t{j} * to);
    const int64_t hi = std::min(int64_t{i + 1} * from, int64_t{j + 1} * to);
    return hi - lo;
}

// The weighted sums of one source row across the target columns.
template <class T>
void CoverRow(const T *in, const Span *spans, int32_t from, int32_t to, int32_t step, uint64_t *sums) {
    // The sums stay undivided, so rounding happens once, in StoreMeans, after the rows are added
    // up too.
    for (int32_t x = 0; x < to; ++x)
        for (int32_t s = 0; s < step; ++s) {
            uint64_t sum = 0;
            for (int32_t j = spans[x].first; j <= spans[x].last; ++j)
                sum += static_cast<uint64_t>(Overlap(x, j, from, to)) * in[j * step + s];
            sums[x * step + s] = sum;
        }
}

template <class T>
void StoreMeans(const uint64_t *acc, uint64_t total, size_t n, T *out) {
    // Half the total is added to round to the nearest: with a total of 9, a sum of 40 gives 4 and
    // 41 gives 5.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<T>((acc[i] + total / 2) / total);
}

// Source position of destination pixel i: the index below it and the
// weight of the one above, in 1/256.
struct Tap {
    int32_t low, high, weight;
};

// Pixel centres are matched, hence the halves. From 2 to 4 the positions are -0.25, 0.25, 0.75 and
// 1.25; the outer two are clamped to 0 and 1, the inner two get weights 64 and 192. At the last
// source pixel low and high are the same, so no read passes the end.
void MakeTaps(int32_t from, int32_t to, Tap *taps) {
    for (int32_t i = 0; i < to; ++i) {
        double p = (i + 0.5) * from / to - 0.5;
        p = std::clamp(p, 0.0, static_cast<double>(from - 1));
        const auto low = static_cast<int32_t>(p);
        taps[i] = {low, std::min(low + 1, from - 1), static_cast<int32_t>((p - low) * 256.0 + 0.5)};
    }
}

template <class T>
void BlendRow(const T *a, const T *b, int32_t wy, const Tap *taps, int32_t width, int32_t step, T *out) {
    for (int32_t x = 0; x < width; ++x) {
        const Tap &t = taps[x];
        for (int32_t s = 0; s < step; ++s) {
            // Blending across scales by 256 and blending down by 256 again, so 32768 is the
            // rounding half for the shift by 16. Levels 100 above and 200 below with wy = 64 give
            // 125. A 16-bit sample at this scale needs the 64-bit type.
            const int64_t top = int64_t{a[t.low * step + s]} * (256 - t.weight) + int64_t{a[t.high * step + s]} * t.weight;
            const int64_t bottom = int64_t{b[t.low * step + s]} * (256 - t.weight) + int64_t{b[t.high * step + s]} * t.weight;
            out[x * step + s] = static_cast<T>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
}

// Frees the row buffers and tables on every way out. It keeps the pointers as allocated, so
// exchanging upper and lower in the bilinear loop does not matter to it.
struct Scratch {
    void *blocks[8] = {};
    ~Scratch() {
        for (void *b : blocks) Release(b);
    }
};

} // namespace

extern "C" int FX_API PlatResizeBitmap(BitmapRecord *bitmap, int32_t width, int32_t height,
                                       int32_t mode) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (mode != kBilinear && mode != kNearest && mode != kCoverage) return PLAT_ERR_UNSUPPORTED;
    if (width <= 0 || height <= 0) return PLAT_ERR_INVALID_ARGUMENT;
    // An oversized request is answered as a lack of memory, not as a bad argument.
    if (width > kMaxDimension || height > kMaxDimension) return RC_OUT_OF_MEMORY;
    if (width == bitmap->width && height == bitmap->height) return RC_SUCCESS;

    // The result is built as a bitmap of its own in the same orientation.
    BitmapRecord made = *bitmap;
    // The copied record still has the original's allocated flag and store reference; both are
    // reset before allocating so that the result gets storage of its own.
    made.width = width;
    made.height = height;
    made.flags &= ~PLAT_BITMAP_ALLOCATED;
    ResetStore(&made);
    if (int rc = PlatAllocBitmapStorage(&made, c.store->memoryKind); rc != RC_SUCCESS) return rc;
    CheckedBitmap m;
    CheckBitmapStorage(&made, &m);
    if (c.store->palette) std::memcpy(m.store->palette, c.store->palette, kPaletteBytes);

    Scratch s;
    const auto rowIn = static_cast<size_t>(RowBufferBytes(c.format, bitmap->width));
    const auto rowOut = static_cast<size_t>(RowBufferBytes(c.format, width));
    const int32_t step = c.format.step;
    const bool wide = c.format.sampleBits == 16;
    auto *upper = static_cast<uint8_t *>(s.blocks[0] = Allocate(rowIn));
    auto *lower = static_cast<uint8_t *>(s.blocks[1] = Allocate(rowIn));
    auto *out = static_cast<uint8_t *>(s.blocks[2] = Allocate(rowOut));
    // Per target column and row: taps (bilinear), source indices (nearest) or spans (coverage).
    const size_t tapBytes = mode == kBilinear ? sizeof(Tap) : mode == kNearest ? sizeof(int32_t) : sizeof(Span);
    s.blocks[3] = Allocate(tapBytes * static_cast<size_t>(width));
    s.blocks[4] = Allocate(tapBytes * static_cast<size_t>(height));
    // Coverage sums: one source row across the target, and the target row.
    const size_t sumCount = static_cast<size_t>(width) * static_cast<size_t>(step);
    auto *sums = static_cast<uint64_t *>(mode == kCoverage ? (s.blocks[5] = Allocate(sumCount * 8)) : nullptr);
    auto *acc = static_cast<uint64_t *>(mode == kCoverage ? (s.blocks[6] = Allocate(sumCount * 8)) : nullptr);
    Region *region = c.store->region ? NewRegion(m.store->storedWidth, m.store->storedHeight) : nullptr;
    // All allocations are tested together before any pixel is written. Scratch frees its own
    // blocks, but the region and the new bitmap must be released by hand here.
    if (!upper || !lower || !out || !s.blocks[3] || !s.blocks[4] || (mode == kCoverage && (!sums || !acc)) ||
        (c.store->region && !region)) {
        ReleaseRegion(region);
        PlatFreeBitmap(&made);
        return RC_OUT_OF_MEMORY;
    }
    const int32_t fromW = bitmap->width, fromH = bitmap->height;
    if (mode == kBilinear) {
        auto *xTaps = static_cast<Tap *>(s.blocks[3]);
        auto *yTaps = static_cast<Tap *>(s.blocks[4]);
        MakeTaps(fromW, width, xTaps);
        MakeTaps(fromH, height, yTaps);
        // Source row numbers now held in the two buffers; -1 matches no row and forces the first
        // read.
        int32_t upperRow = -1, lowerRow = -1;
        for (int32_t y = 0; y < height; ++y) {
            const Tap &t = yTaps[y];
            if (upperRow != t.low) {
                // Going down one source row, the old lower row becomes the upper one. From rows 3
                // and 4 to rows 4 and 5, the buffers are exchanged and only row 5 is read.
                if (lowerRow == t.low) std::swap(upper, lower), std::swap(upperRow, lowerRow);
                else ReadViewRow(*bitmap, c, t.low, upper), upperRow = t.low;
            }
            if (lowerRow != t.high) ReadViewRow(*bitmap, c, t.high, lower), lowerRow = t.high;
            if (wide)
                BlendRow(reinterpret_cast<const uint16_t *>(upper), reinterpret_cast<const uint16_t *>(lower),
                         t.weight, xTaps, width, step, reinterpret_cast<uint16_t *>(out));
            else
                BlendRow(upper, lower, t.weight, xTaps, width, step, out);
            WriteViewRow(made, m, y, out, nullptr);
        }
    } else if (mode == kNearest) {
        auto *xIndex = static_cast<int32_t *>(s.blocks[3]);
        auto *yIndex = static_cast<int32_t *>(s.blocks[4]);
        MakeNearest(fromW, width, xIndex);
        MakeNearest(fromH, height, yIndex);
        int32_t read = -1;
        for (int32_t y = 0; y < height; ++y) {
            // When enlarging, neighbouring target rows often share a source row, which is then
            // read once.
            if (read != yIndex[y]) ReadViewRow(*bitmap, c, read = yIndex[y], upper);
            if (wide)
                NearestRow(reinterpret_cast<const uint16_t *>(upper), xIndex, width, step,
                           reinterpret_cast<uint16_t *>(out));
            else
                NearestRow(upper, xIndex, width, step, out);
            WriteViewRow(made, m, y, out, nullptr);
        }
    } else {
        auto *xSpans = static_cast<Span *>(s.blocks[3]);
        auto *ySpans = static_cast<Span *>(s.blocks[4]);
        MakeSpans(fromW, width, xSpans);
        MakeSpans(fromH, height, ySpans);
        // Column weights sum to fromW and row weights to fromH, so each target sample is divided
        // by their product.
        const uint64_t total = static_cast<uint64_t>(fromW) * static_cast<uint64_t>(fromH);
        int32_t summed = -1; // the source row whose sums are in `sums`
        for (int32_t y = 0; y < height; ++y) {
            std::fill_n(acc, sumCount, uint64_t{0});
            for (int32_t j = ySpans[y].first; j <= ySpans[y].last; ++j) {
                // A source row on the border of two targets counts in both. From 3 rows to 2, row
                // 1 ends target 0 and starts target 1, and its sums are reused with a new row
                // weight.
                if (summed != j) {
                    ReadViewRow(*bitmap, c, j, upper);
                    if (wide)
                        CoverRow(reinterpret_cast<const uint16_t *>(upper), xSpans, fromW, width, step, sums);
                    else
                        CoverRow(upper, xSpans, fromW, width, step, sums);
                    summed = j;
                }
                const auto w = static_cast<uint64_t>(Overlap(y, j, fromH, height));
                for (size_t i = 0; i < sumCount; ++i) acc[i] += w * sums[i];
            }
            if (wide) StoreMeans(acc, total, sumCount, reinterpret_cast<uint16_t *>(out));
            else StoreMeans(acc, total, sumCount, out);
            WriteViewRow(made, m, y, out, nullptr);
        }
    }
    if (region != nullptr)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                RegionAtView(region, m, x, y) = RegionContainsView(
                    c.store->region, c, fromW, fromH, static_cast<int32_t>(int64_t{x} * fromW / width),
                    static_cast<int32_t>(int64_t{y} * fromH / height));
    if (region != nullptr) {
        // The bounds are worked out once the mask is complete, and the new store then takes over
        // the region.
        UpdateRegionBounds(region);
        m.store->region = region;
    }
    // The old store supplied the rows and the region above, so it can go only now, just before the
    // record is overwritten.
    ReleaseStore(c.store);
    *bitmap = made;
    return RC_SUCCESS;
}
