// Regions: a pixel mask per bitmap, set from rectangles, ellipses, polygons
// or a caller's mask, and combined with the region already attached.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bitmap_store.h"
#include "platform/memory.h"

namespace fx::plat {

// Header and mask share one zeroed block, so a new region selects nothing until its mask is
// written, and its whole pointer starts null. The result is null for bad sizes as well as for lack
// of memory.
Region *NewRegion(int32_t storedWidth, int32_t storedHeight) {
    size_t maskBytes = 0;
    // The sign tests come first because a negative size cast to size_t would turn huge. The header
    // is subtracted from the limit rather than added to the product, so the comparison cannot
    // wrap.
    if (storedWidth <= 0 || storedHeight <= 0 ||
        !CheckedMul(static_cast<size_t>(storedWidth), static_cast<size_t>(storedHeight), &maskBytes) ||
        maskBytes > kMaxBlock - sizeof(Region))
        return nullptr;
    auto *region = static_cast<Region *>(AllocateZeroed(sizeof(Region) + maskBytes));
    if (region == nullptr) return nullptr;
    region->width = storedWidth;
    region->height = storedHeight;
    region->bounds = RECT{0, 0, 0, 0};
    region->mask = reinterpret_cast<uint8_t *>(region + 1);
    return region;
}

// Deep copy of a region that must not be null. The mask pointer is not carried over, because it
// points into the original's own block; only the bytes behind it are.
Region *CopyRegion(const Region *region) {
    Region *copy = NewRegion(region->width, region->height);
    if (copy == nullptr) return nullptr;
    // When CopyShape fails, copy->whole is null, so ReleaseRegion can free the half-built copy as
    // it stands.
    if (region->whole != nullptr && (copy->whole = CopyShape(region->whole)) == nullptr) {
        ReleaseRegion(copy);
        return nullptr;
    }
    std::memcpy(copy->mask, region->mask,
                static_cast<size_t>(region->width) * static_cast<size_t>(region->height));
    copy->bounds = region->bounds;
    return copy;
}

void ReleaseRegion(Region *region) {
    // The shape goes first, because its pointer lives in the block released next.
    if (region != nullptr) ReleaseShape(region->whole);
    Release(region);
}

// Unlike NewRegion, this accepts a width or height of 0 and gives a shape with an empty mask.
Shape *NewShape(int64_t left, int64_t top, int32_t width, int32_t height) {
    size_t maskBytes = 0;
    if (width < 0 || height < 0 ||
        !CheckedMul(static_cast<size_t>(width), static_cast<size_t>(height), &maskBytes) ||
        maskBytes > kMaxBlock - sizeof(Shape))
        return nullptr;
    auto *shape = static_cast<Shape *>(AllocateZeroed(sizeof(Shape) + maskBytes));
    if (shape == nullptr) return nullptr;
    *shape = Shape{left, top, width, height, reinterpret_cast<uint8_t *>(shape + 1)};
    return shape;
}

Shape *CopyShape(const Shape *shape) {
    Shape *copy = NewShape(shape->left, shape->top, shape->width, shape->height);
    if (copy != nullptr)
        std::memcpy(copy->mask, shape->mask,
                    static_cast<size_t>(shape->width) * static_cast<size_t>(shape->height));
    return copy;
}

void ReleaseShape(Shape *shape) { Release(shape); }

// Has to run after a change to the mask, since the bounds are not kept up to date by the code that
// writes it. Right and bottom are exclusive: a single pixel at (3, 5) gives {3, 5, 4, 6}.
void UpdateRegionBounds(Region *region) {
    // Starts inside out, so the first row with a set pixel replaces all four sides. If no row has
    // one, left stays above right, and the last line turns that into the zero rectangle.
    RECT b{region->width, region->height, 0, 0};
    for (int32_t y = 0; y < region->height; ++y) {
        const uint8_t *row = region->mask + static_cast<size_t>(y) * region->width;
        int32_t first = 0;
        while (first < region->width && row[first] == 0) ++first;
        if (first == region->width) continue;
        // The row is known to hold a set pixel here, so the backward scan stops without a lower
        // bound.
        int32_t last = region->width - 1;
        while (row[last] == 0) --last;
        b.left = std::min(b.left, first);
        b.right = std::max(b.right, last + 1);
        b.top = std::min(b.top, y);
        // Rows are visited downwards, so the latest one with a set pixel is the bottom and needs
        // no max.
        b.bottom = y + 1;
    }
    region->bounds = b.left < b.right ? b : RECT{0, 0, 0, 0};
}

// The mask is laid out as the pixels are stored, not as they are viewed. The walk gives the stored
// position of the view row's first pixel and the step per view column. Nothing is range-checked
// here; RegionContainsView does that before it calls.
uint8_t &RegionAtView(Region *region, const CheckedBitmap &c, int32_t x, int32_t y) {
    const RowWalk w = WalkViewRow(c.orientation, region->width, region->height, y);
    return region->mask[(w.y + x * w.dy) * region->width + w.x + x * w.dx];
}

bool RegionContainsView(const Region *region, const CheckedBitmap &c, int32_t viewWidth,
                        int32_t viewHeight, int32_t x, int32_t y) {
    // Comes before the null test, so a point outside the view is not contained even when the
    // bitmap has no region.
    if (x < 0 || y < 0 || x >= viewWidth || y >= viewHeight) return false;
    if (region == nullptr) return true;
    // The cast only lets the accessor be shared with writers; the mask is just read.
    return RegionAtView(const_cast<Region *>(region), c, x, y) != 0;
}

} // namespace fx::plat

