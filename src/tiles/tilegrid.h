// What the tile effects share: the rows of a working copy held in memory,
// block copies between row tables, the grid outline, progress steps for
// work that is not a row put, the tile geometry, and the working copy that
// the effects cut up and paste back.
#pragma once

#include <cstdint>

#include "frame/frame.h"
#include "frame/rowarray.h"

namespace fx {

// Copies a block of pixels: rows srcRect.top .. bottom - 1 of src, from pixel
// srcRect.left, to dst from (dstRect.left, dstRect.top). The row count comes
// from the source rectangle, the pixels per row from the destination's;
// callers pass rectangles of the same size. bitsPerSample 8 or 16.
int CopyBlock(const uint8_t *const *src, const RECT &srcRect, uint8_t *const *dst, const RECT &dstRect,
              int32_t pixelStep, int32_t bitsPerSample);

// Outlines the tiles of a width x height table (row 0 at the top) in
// colour 0x00BBGGRR: rows and columns 0, 1 and those on either side of each
// tile boundary, and the last row or column where the table ends on a whole
// tile. Tiles below 5 pixels either way get no grid. A grey layout (colour
// order 2, or one sample a pixel) gets the colour's grey level; a fourth
// sample is kept.
int DrawTileGrid(uint8_t *const *rows, int32_t width, int32_t height, uint32_t tileWidth, uint32_t tileHeight,
                 int32_t pixelStep, int32_t bitsPerSample, uint32_t color, int32_t colorOrder);

// The grid colour as one pixel of samples at the layout's depth (blue,
// green, red; or the grey level three times where the colour order is grey
// or a pixel has one sample): DrawTileGrid's rule, for effects that fill
// with a colour the same way.
void GridColorSamples(uint32_t color, int32_t pixelStep, int32_t bitsPerSample, int32_t colorOrder,
                      uint16_t samples[3]);

// Moves the progress report of a started row access on by `units` (the
// arithmetic of the row puts); the callback's result, or the last one when
// no call was due.
int AdvanceProgress(RowContext context, uint32_t units);

// ---- Geometry and the working copy ----

// How the size arguments and the tile flags cut the processing rectangle.
struct TileGeometry {
    RECT rect{};                 // processing rectangle of the caller's bitmap
    int32_t width = 0;           // working copy: the rectangle's size, or the fitted size
    int32_t height = 0;
    uint32_t tileWidth = 0;      // a whole tile
    uint32_t tileHeight = 0;
    uint32_t columns = 0;        // tiles across and down, partial ones counted
    uint32_t rows = 0;
};

// a and b are checked by the caller: 1 .. W and 1 .. H, one size flag set.
// Without TILE_FIT_TO_TILES the counts include the partial column and row:
// in pixels ceil(W / a); in tiles a, plus 1 when W mod a is not 0.
TileGeometry MakeTileGeometry(const RECT &rect, uint32_t a, uint32_t b, uint32_t flags);

// A copy of the processing rectangle (resampled under TILE_FIT_TO_TILES)
// with a row access on it. Prepare makes it and starts the access; the
// effect reads it into row tables, rearranges them, writes them back and
// commits, which pastes the copy into the caller's bitmap. Everything is
// released on exit.
class TileWorkingCopy {
  public:
    struct Style {
        bool initRecord;      // describe the empty record with PlatInitBitmapRecord first
        bool finishOnRelease; // PlatFinishBitmap between freeing the storage and the record
    };

    explicit TileWorkingCopy(Style style) : style_(style) {}
    TileWorkingCopy(const TileWorkingCopy &) = delete;
    TileWorkingCopy &operator=(const TileWorkingCopy &) = delete;
    ~TileWorkingCopy() { Release(); }

    // Copies (and fits) the rectangle with the status callback off, opens
    // the row access and starts it with progress 0..100 over progressRect.
    int Prepare(BitmapRecord *bitmap, const TileGeometry &geometry, uint32_t flags, const RECT &progressRect);
    // Puts rows[0 .. height - 1] back into the working copy.
    int WriteBack(const RowArray &rows);
    // Pastes the working copy at the rectangle's top-left corner, with the
    // status callback off; the paste's status.
    int Commit(BitmapRecord *bitmap);

    BitmapRecord *record() const { return record_.get(); }
    RowContext context() const { return access_.context(); }
    int32_t pixelStep() const { return access_.pixelStep(); }
    int32_t bitsPerSample() const { return access_.bitsPerSample(); }

  private:
    void Release();

    Style style_;
    TileGeometry geometry_;
    Block<BitmapRecord> record_;
    RowAccess access_;
};

} // namespace fx
