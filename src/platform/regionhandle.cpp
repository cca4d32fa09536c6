// Region handles: a copy of a bitmap's region kept apart from it, a region
// moved (keeping what leaves the bitmap), and a handle set back as the
// region or intersected with it.
#include <algorithm>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/objects.h"

using namespace fx::plat;

// Carries regions between a bitmap's stored pixel order and its current view, so a handle can be
// taken under one orientation and applied under another. Taking a handle copies the region as a
// stored shape and maps it to view coordinates. Setting one maps it back, clips it to the bitmap
// and optionally intersects it with the present region. Moving works on stored coordinates
// throughout. A replacement region is finished before the old one is released, so a failed
// allocation leaves the bitmap's region as it was.
struct PlatRegionObject {
    ObjectHeader header;
    bool everything; // taken from a bitmap without a region
    Shape *shape;    // view coordinates; null when everything
};

namespace {

constexpr int32_t kModeIntersect = 0;
constexpr int32_t kModeReplace = 1;

void DestroyRegionObject(ObjectHeader *object) {
    ReleaseShape(reinterpret_cast<PlatRegionObject *>(object)->shape);
}

struct Point {
    int64_t x, y;
};

// Where a pixel lands between stored and view coordinates (any pixel, also
// one outside the bitmap: the view is an affine map of the stored pixels).
Point StoredToViewPoint(const Orientation &o, int32_t storedWidth, int32_t storedHeight, Point s) {
    // The mirrors act on the stored axes, before the exchange. With a stored width of 10 and
    // flipX, x = 0 lands on 9 and x = 12 on -3, which is a valid result for a pixel outside.
    const int64_t a = o.flipX ? storedWidth - 1 - s.x : s.x;
    const int64_t b = o.flipY ? storedHeight - 1 - s.y : s.y;
    return o.swap ? Point{b, a} : Point{a, b};
}

// Undoes StoredToViewPoint in reverse order: first the exchange, then the mirrors. For 4 x 3
// stored pixels with flipX and swap, stored (0, 2) goes to view (2, 3) and comes back here as (0,
// 2).
Point ViewToStoredPoint(const Orientation &o, int32_t storedWidth, int32_t storedHeight, Point v) {
    int64_t a = o.swap ? v.y : v.x, b = o.swap ? v.x : v.y;
    if (o.flipX) a = storedWidth - 1 - a;
    if (o.flipY) b = storedHeight - 1 - b;
    return Point{a, b};
}

// The shape seen through the other side of the view mapping.
Shape *MapShape(const Shape &from, const CheckedBitmap &c, bool toView) {
    const BitmapStore &s = *c.store;
    auto map = [&](Point p) {
        return toView ? StoredToViewPoint(c.orientation, s.storedWidth, s.storedHeight, p)
                      : ViewToStoredPoint(c.orientation, s.storedWidth, s.storedHeight, p);
    };
    // An empty shape has no corner pixels to map, so it ends here as an empty shape; null is kept
    // for a failed allocation.
    if (from.width == 0 || from.height == 0) return NewShape(0, 0, 0, 0);
    // Two opposite corner pixels are enough to place the result. A mirror can exchange which is
    // smaller, hence the minimum below: in a width of 10, pixels 2 to 4 become 7 to 5, so left is
    // 5.
    const Point a = map({from.left, from.top});
    const Point b = map({from.left + from.width - 1, from.top + from.height - 1});
    const int32_t width = c.orientation.swap ? from.height : from.width;
    const int32_t height = c.orientation.swap ? from.width : from.height;
    Shape *to = NewShape(std::min(a.x, b.x), std::min(a.y, b.y), width, height);
    if (to == nullptr) return nullptr;
    for (int32_t y = 0; y < from.height; ++y)
        for (int32_t x = 0; x < from.width; ++x) {
            const uint8_t m = from.mask[static_cast<size_t>(y) * from.width + x];
            // Only set pixels are written, which counts on NewShape handing out a cleared mask.
            if (m == 0) continue;
            const Point p = map({from.left + x, from.top + y});
            to->mask[static_cast<size_t>(p.y - to->top) * width + static_cast<size_t>(p.x - to->left)] = 1;
        }
    return to;
}

// The region as a stored shape: its whole shape, or its mask within bounds.
Shape *StoredShapeOf(const Region &region) {
    // The whole shape comes first because the mask holds just the part inside the bitmap; reading
    // the mask would lose what an earlier move pushed out.
    if (region.whole != nullptr) return CopyShape(region.whole);
    const RECT b = region.bounds;
    if (b.left >= b.right || b.top >= b.bottom) return NewShape(0, 0, 0, 0);
    Shape *shape = NewShape(b.left, b.top, b.right - b.left, b.bottom - b.top);
    if (shape == nullptr) return nullptr;
    // Copied row by row because the mask's rows are as wide as the region, the shape's only as
    // wide as the bounds.
    for (int32_t y = b.top; y < b.bottom; ++y)
        std::memcpy(shape->mask + static_cast<size_t>(y - b.top) * shape->width,
                    region.mask + static_cast<size_t>(y) * region.width + b.left,
                    static_cast<size_t>(shape->width));
    return shape;
}

// Tells whether clipping would lose nothing. An empty shape counts as inside wherever its corner
// is.
bool InsideStored(const Shape &shape, const BitmapStore &store) {
    return shape.width == 0 || shape.height == 0 ||
           (shape.left >= 0 && shape.top >= 0 && shape.left + shape.width <= store.storedWidth &&
            shape.top + shape.height <= store.storedHeight);
}

// A region of the bitmap holding the part of a stored shape inside it.
Region *ClippedRegion(const Shape &shape, const BitmapStore &store) {
    Region *region = NewRegion(store.storedWidth, store.storedHeight);
    if (region == nullptr) return nullptr;
    // With left = -3, width 5 and a bitmap 10 wide, x0 is 0 and x1 is 2, so two bytes are copied
    // from shape column 3 on.
    const int64_t x0 = std::max<int64_t>(shape.left, 0);
    const int64_t x1 = std::min<int64_t>(shape.left + shape.width, store.storedWidth);
    const int64_t y0 = std::max<int64_t>(shape.top, 0);
    const int64_t y1 = std::min<int64_t>(shape.top + shape.height, store.storedHeight);
    // The x0 < x1 test skips a shape lying wholly beside the bitmap; without it the negative
    // length would become a huge size_t.
    for (int64_t y = y0; y < y1 && x0 < x1; ++y)
        std::memcpy(region->mask + y * region->width + x0,
                    shape.mask + (y - shape.top) * shape.width + (x0 - shape.left),
                    static_cast<size_t>(x1 - x0));
    UpdateRegionBounds(region);
    return region;
}

int CheckRegionCall(const BitmapRecord *bitmap, const void *transformation, CheckedBitmap *c) {
    if (int rc = CheckBitmapStorage(bitmap, c); rc != RC_SUCCESS) return rc;
    return transformation == nullptr ? RC_SUCCESS : PLAT_ERR_INVALID_ARGUMENT;
}

} // namespace