using namespace fx::plat;

namespace {

// Marks view pixels [x0, x1) of row y, clipped to the view.
class ShapeRaster {
  public:
    // Width and height are those of the view, while the region has the stored size, so the two
    // pairs can be swapped. The raster keeps a reference to c and does not own the region: both
    // must outlive it.
    ShapeRaster(Region *region, const CheckedBitmap &c, int32_t width, int32_t height)
        : region_(region), c_(c), width_(width), height_(height) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // The ends are 64-bit so that callers can pass spans reaching far outside the view and leave
    // the clipping here. An empty or reversed span marks nothing, and marking a pixel twice does
    // no harm.
    void Span(int32_t y, int64_t x0, int64_t x1) {
        if (y < 0 || y >= height_) return;
        x0 = std::max<int64_t>(x0, 0);
        x1 = std::min<int64_t>(x1, width_);
        const RowWalk w = WalkViewRow(c_.orientation, region_->width, region_->height, y);
        for (int64_t x = x0; x < x1; ++x) region_->mask[(w.y + x * w.dy) * region_->width + w.x + x * w.dx] = 1;
    }

  private:
    Region *region_;
    const CheckedBitmap &c_;
    int32_t width_, height_;
};

// Gives a shape a region of its own, combines it with the attached one and
// attaches the result.
template <class Draw>
int SetRegion(BitmapRecord *bitmap, const void *transformation, int32_t mode, Draw draw) {
    CheckedBitmap c;
    if (int rc = CheckBitmapStorage(bitmap, &c); rc != RC_SUCCESS) return rc;
    if (transformation != nullptr) return PLAT_ERR_INVALID_ARGUMENT;
    if (mode < PLAT_REGION_SET || mode > PLAT_REGION_DIFF) return RC_BAD_PARAMETER;
    // The shape is drawn into a region of its own, so a failing draw leaves the attached one as it
    // was.
    Region *shape = NewRegion(c.store->storedWidth, c.store->storedHeight);
    if (shape == nullptr) return RC_OUT_OF_MEMORY;
    ShapeRaster raster(shape, c, bitmap->width, bitmap->height);
    if (int rc = draw(raster); rc != RC_SUCCESS) {
        ReleaseRegion(shape);
        return rc;
    }
    const Region *old = c.store->region;
    const size_t n = static_cast<size_t>(shape->width) * static_cast<size_t>(shape->height);
    // Both masks are in stored order, so they are combined index by index whatever the
    // orientation. This relies on the attached region having the store's size.
    for (size_t i = 0; i < n; ++i) {
        const bool in = shape->mask[i] != 0;
        // Without a region, AND therefore gives the shape itself, OR the whole bitmap, and XOR and
        // DIFF both give everything but the shape.
        const bool was = old == nullptr || old->mask[i] != 0; // no region: everything
        // PLAT_REGION_SET has no case below and keeps the shape as drawn.
        bool result = in;
        switch (mode) {
        case PLAT_REGION_AND: result = was && in; break;
        case PLAT_REGION_OR: result = was || in; break;
        case PLAT_REGION_XOR: result = was != in; break;
        case PLAT_REGION_DIFF: result = was && !in; break;
        default: break;
        }
        shape->mask[i] = result ? 1 : 0;
    }
    // Computed from the combined mask, not from the shape that was drawn.
    UpdateRegionBounds(shape);
    // The old mask is read throughout the loop above, so it can be freed only now. The store then
    // owns the new region.
    ReleaseRegion(c.store->region);
    c.store->region = shape;
    return RC_SUCCESS;
}

} // namespace

