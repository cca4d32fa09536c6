// The row engine: rows of a bitmap's current view read into and written
// back from sample buffers, with region masking and progress.
#include "platform/rowaccess.h"

#include <cstddef>

#include "platform/bitmap_store.h"
#include "platform/diagnostics.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx;
using namespace fx::plat;

struct PlatRowAccess {
    uint64_t magic;
    BitmapRecord *bitmap;
    int32_t mode;
    int32_t width;     // view width when opened; the buffers hold this many pixels
    int32_t byteCount;
    Format format;     // the bitmap's own row layout
    Format rowFormat;  // what the caller's buffers hold: that layout, or one grey sample
    uint8_t *scratch;  // a row in the bitmap's layout, when the two differ
    bool started;
    bool forRegion; // puts write inside the region only
    ProgressState progress;
};

namespace {

constexpr uint64_t kAccessMagic = 0x6678526f77416363ULL;
constexpr size_t kScratchOffset = (sizeof(PlatRowAccess) + 15) / 16 * 16;

// The layout a mode gives the buffers: bit 0x10 one 8-bit grey sample per
// pixel, bit 0x100 one 16-bit grey sample, otherwise the bitmap's own.
// False when both grey bits are set.
bool RowFormatFor(int32_t mode, const Format &native, Format *out) {
    const bool grey8 = (mode & PLAT_ROW_GREY8) != 0, grey16 = (mode & PLAT_ROW_GREY16) != 0;
    if (grey8 && grey16) return false;
    *out = native;
    if (grey8) *out = Format{PixelKind::Gray8, false, 1, 8, 1};
    if (grey16) *out = Format{PixelKind::Gray16, false, 1, 16, 2};
    return true;
}

bool SameLayout(const Format &a, const Format &b) {
    return a.step == b.step && a.sampleBits == b.sampleBits;
}

// The level of each pixel of a row in the bitmap's layout, as the paste
// conversion forms it: (2R + 5G + B) / 8 at the row's sample width, then
// 8-bit levels x 257 or 16-bit levels by their high byte.
template <class From, class To>
inline To ScaleLevel(uint32_t v) {
    if constexpr (sizeof(To) > sizeof(From)) return static_cast<To>(v * 257u);
    else if constexpr (sizeof(To) < sizeof(From)) return static_cast<To>(v >> 8);
    else return static_cast<To>(v);
}

// Pixels of a step known to the compiler, so that the loop vectorises.
template <ptrdiff_t Step, class From, class To>
[[gnu::always_inline]] inline void LevelsOfStep(const From *in, To *out, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const From *p = in + x * Step;
        out[x] = ScaleLevel<From, To>((2u * p[2] + 5u * p[1] + p[0]) / 8u);
    }
}

template <ptrdiff_t Step, class From, class To>
void LevelsBaseline(const From *in, To *out, int32_t width) {
    LevelsOfStep<Step>(in, out, width);
}

// The same integer loop for AVX2's wider lanes where the processor has it
// (same values either way); asked once per process.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
template <ptrdiff_t Step, class From, class To>
[[gnu::target("avx2")]] void LevelsWide(const From *in, To *out, int32_t width) {
    LevelsOfStep<Step>(in, out, width);
}

template <ptrdiff_t Step, class From, class To>
void LevelsOfPixels(const From *in, To *out, int32_t width) {
    using Kernel = void (*)(const From *, To *, int32_t);
    static const Kernel kernel = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &LevelsWide<Step, From, To> : &LevelsBaseline<Step, From, To>;
    }();
    kernel(in, out, width);
}
#else
template <ptrdiff_t Step, class From, class To>
void LevelsOfPixels(const From *in, To *out, int32_t width) {
    LevelsBaseline<Step>(in, out, width);
}
#endif

template <class From, class To>
void LevelsOf(const From *in, int32_t step, To *out, int32_t width) {
    if (step == 1) {
        for (int32_t x = 0; x < width; ++x) out[x] = ScaleLevel<From, To>(in[x]);
        return;
    }
    if (step == 3) return LevelsOfPixels<3>(in, out, width);
    if (step == 4) return LevelsOfPixels<4>(in, out, width);
    for (int32_t x = 0; x < width; ++x, in += step)
        out[x] = ScaleLevel<From, To>((2u * in[2] + 5u * in[1] + in[0]) / 8u);
}

void GreyFromRow(const void *native, const Format &f, void *grey, int32_t greyBits, int32_t width) {
    if (f.sampleBits == 16) {
        const auto *in = static_cast<const uint16_t *>(native);
        if (greyBits == 16) LevelsOf(in, f.step, static_cast<uint16_t *>(grey), width);
        else LevelsOf(in, f.step, static_cast<uint8_t *>(grey), width);
    } else {
        const auto *in = static_cast<const uint8_t *>(native);
        if (greyBits == 16) LevelsOf(in, f.step, static_cast<uint16_t *>(grey), width);
        else LevelsOf(in, f.step, static_cast<uint8_t *>(grey), width);
    }
}