extern "C" {

int FX_API PlatGetRegionHandle(BitmapRecord *bitmap, const void *transformation,
                               PlatRegionHandle *handle) {
    if (handle == nullptr) return RC_NULL_ARGUMENT;
    *handle = nullptr;
    CheckedBitmap c;
    if (int rc = CheckRegionCall(bitmap, transformation, &c); rc != RC_SUCCESS) return rc;
    auto *object = reinterpret_cast<PlatRegionObject *>(NewObject(ObjectKind::Region, sizeof(PlatRegionObject)));
    if (object == nullptr) return RC_OUT_OF_MEMORY;
    // Set before the shape is made, so the object already carries its cleanup on the failure path
    // below.
    object->header.destroy = DestroyRegionObject;
    // No region and an empty region differ: the first sets everything, the second gives a shape
    // without pixels.
    if (c.store->region == nullptr) {
        object->everything = true;
    } else {
        Shape *stored = StoredShapeOf(*c.store->region);
        // A failure in either step ends as a null shape, so one test below covers both.
        object->shape = stored != nullptr ? MapShape(*stored, c, true) : nullptr;
        ReleaseShape(stored);
        if (object->shape == nullptr) {
            PlatDeleteObject(object);
            return RC_OUT_OF_MEMORY;
        }
    }
    *handle = object;
    return RC_SUCCESS;
}

int FX_API PlatOffsetRegion(BitmapRecord *bitmap, const void *transformation, int32_t dx,
                            int32_t dy) {
    CheckedBitmap c;
    if (int rc = CheckRegionCall(bitmap, transformation, &c); rc != RC_SUCCESS) return rc;
    BitmapStore &store = *c.store;
    if (store.region == nullptr || (dx == 0 && dy == 0)) return RC_SUCCESS;
    // A move of the view is a move of the stored pixels by the same amounts,
    // exchanged and mirrored with the view.
    const Orientation &o = c.orientation;
    // With swap and flipX, a view move of dx = 5, dy = 2 becomes sdx = -2, sdy = 5 in stored
    // pixels.
    int64_t sdx = o.swap ? dy : dx, sdy = o.swap ? dx : dy;
    if (o.flipX) sdx = -sdx;
    if (o.flipY) sdy = -sdy;
    Shape *moved = StoredShapeOf(*store.region);
    if (moved == nullptr) return RC_OUT_OF_MEMORY;
    if (moved->width != 0 && moved->height != 0) {
        moved->left += sdx;
        moved->top += sdy;
    }
    Region *region = ClippedRegion(*moved, store);
    if (region == nullptr) {
        ReleaseShape(moved);
        return RC_OUT_OF_MEMORY;
    }
    // The whole shape is kept, and then owned by the region, only when part of it lies outside.
    // That is what lets a move of 20 right and then 20 left bring the lost pixels back.
    if (InsideStored(*moved, store)) ReleaseShape(moved);
    else region->whole = moved;
    ReleaseRegion(store.region);
    store.region = region;
    return RC_SUCCESS;
}

int FX_API PlatSetRegionHandle(BitmapRecord *bitmap, const void *transformation,
                               PlatRegionHandle handle, int32_t mode) {
    CheckedBitmap c;
    if (int rc = CheckRegionCall(bitmap, transformation, &c); rc != RC_SUCCESS) return rc;
    if (handle == nullptr) return RC_NULL_ARGUMENT;
    if (ObjectFrom(handle, ObjectKind::Region) == nullptr) return PLAT_ERR_INVALID_ARGUMENT;
    if (handle->header.released) return PLAT_ERR_BAD_STATE;
    if (mode != kModeIntersect && mode != kModeReplace) return PLAT_ERR_INVALID_ARGUMENT;
    BitmapStore &store = *c.store;
    if (handle->everything) {
        // The whole plane: replacing by it leaves no region; intersecting
        // with it changes nothing.
        if (mode == kModeReplace) PlatFreeRegion(bitmap);
        return RC_SUCCESS;
    }
    // Uses the orientation the bitmap has now, which need not be the one the handle was taken
    // under.
    Shape *stored = MapShape(*handle->shape, c, false);
    if (stored == nullptr) return RC_OUT_OF_MEMORY;
    Region *region = ClippedRegion(*stored, store);
    ReleaseShape(stored);
    if (region == nullptr) return RC_OUT_OF_MEMORY;
    // Without a present region the bitmap is unrestricted, so intersecting gives the clipped
    // handle itself, the same as replacing.
    if (mode == kModeIntersect && store.region != nullptr) {
        const size_t n = static_cast<size_t>(region->width) * static_cast<size_t>(region->height);
        // One index runs over both masks, so the two regions must have the same stored dimensions.
        for (size_t i = 0; i < n; ++i) region->mask[i] = region->mask[i] && store.region->mask[i];
        UpdateRegionBounds(region);
    }
    ReleaseRegion(store.region);
    store.region = region;
    return RC_SUCCESS;
}

int FX_API PlatReleaseHandle(int32_t kind, PlatRegionHandle handle) {
    if (kind != PLAT_HANDLE_REGION) return PLAT_ERR_INVALID_ARGUMENT;
    if (handle == nullptr) return RC_SUCCESS;
    if (ObjectFrom(handle, ObjectKind::Region) == nullptr) return PLAT_ERR_INVALID_ARGUMENT;
    // Only marks the handle and does not free it here; PlatSetRegionHandle reads this mark to
    // answer with a bad state.
    handle->header.released = true;
    return RC_SUCCESS;
}

} // extern "C"
