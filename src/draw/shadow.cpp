// Add shadow: gives the picture a relief, as if lit from one side. Each
// sample gets a directional difference of the 3 x 3 neighbourhood around
// its pixel added, so edges facing the light brighten and those facing away
// darken; samples below a threshold (dark grout, background) stay flat. The
// difference is taken channel by channel or from a grey version of the
// picture.
#include "draw/shadow.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kDirections = 8;
constexpr int64_t kBandRows = 8; // rows a worker computes at a time
// This thread's gets, copies and puts cost about as much as the rows it
// hands out: one helper takes the rest, more only wait.
constexpr int32_t kThreads = 2;
constexpr int32_t kGreyRows8 = PLAT_ROW_GREY8 | 2;   // one 8-bit grey sample per pixel
constexpr int32_t kGreyRows16 = PLAT_ROW_GREY16 | 2; // one 16-bit grey sample per pixel

uint32_t ThresholdLimit(const BitmapRecord *bitmap) {
    const bool grey = PlatIsGrayBitmap(bitmap) != 0;
    const int32_t bits = bitmap->bitsPerPixel;
    if (bits == 12 && grey) return 0xFFF;
    if ((bits == 16 && grey) || bits == 48 || bits == 64) return 0xFFFF;
    return 0xFF;
}

// The kernel for direction 0 .. 3 over one channel; p, c, n point at the
// sample in the rows above, itself and below, `step` samples a pixel.
template <int Direction, class T>
inline int32_t Difference(const T *p, const T *c, const T *n, ptrdiff_t step) {
    const auto at = [step](const T *row, ptrdiff_t dx) { return static_cast<int32_t>(row[dx * step]); };
    if constexpr (Direction == 0) return 2 * at(c, 1) + at(p, 1) - 2 * at(c, -1) - at(p, -1);
    else if constexpr (Direction == 1) return 2 * at(p, 1) + at(p, 0) + at(c, 1) - 2 * at(n, -1) - at(n, 0) - at(c, -1);
    else if constexpr (Direction == 2) return 2 * at(p, 0) + at(p, -1) + at(p, 1) - 2 * at(n, 0) - at(n, -1) - at(n, 1);
    else return 2 * at(p, -1) + at(p, 0) + at(c, -1) - 2 * at(n, 1) - at(n, 0) - at(c, 1);
}

struct ShadowArgs {
    uint32_t direction;
    uint32_t threshold;
    bool grey;
    int32_t outStep, srcStep;
};

// The sample type's arithmetic: 8-bit samples in 16-bit lanes (a
// difference is at most 4 x 255 either way), so the loops vectorise wide.
template <class T>
using Wide = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;

template <class T>
[[gnu::always_inline]] inline T Shifted(Wide<T> s, Wide<T> d) {
    constexpr Wide<T> kMax = SampleTraits<T>::kMax;
    const auto v = static_cast<Wide<T>>(s + d);
    return static_cast<T>(v < 0 ? 0 : v > kMax ? kMax : v);
}

// Output row `out` from the ring rows above, at and below it (margin pixel
// first), columns left .. right - 1, channel by channel: the pixels are one
// run of samples, each with its own neighbours a pixel step away. The sign
// is a constant, so the loop vectorises.
template <int Direction, int Sign, class T>
[[gnu::always_inline]] inline void ChannelRow(T *out, const T *above, const T *self, const T *below, int32_t left,
                                              int32_t right, const ShadowArgs &a) {
    const auto threshold = static_cast<Wide<T>>(a.threshold); // within the sample range
    const ptrdiff_t step = a.outStep, first = static_cast<ptrdiff_t>(left) * step, last = static_cast<ptrdiff_t>(right) * step;
    const T *p = above + step, *c = self + step, *n = below + step; // the margin pixel
    for (ptrdiff_t i = first; i < last; ++i) {
        const Wide<T> s = out[i];
        const auto d = static_cast<Wide<T>>(Sign * Difference<Direction>(p + i, c + i, n + i, step));
        out[i] = s >= threshold ? Shifted<T>(s, d) : static_cast<T>(s);
    }
}

