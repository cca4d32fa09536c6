// A bitmap turned into 8-bit grey in place: same size, view and region, each
// pixel's level as the paste conversion forms it.
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

using namespace fx::plat;

namespace {

constexpr int32_t kGreyTarget = 8;

} // namespace

extern "C" int FX_API PlatConvertToGray(BitmapRecord *bitmap, int32_t bitsPerPixel) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (bitsPerPixel != kGreyTarget) return PLAT_ERR_UNSUPPORTED;
    if (c.format.kind == PixelKind::Gray8) return RC_SUCCESS;

    // Work on the stored rows (the orientation-1 view): the new storage has
    // the same stored layout, so view and region carry over untouched.
    BitmapStore &store = *c.store;
    const int32_t width = store.storedWidth, height = store.storedHeight;
    const size_t greyLine = StoredRowBytes(width, kGreyTarget);
    size_t total = 0;
    if (greyLine == 0 || !CheckedMul(greyLine, static_cast<size_t>(height), &total))
        return RC_OUT_OF_MEMORY;
    auto *pixels = static_cast<uint8_t *>(AllocateZeroed(total));
    void *row = Allocate(static_cast<size_t>(RowBufferBytes(c.format, width)));
    if (pixels == nullptr || row == nullptr) {
        Release(pixels);
        Release(row);
        return RC_OUT_OF_MEMORY;
    }
    BitmapRecord stored = *bitmap;
    stored.width = width;
    stored.height = height;
    stored.viewOrientation = 1;
    CheckedBitmap flat = c;
    flat.orientation = Orientation{false, false, false};
    const Format grey{PixelKind::Gray8, false, 1, 8, 1};
    for (int32_t y = 0; y < height; ++y) {
        ReadViewRow(stored, flat, y, row);
        ConvertPixels(row, c.format, pixels + static_cast<size_t>(y) * greyLine, grey, width);
    }
    Release(row);

    Release(store.pixels);
    Release(store.palette);
    store.pixels = pixels;
    store.palette = nullptr;
    store.bytesPerLine = greyLine;
    store.bitsPerPixel = kGreyTarget;
    bitmap->bitsPerPixel = kGreyTarget;
    bitmap->colorOrder = PLAT_ORDER_GRAY;
    return RC_SUCCESS;
}