extern "C" {

int FX_API PlatSetRegionRect(BitmapRecord *bitmap, const void *transformation, const RECT *rect,
                             int32_t mode) {
    if (rect == nullptr) return RC_NULL_ARGUMENT;
    const RECT r = *rect;
    return SetRegion(bitmap, transformation, mode, [&](ShapeRaster &raster) {
        // Rows are clipped here so that a huge rectangle does not loop over rows outside the view;
        // Span clips the columns. An empty rectangle marks nothing, and with PLAT_REGION_SET the
        // bitmap ends up with a region that selects no pixel.
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, raster.Height()); ++y)
            raster.Span(y, r.left, r.right);
        return RC_SUCCESS;
    });
}

int FX_API PlatSetRegionEllipse(BitmapRecord *bitmap, const void *transformation,
                                const RECT *rect, int32_t mode) {
    if (rect == nullptr) return RC_NULL_ARGUMENT;
    const RECT r = *rect;
    return SetRegion(bitmap, transformation, mode, [&](ShapeRaster &raster) {
        // Widened before adding, because the sum of two large coordinates could overflow an int.
        const double cx = (static_cast<double>(r.left) + r.right) / 2.0;
        const double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
        const double rx = (static_cast<double>(r.right) - r.left) / 2.0;
        const double ry = (static_cast<double>(r.bottom) - r.top) / 2.0;
        // A flat or reversed rectangle draws nothing, and the division by ry below needs a nonzero
        // radius.
        if (rx <= 0.0 || ry <= 0.0) return RC_SUCCESS;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, raster.Height()); ++y) {
            const double dy = (y + 0.5 - cy) / ry;
            if (dy * dy > 1.0) continue;
            const double half = rx * std::sqrt(1.0 - dy * dy);
            // pixel centres x + 0.5 within [cx - half, cx + half]
            const double first = std::ceil(cx - half - 0.5);
            // For a rectangle from 0 to 4 both ways, row 0 has dy = -0.75 and half about 1.32, so
            // first is 1 and last is 2. The + 1 below makes the end exclusive, as Span expects.
            const double last = std::floor(cx + half - 0.5);
            raster.Span(y, static_cast<int64_t>(first), static_cast<int64_t>(last) + 1);
        }
        return RC_SUCCESS;
    });
}