// The same from the grey rows: one difference shifts every sample of the
// pixel, when its first sample reaches the threshold. A run of pixels at a
// time: the differences (unit steps), each spread over its pixel's samples
// (0 below the threshold, which leaves them as they are), then every sample
// shifted in one loop. Step 0: the pixel step a.outStep.
template <int Direction, int Sign, ptrdiff_t Step, class T>
[[gnu::always_inline]] inline void GreyRow(T *out, const T *above, const T *self, const T *below, int32_t left,
                                           int32_t right, const ShadowArgs &a) {
    const auto threshold = static_cast<Wide<T>>(a.threshold);
    const ptrdiff_t step = Step != 0 ? Step : a.outStep;
    constexpr int32_t kRun = 64;
    Wide<T> d[kRun], spread[kRun * 4];
    for (int32_t x0 = left; x0 < right; x0 += kRun) {
        const int32_t count = std::min(kRun, right - x0);
        const ptrdiff_t at = static_cast<ptrdiff_t>(x0) + 1;
        for (int32_t j = 0; j < count; ++j)
            d[j] = static_cast<Wide<T>>(Sign * Difference<Direction>(above + at + j, self + at + j, below + at + j, 1));
        T *run = out + static_cast<ptrdiff_t>(x0) * step;
        for (int32_t j = 0; j < count; ++j) {
            const Wide<T> m = static_cast<Wide<T>>(run[j * step]) >= threshold ? d[j] : Wide<T>{0};
            for (ptrdiff_t k = 0; k < step; ++k) spread[j * step + k] = m;
        }
        const ptrdiff_t samples = count * step;
        for (ptrdiff_t i = 0; i < samples; ++i) run[i] = Shifted<T>(run[i], spread[i]);
    }
}

template <int Direction, int Sign, class T>
[[gnu::always_inline]] inline void ComposeRow(T *out, const T *above, const T *self, const T *below, int32_t left,
                                              int32_t right, const ShadowArgs &a) {
    if (!a.grey) return ChannelRow<Direction, Sign>(out, above, self, below, left, right, a);
    if (a.outStep == 1) return GreyRow<Direction, Sign, 1>(out, above, self, below, left, right, a);
    if (a.outStep == 3) return GreyRow<Direction, Sign, 3>(out, above, self, below, left, right, a);
    if (a.outStep == 4) return GreyRow<Direction, Sign, 4>(out, above, self, below, left, right, a);
    GreyRow<Direction, Sign, 0>(out, above, self, below, left, right, a);
}

// The row routine for the direction, chosen once per row.
template <class T>
[[gnu::always_inline]] inline void ComposeBody(T *out, const uint8_t *above, const uint8_t *self, const uint8_t *below,
                                               int32_t left, int32_t right, const ShadowArgs &a) {
    const T *p = reinterpret_cast<const T *>(above), *c = reinterpret_cast<const T *>(self),
            *n = reinterpret_cast<const T *>(below);
    switch (a.direction) {
    case 0: return ComposeRow<0, 1>(out, p, c, n, left, right, a);
    case 1: return ComposeRow<1, 1>(out, p, c, n, left, right, a);
    case 2: return ComposeRow<2, 1>(out, p, c, n, left, right, a);
    case 3: return ComposeRow<3, 1>(out, p, c, n, left, right, a);
    case 4: return ComposeRow<0, -1>(out, p, c, n, left, right, a);
    case 5: return ComposeRow<1, -1>(out, p, c, n, left, right, a);
    case 6: return ComposeRow<2, -1>(out, p, c, n, left, right, a);
    default: return ComposeRow<3, -1>(out, p, c, n, left, right, a);
    }
}

