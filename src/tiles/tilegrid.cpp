// Tile grid helpers: row tables, block copies, the grid outline and the
// progress step of the tile effects.
#include "tiles/tilegrid.h"

#include <algorithm>
#include <cstring>

#include "frame/color.h"
#include "platform/rowaccess.h"

namespace fx {
namespace {

// Outlines tiles, copies pixel blocks and reports progress on images held as tables of row
// pointers, writing straight into the caller's rows. DrawTileGrid picks the sample type from the
// depth and hands over to PaintGrid, which converts the colour once and sets pixels through
// GridPainter. GridColorSamples uses the same conversion, so a fill and the outline agree. The
// sizes passed in must match the row table, since pixels are addressed from them directly.
constexpr uint32_t kSmallestGridTile = 5;
// Colour layouts: blue, green, red; the grid colour defines no fourth sample.
constexpr int32_t kGridSamples = 3;

template <class T>
struct GridColor {
    T sample[kGridSamples];
};

// The colour at the layout's depth, by the grid rule in frame/color.h. One
// sample a pixel is grey whatever the colour order says: its single sample
// is a level, not blue.
template <class T>
GridColor<T> MakeGridColor(uint32_t color, int32_t pixelStep, int32_t colorOrder) {
    int32_t samples[kGridSamples];
    ColourToSamples(color, colorOrder == PLAT_ORDER_GRAY || pixelStep == 1, sizeof(T) == 2 ? 16 : 8,
                    kGridSampleRule, samples);
    GridColor<T> c{};
    for (int32_t s = 0; s < kGridSamples; ++s) c.sample[s] = static_cast<T>(samples[s]);
    return c;
}

template <class T>
class GridPainter {
  public:
    // painted_ is 1 for a one-sample layout and 3 for three or four samples, which is how a fourth
    // sample keeps its value.
    GridPainter(uint8_t *const *rows, int32_t width, int32_t pixelStep, GridColor<T> color)
        : rows_(rows), width_(width), step_(pixelStep), painted_(std::min(pixelStep, kGridSamples)), color_(color) {}

    void Pixel(int32_t y, int64_t x) const {
        // x counts pixels and step_ samples, so the cast to T comes before the offset: with 16-bit
        // samples and a step of 3, pixel 2 starts at sample 6, byte 12.
        T *p = reinterpret_cast<T *>(rows_[y]) + x * step_;
        for (int32_t s = 0; s < painted_; ++s) p[s] = color_.sample[s];
    }
    void Row(int32_t y) const {
        for (int32_t x = 0; x < width_; ++x) Pixel(y, x);
    }

  private:
    uint8_t *const *rows_;
    int32_t width_, step_, painted_;
    GridColor<T> color_;
};

// Both tile sizes must be above 0 or the loops would not advance; DrawTileGrid ensures it.
template <class T>
void PaintGrid(uint8_t *const *rows, int32_t width, int32_t height, uint32_t tileWidth, uint32_t tileHeight,
               int32_t pixelStep, int32_t colorOrder, uint32_t color) {
    const GridPainter<T> paint(rows, width, pixelStep, MakeGridColor<T>(color, pixelStep, colorOrder));
    // Steps are 64-bit: a tile may be as large as the whole table.
    for (int64_t y = 0; y < height; y += tileHeight) paint.Row(static_cast<int32_t>(y));
    // The far edge of each whole tile: 12 rows in tiles of 5 give rows 4 and 9 here, after 0, 5
    // and 10 above.
    for (int64_t y = int64_t{tileHeight} - 1; y < height; y += tileHeight) paint.Row(static_cast<int32_t>(y));
    if (height >= 2) paint.Row(1);
    for (int32_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; x += tileWidth) paint.Pixel(y, x);
        for (int64_t x = int64_t{tileWidth} - 1; x < width; x += tileWidth) paint.Pixel(y, x);
    }
    if (width >= 2)
        for (int32_t y = 0; y < height; ++y) paint.Pixel(y, 1);
}

} // namespace

int CopyBlock(const uint8_t *const *src, const RECT &srcRect, uint8_t *const *dst, const RECT &dstRect,
              int32_t pixelStep, int32_t bitsPerSample) {
    const int64_t pixelBytes = int64_t{pixelStep} * (bitsPerSample / 8);
    // The right edge must not lie before the left one, as a negative width would turn into a huge
    // size_t.
    const auto bytes = static_cast<size_t>((int64_t{dstRect.right} - dstRect.left) * pixelBytes);
    for (int32_t y = srcRect.top; y < srcRect.bottom; ++y)
        PlatCopyMemory(dst[dstRect.top + (y - srcRect.top)] + dstRect.left * pixelBytes,
                       src[y] + srcRect.left * pixelBytes, bytes);
    return RC_SUCCESS;
}

int DrawTileGrid(uint8_t *const *rows, int32_t width, int32_t height, uint32_t tileWidth, uint32_t tileHeight,
                 int32_t pixelStep, int32_t bitsPerSample, uint32_t color, int32_t colorOrder) {
    // At 5 pixels the first tile still shows offsets 2 and 3 between the lines at 0, 1 and 4.
    if (tileWidth < kSmallestGridTile || tileHeight < kSmallestGridTile) return RC_SUCCESS;
    if (bitsPerSample == 16)
        PaintGrid<uint16_t>(rows, width, height, tileWidth, tileHeight, pixelStep, colorOrder, color);
    else
        PaintGrid<uint8_t>(rows, width, height, tileWidth, tileHeight, pixelStep, colorOrder, color);
    return RC_SUCCESS;
}

void GridColorSamples(uint32_t color, int32_t pixelStep, int32_t bitsPerSample, int32_t colorOrder,
                      uint16_t samples[3]) {
    if (bitsPerSample == 16) {
        const GridColor<uint16_t> c = MakeGridColor<uint16_t>(color, pixelStep, colorOrder);
        std::copy_n(c.sample, kGridSamples, samples);
    } else {
        const GridColor<uint8_t> c = MakeGridColor<uint8_t>(color, pixelStep, colorOrder);
        // The 8-bit samples are widened, not scaled: 0xFF arrives as 255.
        std::copy_n(c.sample, kGridSamples, samples);
    }
}

int AdvanceProgress(RowContext context, uint32_t units) {
    plat::ProgressState *state = plat::RowProgress(context);
    if (state == nullptr) return PLAT_ERR_BAD_STATE;
    return plat::AdvanceProgressState(*state, units);
}

} // namespace fx