int FX_API PlatSetRegionPolygon(BitmapRecord *bitmap, const void *transformation,
                                const POINT *points, int32_t count, int32_t mode) {
    if (points == nullptr) return RC_NULL_ARGUMENT;
    if (count < 0) return RC_BAD_PARAMETER;
    return SetRegion(bitmap, transformation, mode, [&](ShapeRaster &raster) {
        // Fewer than three points enclose no area; the empty shape is still combined by mode.
        if (count < 3) return RC_SUCCESS;
        // An edge adds at most one crossing per row, so one slot per point is enough.
        auto *crossings = static_cast<double *>(Allocate(sizeof(double) * static_cast<size_t>(count)));
        if (crossings == nullptr) return RC_OUT_OF_MEMORY;
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (int32_t i = 0; i < count; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        for (int32_t y = std::max(top, 0); y < std::min(bottom, raster.Height()); ++y) {
            const double yc = y + 0.5;
            int32_t n = 0;
            for (int32_t i = 0; i < count; ++i) {
                // The modulo closes the outline from the last point back to the first.
                const POINT a = points[i], b = points[(i + 1) % count];
                // Skips edges with both ends on the same side of the row's centre line. Horizontal
                // edges fall out here too, so the division below cannot be by zero. Points are
                // whole numbers and yc ends in .5, so no corner lies on the line.
                if ((a.y <= yc) == (b.y <= yc)) continue;
                crossings[n++] = a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
            }
            // Crossings were found in edge order and must run left to right before they are
            // paired.
            std::sort(crossings, crossings + n);
            // Crossings at 1.2 and 4.7 give the span 1 to 5, the pixels whose centres are 1.5 to
            // 4.5. A centre exactly on a crossing belongs to the span that starts there.
            for (int32_t i = 0; i + 1 < n; i += 2) // even-odd: inside between pairs
                raster.Span(y, static_cast<int64_t>(std::ceil(crossings[i] - 0.5)),
                            static_cast<int64_t>(std::ceil(crossings[i + 1] - 0.5)));
        }
        Release(crossings);
        return RC_SUCCESS;
    });
}

int FX_API PlatSetRegionMask(BitmapRecord *bitmap, const void *transformation,
                             const uint8_t *mask, size_t bytesPerLine, int32_t mode) {
    if (mask == nullptr) return RC_NULL_ARGUMENT;
    return SetRegion(bitmap, transformation, mode, [&](ShapeRaster &raster) {
        // A line shorter than the view would make the loop read into the next one. The error
        // reaches SetRegion before anything is attached.
        if (bytesPerLine < static_cast<size_t>(raster.Width())) return PLAT_ERR_INVALID_ARGUMENT;
        for (int32_t y = 0; y < raster.Height(); ++y) {
            // The caller's mask is read in view order, top row first; Span turns it into stored
            // order.
            const uint8_t *row = mask + static_cast<size_t>(y) * bytesPerLine;
            for (int32_t x = 0; x < raster.Width(); ++x)
                if (row[x] != 0) raster.Span(y, x, x + 1);
        }
        return RC_SUCCESS;
    });
}

int FX_API PlatFreeRegion(BitmapRecord *bitmap) {
    if (bitmap == nullptr) return RC_NULL_ARGUMENT;
    if (bitmap->structSize != PLAT_BITMAP_RECORD_SIZE) return RC_WRONG_STRUCT_SIZE;
    BitmapStore *store = StoreOf(bitmap);
    // Without the store's magic there is no region to free, and that counts as success.
    if (store->magic != kStoreMagic) return RC_SUCCESS;
    ReleaseRegion(store->region);
    // Cleared so that a second call finds nothing to free and the bitmap counts as wholly selected
    // again.
    store->region = nullptr;
    return RC_SUCCESS;
}

int FX_API PlatBitmapHasRegion(const BitmapRecord *bitmap) {
    if (bitmap == nullptr || bitmap->structSize != PLAT_BITMAP_RECORD_SIZE) return 0;
    const BitmapStore *store = StoreOf(bitmap);
    return store->magic == kStoreMagic && store->region != nullptr ? 1 : 0;
}

int FX_API PlatGetRegionBounds(const BitmapRecord *bitmap, const void *, RECT *rect) {
    if (bitmap == nullptr || rect == nullptr) return RC_NULL_ARGUMENT;
    *rect = RECT{0, 0, bitmap->width, bitmap->height};
    // The rectangle already holds the whole view, which is the answer for a bitmap without a
    // region.
    if (!PlatBitmapHasRegion(bitmap)) return RC_SUCCESS;
    const BitmapStore *store = StoreOf(bitmap);
    // Bounds are kept in stored coordinates, so they have to be turned into the current view.
    Orientation o;
    if (!OrientationFor(bitmap->viewOrientation, &o)) return PLAT_ERR_BAD_STATE;
    *rect = StoredToView(o, store->region->width, store->region->height, store->region->bounds);
    return RC_SUCCESS;
}

int FX_API PlatGetProcessingRect(const BitmapRecord *bitmap, const void *transformation,
                                 RECT *rect) {
    return PlatGetRegionBounds(bitmap, transformation, rect);
}

int FX_API PlatRegionContains(const BitmapRecord *bitmap, int32_t x, int32_t y) {
    CheckedBitmap c;
    // A bitmap that fails the check is reported as not containing the point, since the result has
    // no room for an error code.
    if (CheckBitmapStorage(bitmap, &c) != RC_SUCCESS) return 0;
    return RegionContainsView(c.store->region, c, bitmap->width, bitmap->height, x, y) ? 1 : 0;
}

} // extern "C"