// The same integer loops compiled twice: for the baseline and, where the
// processor has it, for AVX2's wider lanes (same values either way).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FX_HAVE_WIDE_SHADOW 1
#else
#define FX_HAVE_WIDE_SHADOW 0
#endif

template <class T>
using ComposeKernel = void (*)(T *, const uint8_t *, const uint8_t *, const uint8_t *, int32_t, int32_t,
                               const ShadowArgs &);

template <class T>
void ComposeBaseline(T *out, const uint8_t *above, const uint8_t *self, const uint8_t *below, int32_t left,
                     int32_t right, const ShadowArgs &a) {
    ComposeBody(out, above, self, below, left, right, a);
}

#if FX_HAVE_WIDE_SHADOW
template <class T>
[[gnu::target("avx2")]] void ComposeWide(T *out, const uint8_t *above, const uint8_t *self, const uint8_t *below,
                                         int32_t left, int32_t right, const ShadowArgs &a) {
    ComposeBody(out, above, self, below, left, right, a);
}
#endif

// Asked once per process; a thread-safe static, so concurrent first calls agree.
template <class T>
ComposeKernel<T> ChooseCompose() {
#if FX_HAVE_WIDE_SHADOW
    static const ComposeKernel<T> kernel = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &ComposeWide<T> : &ComposeBaseline<T>;
    }();
    return kernel;
#else
    return &ComposeBaseline<T>;
#endif
}

// Copies a source row into a ring block at pixel 1 and repeats its first
// and last pixels into the margins.
void FillRingRow(uint8_t *block, const uint8_t *row, int32_t width, size_t pixelBytes) {
    std::memcpy(block + pixelBytes, row, static_cast<size_t>(width) * pixelBytes);
    std::memcpy(block, row, pixelBytes);
    std::memcpy(block + (static_cast<size_t>(width) + 1) * pixelBytes, row + (static_cast<size_t>(width) - 1) * pixelBytes,
                pixelBytes);
}