// A grey row put back into a bitmap of another layout: the level goes into
// blue, green and red (or the one grey sample) at the bitmap's sample width;
// a fourth sample keeps what the bitmap holds.
template <class From, class To>
void SpreadLevels(const From *grey, To *out, int32_t step, int32_t width) {
    constexpr bool widen = sizeof(To) > sizeof(From), narrow = sizeof(To) < sizeof(From);
    auto scale = [](uint32_t v) -> To {
        if constexpr (widen) return static_cast<To>(v * 257u);
        else if constexpr (narrow) return static_cast<To>(v >> 8);
        else return static_cast<To>(v);
    };
    if (step == 1) {
        for (int32_t x = 0; x < width; ++x) out[x] = scale(grey[x]);
        return;
    }
    for (int32_t x = 0; x < width; ++x, out += step) {
        const To v = scale(grey[x]);
        out[0] = v;
        out[1] = v;
        out[2] = v;
    }
}

void SpreadGrey(const void *grey, int32_t greyBits, uint8_t *native, const Format &f,
                int32_t width) {
    if (f.sampleBits == 16) {
        auto *out = reinterpret_cast<uint16_t *>(native);
        if (greyBits == 16) SpreadLevels(static_cast<const uint16_t *>(grey), out, f.step, width);
        else SpreadLevels(static_cast<const uint8_t *>(grey), out, f.step, width);
    } else {
        if (greyBits == 16) SpreadLevels(static_cast<const uint16_t *>(grey), native, f.step, width);
        else SpreadLevels(static_cast<const uint8_t *>(grey), native, f.step, width);
    }
}

PlatRowAccess *Open(RowContext context) {
    return context != nullptr && context->magic == kAccessMagic ? context : nullptr;
}

// The bitmap must still be the one the access was opened on.
int Recheck(const PlatRowAccess &a, CheckedBitmap *c) {
    if (int rc = CheckBitmapStorage(a.bitmap, c); rc != RC_SUCCESS) return rc;
    if (a.bitmap->width != a.width || c->format.step != a.format.step ||
        c->format.sampleBits != a.format.sampleBits)
        return PLAT_ERR_BAD_STATE;
    return RC_SUCCESS;
}

int Start(RowContext context, bool forRegion, int32_t first, int32_t last, const RECT *rect) {
    PlatRowAccess *a = Open(context);
    if (a == nullptr) return PLAT_ERR_BAD_STATE;
    if (diag::ShouldFail(diag::Fault::RowStart)) return PLAT_ERR_INJECTED_FAULT;
    a->forRegion = forRegion && PlatBitmapHasRegion(a->bitmap);
    RECT span{0, 0, a->bitmap->width, a->bitmap->height};
    if (rect != nullptr) span = *rect;
    else if (a->forRegion) PlatGetRegionBounds(a->bitmap, nullptr, &span);
    a->started = true;
    return StartProgress(a->progress, first, last, int64_t{span.bottom} - span.top);
}

} // namespace

namespace fx::plat {

ProgressState *RowProgress(RowContext context) {
    PlatRowAccess *a = Open(context);
    return a ? &a->progress : nullptr;
}

int StartRectForRegion(RowContext context, int32_t firstPercent, int32_t lastPercent,
                       const RECT *rect) {
    if (rect == nullptr) return RC_NULL_ARGUMENT;
    return Start(context, true, firstPercent, lastPercent, rect);
}

} // namespace fx::plat

