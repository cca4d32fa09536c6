// The row engine: rows of a bitmap's current view read into and written
// back from sample buffers, with region masking and progress.
#include "platform/rowaccess.h"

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
    Format format;
    bool started;
    bool forRegion; // puts write inside the region only
    ProgressState progress;
};

namespace {

constexpr uint64_t kAccessMagic = 0x6678526f77416363ULL;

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

} // namespace fx::plat

extern "C" {

int FX_API PlatRowBegin(BitmapRecord *bitmap, RowContext *context, int32_t mode) {
    if (context == nullptr) return RC_NULL_ARGUMENT;
    *context = nullptr;
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    auto *a = static_cast<PlatRowAccess *>(Allocate(sizeof(PlatRowAccess)));
    if (a == nullptr) return RC_OUT_OF_MEMORY;
    *a = PlatRowAccess{kAccessMagic, bitmap, mode, bitmap->width,
                       static_cast<int32_t>(RowBufferBytes(c.format, bitmap->width)),
                       c.format, false, false, ProgressState{}};
    *context = a;
    return RC_SUCCESS;
}

int32_t FX_API PlatRowPixelStep(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? a->format.step : 0;
}

int32_t FX_API PlatRowByteCount(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? a->byteCount : 0;
}

int32_t FX_API PlatRowBitsPerSample(RowContext context) {
    const PlatRowAccess *a = Open(context);
    return a ? a->format.sampleBits : 0;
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
    ReadViewRow(*a->bitmap, c, row, buffer);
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
    WriteViewRow(*a->bitmap, c, row, buffer, a->forRegion ? c.store->region : nullptr);
    if (!a->started) return RC_SUCCESS;
    return AdvanceProgressState(a->progress, 1);
}

int FX_API PlatRowEnd(RowContext context) {
    PlatRowAccess *a = Open(context);
    if (a == nullptr) return PLAT_ERR_BAD_STATE;
    a->magic = 0;
    Release(a);
    return RC_SUCCESS;
}

} // extern "C"