int Shade(BitmapRecord *bitmap, uint32_t direction, uint32_t threshold, bool grey) {
    RowAccess out;
    if (int rc = out.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    const RECT rect = ProcessingRect(bitmap);
    const int32_t width = bitmap->width, height = bitmap->height;
    if (IsRectEmpty(rect)) return RC_SUCCESS; // an empty region: no pixel to shade
    RowAccess src;
    const int32_t srcMode = !grey ? 2 : out.bitsPerSample() == 16 ? kGreyRows16 : kGreyRows8;
    if (int rc = src.Begin(bitmap, srcMode); rc != RC_SUCCESS) return rc;

    // A row costs little beside handing it to a worker: with workers a task
    // is a band of rows, one row without.
    const int64_t rows = int64_t{rect.bottom} - rect.top;
    const int64_t band = plat::WorkerThreads() > 1 ? kBandRows : 1;
    const int64_t tasks = (rows + band - 1) / band;
    const int32_t slots = TaskSlots(tasks, kThreads);
    const auto bandRows = static_cast<size_t>(band);
    const auto ringRows = static_cast<size_t>(band * slots + 2);
    Block<uint8_t> srcRow;
    BlockTable outs, ring;
    Block<const uint8_t *> views;
    if (!srcRow.Adopt(PlatRowAllocBuffer(src.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = outs.Allocate(static_cast<size_t>(slots) * bandRows, static_cast<size_t>(out.byteCount()), FX_HERE,
                               BlockTable::Fill::Uncleared);
        rc != RC_SUCCESS)
        return rc;
    const size_t pixelBytes = static_cast<size_t>(src.pixelStep()) * static_cast<size_t>(src.bitsPerSample() / 8);
    if (int rc = ring.Allocate(ringRows, (static_cast<size_t>(width) + 2) * pixelBytes, FX_HERE); rc != RC_SUCCESS)
        return rc;
    if (!views.Allocate((bandRows + 2) * static_cast<size_t>(slots), FX_HERE)) return RC_OUT_OF_MEMORY;

    if (int rc = StartRows(out, bitmap); rc != RC_SUCCESS) return rc;
    const ShadowArgs args{direction, threshold, grey, out.pixelStep(), src.pixelStep()};
    const auto clampRow = [height](int64_t y) { return static_cast<int32_t>(std::clamp<int64_t>(y, 0, height - 1)); };
    const auto rowsOf = [&](int64_t t) { return std::min(band, rows - t * band); };
    // Ring position p holds source row top - 1 + p (held inside the
    // bitmap); output row top + j reads positions j .. j + 2. A position is
    // overwritten only once every band that reads it is put, and every
    // source row is read before the output row it becomes is put.
    int64_t read = 0;
    const auto fetch = [&](int64_t t, int32_t slot) {
        const int64_t first = t * band, count = rowsOf(t);
        for (; read < first + count + 2; ++read) {
            if (int rc = PlatRowGet(src.context(), srcRow.get(), clampRow(rect.top - 1 + read), 0, 0); rc != RC_SUCCESS)
                return rc;
            FillRingRow(ring[static_cast<size_t>(read) % ringRows], srcRow.get(), width, pixelBytes);
        }
        const uint8_t **view = views.get() + (bandRows + 2) * static_cast<size_t>(slot);
        for (int64_t i = 0; i < count + 2; ++i) view[i] = ring[static_cast<size_t>(first + i) % ringRows];
        for (int64_t i = 0; i < count; ++i)
            if (int rc = PlatRowGet(out.context(), outs[static_cast<size_t>(slot) * bandRows + static_cast<size_t>(i)],
                                    static_cast<int32_t>(rect.top + first + i), 0, 0);
                rc != RC_SUCCESS)
                return rc;
        return RC_SUCCESS;
    };
    const ComposeKernel<uint8_t> compose8 = ChooseCompose<uint8_t>();
    const ComposeKernel<uint16_t> compose16 = ChooseCompose<uint16_t>();
    const auto compute = [&](int64_t t, int32_t slot) {
        const uint8_t *const *view = views.get() + (bandRows + 2) * static_cast<size_t>(slot);
        for (int64_t i = 0; i < rowsOf(t); ++i) {
            uint8_t *row = outs[static_cast<size_t>(slot) * bandRows + static_cast<size_t>(i)];
            if (out.bitsPerSample() == 16)
                compose16(reinterpret_cast<uint16_t *>(row), view[i], view[i + 1], view[i + 2], rect.left, rect.right,
                          args);
            else compose8(row, view[i], view[i + 1], view[i + 2], rect.left, rect.right, args);
        }
    };
    const auto deliver = [&](int64_t t, int32_t slot) {
        for (int64_t i = 0; i < rowsOf(t); ++i)
            if (int rc = PlatRowPut(out.context(), outs[static_cast<size_t>(slot) * bandRows + static_cast<size_t>(i)],
                                    static_cast<int32_t>(rect.top + t * band + i), 0, 0);
                rc != RC_SUCCESS)
                return rc;
        return RC_SUCCESS;
    };
    return DriveTasksOnWorkers(tasks, slots, fetch, compute, deliver, kThreads);
}

} // namespace

int AddShadow(BitmapRecord *bitmap, uint32_t direction, uint32_t threshold, uint32_t graySource) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (threshold > ThresholdLimit(bitmap)) return RC_BAD_PARAMETER;
    if (direction >= kDirections || graySource > 1) return RC_BAD_PARAMETER;
    const int rc = Shade(bitmap, direction, threshold, graySource == 1);
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}

} // namespace fx

extern "C" int FX_API Fx_AddShadowBitmap(BitmapRecord *bitmap, uint32_t direction, uint32_t threshold,
                                         uint32_t graySource) {
    return fx::AddShadow(bitmap, direction, threshold, graySource);
}
