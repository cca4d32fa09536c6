// The tile geometry and the working copy the tile effects cut up: the
// processing rectangle copied out (resampled to whole tiles on request),
// read through a row access of its own and pasted back.
#include <algorithm>
#include <cstring>

#include "tiles/tilegrid.h"

namespace fx {
namespace {

constexpr int32_t kResizeBilinear = 4;
constexpr uint32_t kPastePlain = 800;

// One axis of the grid: working extent, tile size and tile count.
struct Axis {
    int32_t extent;
    uint32_t tile;
    uint32_t count;
};

int32_t ClampExtent(int64_t extent) { return static_cast<int32_t>(std::min<int64_t>(extent, INT32_MAX)); }

// n is the tile size in pixels, or the tile count with inTiles; 1 .. extent.
Axis MakeAxis(uint32_t extent, uint32_t n, bool inTiles, bool fit) {
    const uint32_t rest = extent % n;
    if (fit) {
        // A rectangle that already holds whole tiles keeps its size: a
        // remainder of 0 is never half a tile, also when n >> 1 is 0.
        const bool roundUp = rest != 0 && rest >= (n >> 1);
        if (!inTiles) {
            const uint32_t count = extent / n + (roundUp ? 1 : 0);
            return {ClampExtent(int64_t{count} * n), n, count};
        }
        const int64_t fitted = roundUp ? int64_t{extent} + (n - rest) : int64_t{extent} - rest;
        return {ClampExtent(fitted), static_cast<uint32_t>(fitted / n), n};
    }
    if (!inTiles) return {static_cast<int32_t>(extent), n, extent / n + (rest != 0 ? 1 : 0)};
    return {static_cast<int32_t>(extent), extent / n, n + (rest != 0 ? 1 : 0)};
}

} // namespace

TileGeometry MakeTileGeometry(const RECT &rect, uint32_t a, uint32_t b, uint32_t flags) {
    const bool inTiles = (flags & TILE_SIZE_IN_TILES) != 0;
    const bool fit = (flags & TILE_FIT_TO_TILES) != 0;
    const Axis across = MakeAxis(static_cast<uint32_t>(rect.right - rect.left), a, inTiles, fit);
    const Axis down = MakeAxis(static_cast<uint32_t>(rect.bottom - rect.top), b, inTiles, fit);
    TileGeometry g;
    g.rect = rect;
    g.width = across.extent;
    g.height = down.extent;
    g.tileWidth = across.tile;
    g.tileHeight = down.tile;
    g.columns = across.count;
    g.rows = down.count;
    return g;
}

int TileWorkingCopy::Prepare(BitmapRecord *bitmap, const TileGeometry &geometry, uint32_t flags,
                             const RECT &progressRect) {
    geometry_ = geometry;
    if (!record_.Allocate(1, FX_HERE)) return RC_OUT_OF_MEMORY;
    BitmapRecord *work = record_.get();
    std::memset(work, 0, sizeof *work);
    if (style_.initRecord) PlatInitBitmapRecord(work, PLAT_BITMAP_RECORD_SIZE, 0, 0, 0);

    const RECT &r = geometry.rect;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    {
        // The copy and the resampling report no progress of their own.
        CallbackSuspension quiet;
        quiet.Suspend();
        int rc;
        if ((flags & TILE_FIT_TO_TILES) == 0) {
            rc = PlatCopyBitmapRect(work, bitmap, PLAT_BITMAP_RECORD_SIZE, r.left, r.top, w, h);
        } else if (PlatBitmapHasRegion(bitmap)) {
            rc = PlatCopyBitmapRect(work, bitmap, PLAT_BITMAP_RECORD_SIZE, r.left, r.top, w, h);
            if (rc == RC_SUCCESS) rc = PlatResizeBitmap(work, geometry.width, geometry.height, kResizeBilinear);
        } else {
            // Without a region the rectangle is the whole bitmap, which takes the fitted size itself.
            rc = PlatResizeBitmap(bitmap, geometry.width, geometry.height, kResizeBilinear);
            if (rc == RC_SUCCESS)
                rc = PlatCopyBitmapRect(work, bitmap, PLAT_BITMAP_RECORD_SIZE, r.left, r.top, geometry.width,
                                        geometry.height);
        }
        if (rc != RC_SUCCESS) return rc;
    }
    if (int rc = access_.Begin(work); rc != RC_SUCCESS) return rc;
    return PlatRowStartRectRange(access_.context(), 0, 100, &progressRect);
}

int TileWorkingCopy::WriteBack(const RowArray &rows) {
    for (int32_t y = 0; y < geometry_.height;) {
        const int rc = PlatRowPut(access_.context(), rows[y], y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        y += rc;
    }
    return RC_SUCCESS;
}

int TileWorkingCopy::Commit(BitmapRecord *bitmap) {
    CallbackSuspension quiet;
    quiet.Suspend();
    return PlatPasteBitmap(bitmap, geometry_.rect.left, geometry_.rect.top, geometry_.width, geometry_.height,
                           record_.get(), 0, 0, kPastePlain);
}

void TileWorkingCopy::Release() {
    access_.End();
    if (!record_) return;
    if ((record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
    if (style_.finishOnRelease) PlatFinishBitmap(record_.get());
    record_.Reset();
}

} // namespace fx
