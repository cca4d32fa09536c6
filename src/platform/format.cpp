// Pixel formats, orientation views and the consistency check of a bitmap.
#include <cstring>

#include "platform/bitmap_store.h"

namespace fx::plat {

// Turns a record's depth, colour order and view orientation into a pixel layout and a coordinate
// mapping, after checking them against the store. ResetStore sets the magic that
// CheckBitmapStorage looks for, but leaves pixels null, so a fresh store still counts as not
// allocated; it overwrites the old pointers without freeing them. The check resolves format and
// orientation through FormatFor and OrientationFor. The row walk and both rectangle mappings share
// one convention: view to stored swaps the axes first, then mirrors along stored axes.
BitmapStore *ResetStore(BitmapRecord *record) {
    std::memset(record->platform.bytes, 0, sizeof record->platform.bytes);
    auto *store = new (record->platform.bytes) BitmapStore{};
    store->magic = kStoreMagic;
    return store;
}

// Colour order matters only at 8 bits, where it picks gray or palette, and from 24 bits up, where
// it sets redFirst. Palette kinds have 3 samples per pixel because a row buffer holds their
// colours, not indices.
bool FormatFor(int32_t bitsPerPixel, int32_t colorOrder, Format *f) {
    const bool redFirst = colorOrder == PLAT_ORDER_RGB;
    switch (bitsPerPixel) {
    case 1: *f = {PixelKind::Pal1, false, 3, 8, 0}; return true;
    case 4: *f = {PixelKind::Pal4, false, 3, 8, 0}; return true;
    case 8:
        if (colorOrder == PLAT_ORDER_GRAY) *f = {PixelKind::Gray8, false, 1, 8, 1};
        else *f = {PixelKind::Pal8, false, 3, 8, 1};
        return true;
    case 12: *f = {PixelKind::Gray12, false, 1, 16, 2}; return true;
    case 16: *f = {PixelKind::Gray16, false, 1, 16, 2}; return true;
    case 24: *f = {PixelKind::Bgr24, redFirst, 3, 8, 3}; return true;
    case 32: *f = {PixelKind::Bgr32, redFirst, 4, 8, 4}; return true;
    case 48: *f = {PixelKind::Bgr48, redFirst, 3, 16, 6}; return true;
    case 64: *f = {PixelKind::Bgr64, redFirst, 4, 16, 8}; return true;
    default: return false;
    }
}

size_t StoredRowBytes(int32_t width, int32_t bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0) return 0;
    // 12-bit levels are stored in 16 bits, as the row codec reads them.
    const int32_t storedBits = bitsPerPixel == 12 ? 16 : bitsPerPixel;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(storedBits);
    // Rounds up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or 32 bytes.
    const uint64_t bytes = (bits + 31) / 32 * 4;
    if (bytes > kMaxRowBytes) return 0;
    return static_cast<size_t>(bytes);
}

bool OrientationFor(int32_t value, Orientation *o) {
    static constexpr Orientation kTable[8] = {
        {false, false, false}, // 1 top-left
        {false, true, false},  // 2 top-right
        {false, true, true},   // 3 bottom-right
        {false, false, true},  // 4 bottom-left
        {true, false, false},  // 5 left-top (transposed)
        {true, true, false},   // 6 right-top
        {true, true, true},    // 7 right-bottom
        {true, false, true},   // 8 left-bottom
    };
    if (value < 1 || value > 8) return false;
    *o = kTable[value - 1];
    return true;
}

RowWalk WalkViewRow(const Orientation &o, int32_t storedWidth, int32_t storedHeight, int32_t y) {
    // View pixel (vx, vy) is stored at (swap ? vy : vx, swap ? vx : vy),
    // each axis then mirrored where the orientation flips it.
    int64_t sx = o.swap ? y : 0;
    int64_t sy = o.swap ? 0 : y;
    int64_t dx = o.swap ? 0 : 1;
    int64_t dy = o.swap ? 1 : 0;
    if (o.flipX) {
        // With orientation 6 on a 4 x 3 store, view row 1 starts at x = 4 - 1 - 1 = 2, y = 0 and
        // steps down that column.
        sx = storedWidth - 1 - sx;
        dx = -dx;
    }
    if (o.flipY) {
        sy = storedHeight - 1 - sy;
        dy = -dy;
    }
    return {sx, sy, dx, dy};
}

namespace {

// Mirrors the span [lo, hi) of an axis of length n.
void MirrorSpan(int32_t n, int32_t *lo, int32_t *hi) {
    // Kept aside because *hi is overwritten before *lo is set. In a length of 4, [0, 1) becomes
    // [3, 4).
    const int32_t l = n - *hi;
    *hi = n - *lo;
    *lo = l;
}

} // namespace

RECT StoredToView(const Orientation &o, int32_t storedWidth, int32_t storedHeight, const RECT &r) {
    if (r.left >= r.right || r.top >= r.bottom) return RECT{0, 0, 0, 0};
    RECT v = r;
    if (o.flipX) MirrorSpan(storedWidth, &v.left, &v.right);
    if (o.flipY) MirrorSpan(storedHeight, &v.top, &v.bottom);
    // The swap comes last because the flips are defined on stored axes. Orientation 6 on a 4 x 3
    // store takes (0, 0, 1, 2) to (3, 0, 4, 2), then to (0, 3, 2, 4).
    if (o.swap) v = RECT{v.top, v.left, v.bottom, v.right};
    return v;
}

RECT ViewToStored(const Orientation &o, int32_t storedWidth, int32_t storedHeight, const RECT &r) {
    if (r.left >= r.right || r.top >= r.bottom) return RECT{0, 0, 0, 0};
    // Undoes StoredToView in reverse order, so the mirrors below see stored axes and stored
    // lengths.
    RECT s = o.swap ? RECT{r.top, r.left, r.bottom, r.right} : r;
    if (o.flipX) MirrorSpan(storedWidth, &s.left, &s.right);
    if (o.flipY) MirrorSpan(storedHeight, &s.top, &s.bottom);
    return s;
}

int CheckBitmapStorage(const BitmapRecord *bitmap, CheckedBitmap *out) {
    if (bitmap == nullptr) return RC_NULL_ARGUMENT;
    // The size is compared before any other field is read, since the rest of the layout depends on
    // it.
    if (bitmap->structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    const BitmapStore *store = StoreOf(bitmap);
    if ((bitmap->flags & PLAT_BITMAP_ALLOCATED) == 0 || store->magic != kStoreMagic ||
        store->pixels == nullptr)
        return RC_BITMAP_NOT_ALLOCATED;
    CheckedBitmap c{const_cast<BitmapStore *>(store), {}, {}};
    if (bitmap->bitsPerPixel != store->bitsPerPixel ||
        !FormatFor(store->bitsPerPixel, bitmap->colorOrder, &c.format) ||
        !OrientationFor(bitmap->viewOrientation, &c.orientation))
        return PLAT_ERR_BAD_STATE;
    if (c.format.HasPalette() && store->palette == nullptr) return PLAT_ERR_BAD_STATE;
    // The record holds view dimensions, so a transposed orientation exchanges the stored ones
    // before the comparison.
    const int32_t viewWidth = c.orientation.swap ? store->storedHeight : store->storedWidth;
    const int32_t viewHeight = c.orientation.swap ? store->storedWidth : store->storedHeight;
    if (bitmap->width != viewWidth || bitmap->height != viewHeight) return PLAT_ERR_BAD_STATE;
    *out = c;
    return RC_SUCCESS;
}

} // namespace fx::plat
