// What the platform layer keeps inside a BitmapRecord, and how a view row
// of a bitmap maps onto its stored pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "fx/platform.h"

namespace fx::plat {

// A region shape that may reach past the bitmap (a moved region, a region
// handle): a mask of width x height bytes (nonzero inside) whose first byte
// is pixel (left, top). Header and mask are one block.
struct Shape {
    int64_t left, top;
    int32_t width, height; // 0 x 0 when empty
    uint8_t *mask;
};

// A region: one byte per stored pixel (nonzero inside) and its bounds, both
// in stored (orientation 1) coordinates. Header and mask are one block.
struct Region {
    int32_t width;
    int32_t height;
    RECT bounds; // empty region: 0, 0, 0, 0
    uint8_t *mask;
    // The whole shape, in stored coordinates, when part of it lies outside
    // the bitmap (after PlatOffsetRegion); the mask is its part inside.
    Shape *whole;
};

inline constexpr uint64_t kStoreMagic = 0x6678426974537472ULL;
inline constexpr size_t kPaletteEntries = 256;
inline constexpr size_t kPaletteBytes = kPaletteEntries * 4;
// A row buffer (at most 8 bytes a pixel) must stay addressable as int32.
inline constexpr uint64_t kMaxRowBytes = INT32_MAX;
inline constexpr int32_t kMaxDimension = static_cast<int32_t>(kMaxRowBytes / 8);

struct BitmapStore {
    uint64_t magic;
    uint8_t *pixels;  // null until storage is allocated
    uint8_t *palette; // kPaletteBytes, palette kinds only
    Region *region;   // null without a region
    size_t bytesPerLine;
    int32_t storedWidth;  // orientation-1 size
    int32_t storedHeight;
    int32_t bitsPerPixel; // as allocated
    int32_t memoryKind;
};
static_assert(sizeof(BitmapStore) <= sizeof(BitmapRecord::platform.bytes));

inline BitmapStore *StoreOf(BitmapRecord *record) {
    return std::launder(reinterpret_cast<BitmapStore *>(record->platform.bytes));
}
inline const BitmapStore *StoreOf(const BitmapRecord *record) {
    return std::launder(reinterpret_cast<const BitmapStore *>(record->platform.bytes));
}
// Puts a fresh, empty store into the record.
BitmapStore *ResetStore(BitmapRecord *record);

// ---- Pixel formats ----

enum class PixelKind : uint8_t { Gray8, Gray12, Gray16, Pal1, Pal4, Pal8, Bgr24, Bgr32, Bgr48, Bgr64 };

struct Format {
    PixelKind kind;
    bool redFirst;        // stored red, green, blue (colour order 0)
    int32_t step;         // samples per pixel in a row buffer
    int32_t sampleBits;   // 8 or 16
    int32_t storedBytes;  // bytes per stored pixel; 0 for packed 1- and 4-bit
    bool HasPalette() const {
        return kind == PixelKind::Pal1 || kind == PixelKind::Pal4 || kind == PixelKind::Pal8;
    }
    int32_t PaletteSize() const {
        return kind == PixelKind::Pal1 ? 2 : kind == PixelKind::Pal4 ? 16 : 256;
    }
};

// False for a depth this layer does not provide.
bool FormatFor(int32_t bitsPerPixel, int32_t colorOrder, Format *format);
// Bytes per stored row (padded to 4), or 0 when it would overflow.
size_t StoredRowBytes(int32_t width, int32_t bitsPerPixel);

// ---- Orientation as a view of the stored pixels ----

struct Orientation {
    bool swap;  // view rows are stored columns
    bool flipX; // stored x runs backwards
    bool flipY; // stored y runs backwards
};
bool OrientationFor(int32_t value, Orientation *orientation);

// Stored position of view pixel (0, y) and the stored step per view pixel.
struct RowWalk {
    int64_t x, y;
    int64_t dx, dy;
};
RowWalk WalkViewRow(const Orientation &o, int32_t storedWidth, int32_t storedHeight, int32_t y);
// Maps rectangles between view and stored coordinates.
RECT StoredToView(const Orientation &o, int32_t storedWidth, int32_t storedHeight, const RECT &r);
RECT ViewToStored(const Orientation &o, int32_t storedWidth, int32_t storedHeight, const RECT &r);

// A bitmap whose record agrees with its storage: what every operation on
// pixels checks first. Returns RC_SUCCESS or the reason it is unusable.
struct CheckedBitmap {
    BitmapStore *store;
    Format format;
    Orientation orientation;
};
int CheckBitmapStorage(const BitmapRecord *bitmap, CheckedBitmap *out);

// ---- Rows ----

// Reads view row y (the full width) into 8- or 16-bit samples.
void ReadViewRow(const BitmapRecord &bitmap, const CheckedBitmap &c, int32_t y, void *samples);
// Writes view row y; with a region only the pixels inside it.
void WriteViewRow(const BitmapRecord &bitmap, const CheckedBitmap &c, int32_t y,
                  const void *samples, const Region *region);

// Index of the palette entry nearest to blue, green, red.
uint8_t NearestPaletteIndex(const uint8_t *palette, int32_t entries, int b, int g, int r);

// ---- Regions ----

// A region of the stored size with an empty mask, or null.
Region *NewRegion(int32_t storedWidth, int32_t storedHeight);
Region *CopyRegion(const Region *region);
void ReleaseRegion(Region *region);
// Recomputes the bounds from the mask.
void UpdateRegionBounds(Region *region);
// Mask byte of view pixel (x, y), which must lie inside the view.
uint8_t &RegionAtView(Region *region, const CheckedBitmap &c, int32_t x, int32_t y);
// Whether view pixel (x, y) is inside the region; false outside the view.
bool RegionContainsView(const Region *region, const CheckedBitmap &c, int32_t viewWidth,
                        int32_t viewHeight, int32_t x, int32_t y);

// Shapes: a zeroed mask, or null when it cannot be had.
Shape *NewShape(int64_t left, int64_t top, int32_t width, int32_t height);
Shape *CopyShape(const Shape *shape);
void ReleaseShape(Shape *shape);

// Releases storage, palette and region of a store.
void ReleaseStore(BitmapStore *store);

} // namespace fx::plat