extern "C" {

int FX_API PlatRowBegin(BitmapRecord *bitmap, RowContext *context, int32_t mode) {
    if (context == nullptr) return RC_NULL_ARGUMENT;
    *context = nullptr;
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    Format rowFormat;
    if (!RowFormatFor(mode, c.format, &rowFormat)) return PLAT_ERR_INVALID_ARGUMENT;
    // A converting access keeps one row of the bitmap's own layout beside it.
    const bool converts = !SameLayout(rowFormat, c.format);
    const size_t scratchBytes = converts ? static_cast<size_t>(RowBufferBytes(c.format, bitmap->width)) : 0;
    auto *block = static_cast<uint8_t *>(Allocate(kScratchOffset + scratchBytes));
    if (block == nullptr) return RC_OUT_OF_MEMORY;
    auto *a = reinterpret_cast<PlatRowAccess *>(block);
    *a = PlatRowAccess{kAccessMagic, bitmap, mode, bitmap->width,
                       static_cast<int32_t>(RowBufferBytes(rowFormat, bitmap->width)),
                       c.format, rowFormat, converts ? block + kScratchOffset : nullptr,
                       false, false, ProgressState{}};
    *context = a;
    return RC_SUCCESS;
}

int32_t FX_API PlatRowPixelStep(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? a->rowFormat.step : 0;
}

int32_t FX_API PlatRowByteCount(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? a->byteCount : 0;
}

int32_t FX_API PlatRowBitsPerSample(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? a->rowFormat.sampleBits : 0;
}

void *FX_API PlatRowAllocBuffer(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? Allocate(static_cast<size_t>(a->byteCount)) : nullptr;
}

int FX_API PlatRowStart(RowContext context) { return Start(context, false, 0, 100, nullptr); }

int FX_API PlatRowStartRegion(RowContext context) { return Start(context, true, 0, 100, nullptr); }

int FX_API PlatRowStartRange(RowContext context, int32_t firstPercent, int32_t lastPercent) {
    return Start(context, false, firstPercent, lastPercent, nullptr);
}

int FX_API PlatRowStartRegionRange(RowContext context, int32_t firstPercent, int32_t lastPercent) {
    return Start(context, true, firstPercent, lastPercent, nullptr);
}

int FX_API PlatRowStartRectRange(RowContext context, int32_t firstPercent, int32_t lastPercent,
                                 const RECT *rect) {
    if (rect == nullptr) return RC_NULL_ARGUMENT;
    return Start(context, false, firstPercent, lastPercent, rect);
}

int FX_API PlatRowStartRect(RowContext context, const RECT *rect) {
    if (rect == nullptr) return RC_NULL_ARGUMENT;
    return Start(context, false, 0, 100, rect);
}

int FX_API PlatRowGet(RowContext context, void *buffer, int32_t row, int32_t, int32_t) {
    PlatRowAccess *a = Open(context);
    if (a == nullptr) return PLAT_ERR_BAD_STATE;
    if (diag::ShouldFail(diag::Fault::RowGet)) return PLAT_ERR_INJECTED_FAULT;
    if (buffer == nullptr) return RC_NULL_ARGUMENT;
    CheckedBitmap c;
    if (int rc = Recheck(*a, &c); rc != RC_SUCCESS) return rc;
    if (row < 0 || row >= a->bitmap->height) return PLAT_ERR_INVALID_ARGUMENT;
    if (a->scratch == nullptr) {
        ReadViewRow(*a->bitmap, c, row, buffer);
        return RC_SUCCESS;
    }
    ReadViewRow(*a->bitmap, c, row, a->scratch);
    GreyFromRow(a->scratch, a->format, buffer, a->rowFormat.sampleBits, a->width);
    return RC_SUCCESS;
}

int FX_API PlatRowPut(RowContext context, const void *buffer, int32_t row, int32_t, int32_t) {
    PlatRowAccess *a = Open(context);
    if (a == nullptr) return PLAT_ERR_BAD_STATE;
    if (diag::ShouldFail(diag::Fault::RowPut)) return PLAT_ERR_INJECTED_FAULT;
    if (buffer == nullptr) return RC_NULL_ARGUMENT;
    CheckedBitmap c;
    if (int rc = Recheck(*a, &c); rc != RC_SUCCESS) return rc;
    if (row < 0 || row >= a->bitmap->height) return PLAT_ERR_INVALID_ARGUMENT;
    const Region *region = a->forRegion ? c.store->region : nullptr;
    if (a->scratch == nullptr) {
        WriteViewRow(*a->bitmap, c, row, buffer, region);
    } else {
        if (a->format.step == 4) ReadViewRow(*a->bitmap, c, row, a->scratch);
        SpreadGrey(buffer, a->rowFormat.sampleBits, a->scratch, a->format, a->width);
        WriteViewRow(*a->bitmap, c, row, a->scratch, region);
    }
    if (!a->started) return RC_SUCCESS;
    return AdvanceProgressState(a->progress, 1);
}

int FX_API PlatRowSkip(RowContext context, int32_t count) {
    PlatRowAccess *a = Open(context);
    if (a == nullptr) return PLAT_ERR_BAD_STATE;
    if (count < 0) return PLAT_ERR_INVALID_ARGUMENT;
    if (!a->started || a->progress.callback == nullptr) return RC_SUCCESS;
    // Row by row, so the host hears exactly what as many puts would report.
    for (int32_t i = 0; i < count; ++i)
        if (int rc = AdvanceProgressState(a->progress, 1); rc != RC_SUCCESS) return rc;
    return RC_SUCCESS;
}

int FX_API PlatRowEnd(RowContext context) {
    PlatRowAccess *a = Open(context);
    if (a == nullptr) return PLAT_ERR_BAD_STATE;
    a->magic = 0;
    Release(a);
    return RC_SUCCESS;
}

} // extern "C"
