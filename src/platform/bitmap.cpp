// Bitmap records: description, storage, copies, fill and the grey test.
#include <algorithm>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"
#include "platform/samples.h"

namespace fx::plat {

// Release and ReleaseRegion are handed null in ordinary use, since a bitmap without a palette or
// region keeps null there. Setting the pointers to null afterwards makes a second call free
// nothing and makes OwnsStorage answer false.
void ReleaseStore(BitmapStore *store) {
    Release(store->pixels);
    Release(store->palette);
    ReleaseRegion(store->region);
    store->pixels = nullptr;
    store->palette = nullptr;
    store->region = nullptr;
}

} // namespace fx::plat

using namespace fx::plat;

namespace {

// Depths the layer does not provide also land on BGR; nothing is rejected here, FormatFor does
// that once storage is requested.
int DefaultColorOrder(int32_t bitsPerPixel) {
    return bitsPerPixel == 8 || bitsPerPixel == 12 || bitsPerPixel == 16 ? PLAT_ORDER_GRAY
                                                                         : PLAT_ORDER_BGR;
}

// Spreads the levels evenly from 0 to 255: two entries give 0 and 255, sixteen give 0, 17, 34 up
// to 255. The fourth byte of each entry and all entries past the given count stay zero.
void FillGreyRamp(uint8_t *palette, int32_t entries) {
    std::memset(palette, 0, kPaletteBytes);
    for (int32_t i = 0; i < entries; ++i) {
        const auto level = static_cast<uint8_t>(entries == 1 ? 0 : i * 255 / (entries - 1));
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level;
    }
}

// A record that already owns storage must be freed before it is refilled.
bool OwnsStorage(const BitmapRecord *record) {
    const BitmapStore *store = StoreOf(record);
    // The magic has to match before the pixel pointer means anything, so the flag alone is not
    // taken as proof of ownership.
    return (record->flags & PLAT_BITMAP_ALLOCATED) != 0 && store->magic == kStoreMagic &&
           store->pixels != nullptr;
}

int ValidateRecord(const BitmapRecord *record, uint32_t structSize) {
    if (record == nullptr) return RC_NULL_ARGUMENT;
    if (structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    return RC_SUCCESS;
}

// Describes `record` like `source` (size, depth, order, orientation, kind),
// without storage.
void DescribeLike(BitmapRecord *record, const BitmapRecord &source, int32_t width, int32_t height,
                  uint8_t orientation) {
    std::memset(record, 0, sizeof *record);
    record->structSize = PLAT_BITMAP_RECORD_SIZE;
    record->width = width;
    record->height = height;
    record->bitsPerPixel = source.bitsPerPixel;
    // The new record must not claim the source's pixels, so the allocated flag is dropped; the
    // other flags carry over.
    record->flags = source.flags & ~PLAT_BITMAP_ALLOCATED;
    record->viewOrientation = orientation;
    record->colorOrder = source.colorOrder;
    ResetStore(record);
}

} // namespace

extern "C" {

int FX_API PlatInitBitmapRecord(BitmapRecord *record, uint32_t structSize, int32_t width,
                                int32_t height, int32_t bitsPerPixel) {
    // The old contents are examined before they are cleared, so a record that still holds pixels
    // is refused instead of losing its only pointer to them. Size and depth are stored as given;
    // PlatAllocBitmapStorage checks them.
    if (int rc = ValidateRecord(record, structSize); rc != RC_SUCCESS) return rc;
    if (OwnsStorage(record)) return PLAT_ERR_BAD_STATE;
    std::memset(record, 0, sizeof *record);
    record->structSize = PLAT_BITMAP_RECORD_SIZE;
    record->width = width;
    record->height = height;
    record->bitsPerPixel = bitsPerPixel;
    record->viewOrientation = 1;
    record->colorOrder = DefaultColorOrder(bitsPerPixel);
    ResetStore(record);
    return RC_SUCCESS;
}

int FX_API PlatAllocBitmapStorage(BitmapRecord *record, int32_t memoryKind) {
    // The size is read only when the record exists; for null, ValidateRecord reports the null
    // argument before it looks at the size.
    if (int rc = ValidateRecord(record, record ? record->structSize : 0); rc != RC_SUCCESS) return rc;
    if (memoryKind != PLAT_MEMORY_CONVENTIONAL && memoryKind != PLAT_MEMORY_SPECIAL)
        return RC_BAD_PARAMETER;
    if (OwnsStorage(record)) return PLAT_ERR_BAD_STATE;
    Format format;
    Orientation o;
    if (!FormatFor(record->bitsPerPixel, record->colorOrder, &format)) return PLAT_ERR_UNSUPPORTED;
    if (!OrientationFor(record->viewOrientation, &o) || record->width <= 0 || record->height <= 0)
        return RC_BAD_PARAMETER;
    // The limit is 268435455 pixels a side, so a row buffer of 8 bytes a pixel takes at most
    // 2147483640 bytes and its offsets still fit an int32.
    if (record->width > kMaxDimension || record->height > kMaxDimension) return RC_OUT_OF_MEMORY;

    BitmapStore *store = StoreOf(record);
    // Without the magic the store's pointers are meaningless and must not be released, so the
    // store is only reset. With it, leftovers are freed before the fields are overwritten.
    if (store->magic != kStoreMagic) store = ResetStore(record);
    else ReleaseStore(store); // a region or palette left from before
    // Storage is laid out in orientation 1. A 300 x 200 view whose orientation swaps axes is
    // stored 200 wide and 300 high; at 24 bits that is 600 bytes a row and 180000 in total.
    const int32_t storedWidth = o.swap ? record->height : record->width;
    const int32_t storedHeight = o.swap ? record->width : record->height;
    const size_t rowBytes = StoredRowBytes(storedWidth, record->bitsPerPixel);
    size_t total = 0;
    if (rowBytes == 0 || !CheckedMul(rowBytes, static_cast<size_t>(storedHeight), &total))
        return RC_OUT_OF_MEMORY;
    uint8_t *pixels = static_cast<uint8_t *>(AllocateZeroed(total));
    if (pixels == nullptr) return RC_OUT_OF_MEMORY;
    uint8_t *palette = nullptr;
    if (format.HasPalette()) {
        palette = static_cast<uint8_t *>(Allocate(kPaletteBytes));
        if (palette == nullptr) {
            // The store does not know this block yet, so it has to be freed here or it would leak.
            Release(pixels);
            return RC_OUT_OF_MEMORY;
        }
        FillGreyRamp(palette, format.PaletteSize());
    }
    // The store is filled in only after both allocations succeeded, so a failure leaves a record
    // that owns no pixels.
    store->pixels = pixels;
    store->palette = palette;
    store->bytesPerLine = rowBytes;
    store->storedWidth = storedWidth;
    store->storedHeight = storedHeight;
    store->bitsPerPixel = record->bitsPerPixel;
    store->memoryKind = memoryKind;
    record->flags |= PLAT_BITMAP_ALLOCATED;
    if (memoryKind == PLAT_MEMORY_SPECIAL) record->flags |= PLAT_BITMAP_SPECIAL_MEMORY;
    return RC_SUCCESS;
}

// Takes over a block the caller already filled. On success the record owns it and PlatFreeBitmap
// releases it; on any error the block is untouched and still belongs to the caller.
int FX_API PlatAdoptBitmapStorage(BitmapRecord *record, void *pixels) {
    if (int rc = ValidateRecord(record, record ? record->structSize : 0); rc != RC_SUCCESS) return rc;
    if (pixels == nullptr) return RC_NULL_ARGUMENT;
    if (OwnsStorage(record)) return PLAT_ERR_BAD_STATE;
    Format format;
    Orientation o;
    // Palette kinds are refused because only pixels are handed over and the store would be left
    // without a palette.
    if (!FormatFor(record->bitsPerPixel, record->colorOrder, &format) || format.HasPalette())
        return PLAT_ERR_UNSUPPORTED;
    if (!OrientationFor(record->viewOrientation, &o) || record->width <= 0 || record->height <= 0)
        return RC_BAD_PARAMETER;
    if (record->width > kMaxDimension || record->height > kMaxDimension) return PLAT_ERR_INVALID_ARGUMENT;
    const int32_t storedWidth = o.swap ? record->height : record->width;
    const int32_t storedHeight = o.swap ? record->width : record->height;
    const size_t rowBytes = StoredRowBytes(storedWidth, record->bitsPerPixel);
    // The block has to hold at least every padded row; a larger one is accepted. The check comes
    // before the store is touched, so a refusal leaves an existing region in place.
    size_t total = 0;
    if (rowBytes == 0 || !CheckedMul(rowBytes, static_cast<size_t>(storedHeight), &total) ||
        BlockBytes(pixels) < total)
        return PLAT_ERR_INVALID_ARGUMENT;
    BitmapStore *store = StoreOf(record);
    if (store->magic != kStoreMagic) store = ResetStore(record);
    else ReleaseStore(store); // a region left from before
    store->pixels = static_cast<uint8_t *>(pixels);
    store->bytesPerLine = rowBytes;
    store->storedWidth = storedWidth;
    store->storedHeight = storedHeight;
    store->bitsPerPixel = record->bitsPerPixel;
    store->memoryKind = PLAT_MEMORY_CONVENTIONAL;
    record->flags |= PLAT_BITMAP_ALLOCATED;
    return RC_SUCCESS;
}

int FX_API PlatCreateBitmap(BitmapRecord *record, uint32_t structSize, int32_t memoryKind,
                            int32_t width, int32_t height, int32_t bitsPerPixel,
                            int32_t colorOrder, const uint8_t *palette, int32_t viewOrientation,
                            int32_t reserved1, int32_t reserved2) {
    if (int rc = ValidateRecord(record, structSize); rc != RC_SUCCESS) return rc;
    if (reserved1 != 0 || reserved2 != 0 || colorOrder < PLAT_ORDER_RGB ||
        colorOrder > PLAT_ORDER_GRAY || viewOrientation < 1 || viewOrientation > 8)
        return RC_BAD_PARAMETER;
    if (OwnsStorage(record)) return PLAT_ERR_BAD_STATE;
    // The result can be ignored because the same two checks have just passed. Initialising sets a
    // default colour order and orientation 1, so the caller's values must be assigned after it and
    // before the allocation that uses them.
    PlatInitBitmapRecord(record, structSize, width, height, bitsPerPixel);
    record->colorOrder = colorOrder;
    record->viewOrientation = static_cast<uint8_t>(viewOrientation);
    if (int rc = PlatAllocBitmapStorage(record, memoryKind); rc != RC_SUCCESS) return rc;
    BitmapStore *store = StoreOf(record);
    // The caller's palette must supply all 1024 bytes even for 1- and 4-bit depths. It replaces
    // the grey ramp, and is ignored for kinds without a palette.
    if (palette != nullptr && store->palette != nullptr)
        std::memcpy(store->palette, palette, kPaletteBytes);
    return RC_SUCCESS;
}

// Size, depth and orientation stay in the record, so storage can be allocated again without
// describing the bitmap anew.
int FX_API PlatFreeBitmap(BitmapRecord *bitmap) {
    if (bitmap == nullptr) return RC_NULL_ARGUMENT;
    if (bitmap->structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    BitmapStore *store = StoreOf(bitmap);
    if (store->magic == kStoreMagic) ReleaseStore(store);
    bitmap->flags &= ~PLAT_BITMAP_ALLOCATED;
    return RC_SUCCESS;
}

int FX_API PlatFinishBitmap(BitmapRecord *bitmap) {
    return bitmap == nullptr ? RC_NULL_ARGUMENT : RC_SUCCESS;
}

// The rows behind the pointer are in stored order, not view order, and the bitmap keeps ownership.
// On failure bytesPerLine is left unwritten.
uint8_t *FX_API PlatGetBitmapPixels(BitmapRecord *bitmap, size_t *bytesPerLine) {
    CheckedBitmap c;
    if (CheckBitmapStorage(bitmap, &c) != RC_SUCCESS) return nullptr;
    if (bytesPerLine != nullptr) *bytesPerLine = c.store->bytesPerLine;
    return c.store->pixels;
}

int FX_API PlatGetPalette(const BitmapRecord *bitmap, int32_t first, int32_t count,
                          uint8_t *entries) {
    if (bitmap == nullptr || entries == nullptr) return RC_NULL_ARGUMENT;
    // Subtracting instead of adding first and count avoids integer overflow. With first at 250, a
    // count of 6 passes and 7 is refused; first at 256 is valid only with a count of 0.
    if (first < 0 || count < 0 || first > static_cast<int32_t>(kPaletteEntries) ||
        count > static_cast<int32_t>(kPaletteEntries) - first)
        return PLAT_ERR_INVALID_ARGUMENT;
    const BitmapStore *store = StoreOf(bitmap);
    const size_t bytes = static_cast<size_t>(count) * 4;
    if (bitmap->structSize == PLAT_BITMAP_RECORD_SIZE && store->magic == kStoreMagic &&
        store->palette != nullptr)
        std::memcpy(entries, store->palette + 4 * first, bytes);
    else
        std::memset(entries, 0, bytes); // no palette: all black
    return RC_SUCCESS;
}

// Judges the format and palette, never the pixels: a colour bitmap whose pixels all happen to be
// grey still yields 0.
int FX_API PlatIsGrayBitmap(const BitmapRecord *bitmap) {
    if (bitmap == nullptr || bitmap->structSize != PLAT_BITMAP_RECORD_SIZE) return 0;
    Format format;
    if (!FormatFor(bitmap->bitsPerPixel, bitmap->colorOrder, &format)) return 0;
    if (format.step == 1) return 1;
    if (!format.HasPalette()) return 0;
    const BitmapStore *store = StoreOf(bitmap);
    if (store->magic != kStoreMagic || store->palette == nullptr) return 0;
    // Only entries the depth can index are compared, so a 1-bit bitmap is decided by its first
    // two.
    for (int32_t i = 0; i < format.PaletteSize(); ++i) {
        const uint8_t *e = store->palette + 4 * i;
        if (e[0] != e[1] || e[1] != e[2]) return 0;
    }
    return 1;
}

int FX_API PlatCopyBitmap(BitmapRecord *destination, const BitmapRecord *source,
                          uint32_t structSize) {
    if (destination == nullptr || source == nullptr) return RC_NULL_ARGUMENT;
    if (structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(source, &c); rc != RC_SUCCESS) return rc;
    if (destination == source || OwnsStorage(destination)) return PLAT_ERR_BAD_STATE;
    const BitmapStore &from = *c.store;
    const size_t total = from.bytesPerLine * static_cast<size_t>(from.storedHeight);
    auto *pixels = static_cast<uint8_t *>(Allocate(total));
    auto *palette = from.palette ? static_cast<uint8_t *>(Allocate(kPaletteBytes)) : nullptr;
    Region *region = from.region ? CopyRegion(from.region) : nullptr;
    // A missing palette or region is an error only if the source has one. The destination has not
    // been changed yet, so failing here leaves it as it was.
    if (pixels == nullptr || (from.palette && palette == nullptr) || (from.region && region == nullptr)) {
        Release(pixels);
        Release(palette);
        ReleaseRegion(region);
        return RC_OUT_OF_MEMORY;
    }
    std::memcpy(pixels, from.pixels, total);
    if (palette) std::memcpy(palette, from.palette, kPaletteBytes);
    DescribeLike(destination, *source, source->width, source->height, source->viewOrientation);
    BitmapStore *to = StoreOf(destination);
    *to = from;
    // The store was just copied whole, so these pointers still name the source's blocks; leaving
    // them would make both records free the same memory.
    to->pixels = pixels;
    to->palette = palette;
    to->region = region;
    destination->flags |= PLAT_BITMAP_ALLOCATED;
    return RC_SUCCESS;
}

int FX_API PlatCopyBitmapRect(BitmapRecord *destination, const BitmapRecord *source,
                              uint32_t structSize, int32_t left, int32_t top, int32_t width,
                              int32_t height) {
    if (destination == nullptr || source == nullptr) return RC_NULL_ARGUMENT;
    if (structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    CheckedBitmap src;
    if (int rc = CheckBitmapStorage(source, &src); rc != RC_SUCCESS) return rc;
    if (destination == source || OwnsStorage(destination)) return PLAT_ERR_BAD_STATE;
    if (width <= 0 || height <= 0) return PLAT_ERR_INVALID_ARGUMENT;

    // The result is built in a local record and handed over at the end, so an error leaves the
    // destination unchanged.
    BitmapRecord made;
    // Orientation 1 makes view and stored coordinates coincide, which is why the region below can
    // be sized width x height and indexed by y * width + x.
    DescribeLike(&made, *source, width, height, 1);
    if (int rc = PlatAllocBitmapStorage(&made, src.store->memoryKind); rc != RC_SUCCESS) return rc;
    CheckedBitmap dst;
    CheckBitmapStorage(&made, &dst);
    if (src.store->palette) std::memcpy(dst.store->palette, src.store->palette, kPaletteBytes);
    const int64_t rowBytes = RowBufferBytes(src.format, source->width);
    auto *srcRow = static_cast<uint8_t *>(Allocate(static_cast<size_t>(rowBytes)));
    auto *dstRow = static_cast<uint8_t *>(Allocate(static_cast<size_t>(RowBufferBytes(dst.format, width))));
    Region *region = src.store->region ? NewRegion(width, height) : nullptr;
    if (srcRow == nullptr || dstRow == nullptr || (src.store->region && region == nullptr)) {
        Release(srcRow);
        Release(dstRow);
        ReleaseRegion(region);
        PlatFreeBitmap(&made);
        return RC_OUT_OF_MEMORY;
    }
    // Pixels outside the source stay zero.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(int64_t{left} + width, source->width);
    // Both bitmaps share depth and colour order, so one pixel size serves both; three 16-bit
    // samples make 6 bytes. With left -2, width 5 and a source 10 wide, x0 is 0 and x1 is 3: three
    // pixels go to destination columns 2 to 4.
    const int32_t pixelBytes = src.format.step * src.format.sampleBits / 8;
    for (int32_t y = 0; y < height; ++y) {
        const int64_t sy = int64_t{top} + y;
        // Cleared for each row, otherwise columns or rows outside the source would repeat the
        // pixels of the row before.
        std::memset(dstRow, 0, static_cast<size_t>(RowBufferBytes(dst.format, width)));
        if (sy >= 0 && sy < source->height && x0 < x1) {
            ReadViewRow(*source, src, static_cast<int32_t>(sy), srcRow);
            std::memcpy(dstRow + (x0 - left) * pixelBytes, srcRow + x0 * pixelBytes,
                        static_cast<size_t>((x1 - x0) * pixelBytes));
        }
        WriteViewRow(made, dst, y, dstRow, nullptr);
        if (region != nullptr)
            for (int32_t x = 0; x < width; ++x)
                region->mask[static_cast<size_t>(y) * width + x] = RegionContainsView(
                    src.store->region, src, source->width, source->height,
                    static_cast<int32_t>(int64_t{left} + x), static_cast<int32_t>(sy));
    }
    Release(srcRow);
    Release(dstRow);
    if (region != nullptr) {
        // The mask was written byte by byte, so the bounds must be recomputed before the region is
        // attached. From then on the record owns it.
        UpdateRegionBounds(region);
        dst.store->region = region;
    }
    *destination = made;
    return RC_SUCCESS;
}

// Builds one full row of the colour and writes it to every view row. No region is passed on, so
// the whole bitmap is filled even if it has one.
int FX_API PlatFillBitmap(BitmapRecord *bitmap, uint32_t colour) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    const int64_t rowBytes = RowBufferBytes(c.format, bitmap->width);
    auto *row = static_cast<uint8_t *>(Allocate(static_cast<size_t>(rowBytes)));
    if (row == nullptr) return RC_OUT_OF_MEMORY;
    uint16_t pixel[4];
    ColourToPixel(colour, c.format.sampleBits, c.format.step, pixel);
    for (int32_t x = 0; x < bitmap->width; ++x)
        for (int32_t s = 0; s < c.format.step; ++s) {
            // The index counts samples, not bytes: pixel 2, sample 1 of a three-sample format is
            // index 7, which is byte 14 in a 16-bit row.
            if (c.format.sampleBits == 16) reinterpret_cast<uint16_t *>(row)[x * c.format.step + s] = pixel[s];
            else row[x * c.format.step + s] = static_cast<uint8_t>(pixel[s]);
        }
    for (int32_t y = 0; y < bitmap->height; ++y) WriteViewRow(*bitmap, c, y, row, nullptr);
    Release(row);
    return RC_SUCCESS;
}

} // extern "C"
