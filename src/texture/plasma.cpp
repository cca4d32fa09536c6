// Plasma: overlays colourful sine-wave bands, diagonals and rings on the
// picture. An index field of summed waves picks colours from a palette (a
// hue rainbow or three sine waves), and the colour is added to the part of
// the image that the transparency keeps.
#include <algorithm>
#include <cmath>

#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kParamsSize = 32;
constexpr uint32_t kShapeMask = 0x0F;
constexpr uint32_t kPaletteMask = 0xF0;
constexpr uint32_t kMaxTransparency = 100;

struct PaletteEntry {
    uint32_t red, green, blue;
};

// Entry value after the transparency: the share of the colour that shows.
uint32_t Shown(uint32_t value, uint32_t transparency) { return (value * (100 - transparency) + 50) / 100; }

// The hexcone rule at saturation and value 1, components in 0..n-1.
PaletteEntry Rainbow(uint32_t k, uint32_t n) {
    const double hue = static_cast<double>(k) / (n - 1) * 359;
    const int32_t sector = static_cast<int32_t>(std::floor(hue / 60)); // 0..5
    const double f = hue / 60 - sector;
    const uint32_t v = n - 1, p = 0;
    const uint32_t q = static_cast<uint32_t>((1 - f) * v), t = static_cast<uint32_t>(f * v);
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

// half + half sin(k pi / period), 0 for period 0; at most n.
uint32_t PaletteWave(uint32_t k, uint32_t period, uint32_t n) {
    if (period == 0) return 0;
    const double half = n / 2;
    return static_cast<uint32_t>(half + half * std::sin(k * kPi / period));
}

void BuildPalette(PaletteEntry *palette, uint32_t n, const PlasmaParams &p) {
    uint32_t periods[3] = {p.redPeriod, p.greenPeriod, p.bluePeriod};
    const uint32_t kind = p.flags & kPaletteMask;
    if (kind == PLASMA_PALETTE_BANDS) {
        periods[0] = n >> 3;
        periods[1] = n >> 2;
        periods[2] = n >> 1;
    } else if (kind == PLASMA_PALETTE_DUO) {
        periods[0] = n >> 4;
        periods[1] = n >> 1;
        periods[2] = 0;
    }
    for (uint32_t k = 0; k < n; ++k) {
        PaletteEntry e = kind == PLASMA_PALETTE_RAINBOW
                             ? Rainbow(k, n)
                             : PaletteEntry{PaletteWave(k, periods[0], n), PaletteWave(k, periods[1], n),
                                            PaletteWave(k, periods[2], n)};
        palette[k] = {Shown(e.red, p.transparency), Shown(e.green, p.transparency), Shown(e.blue, p.transparency)};
    }
}

// The index field: per pixel of the rectangle (shift + value) mod n, value a
// wave or the integer mean of two or four waves half + half sin(a). Terms
// that depend on the column alone are worked out once per call; the rings
// around the centre are the same at columns i and W - i and at rows j and
// H - j, so each distance is worked out once for the four. Tables hold the
// waves that depend on the column alone or on i + j.
class IndexField {
  public:
    IndexField(const PlasmaParams &p, uint32_t n, int32_t width, int32_t height)
        : shape_(p.flags & kShapeMask), shift_(p.shift), n_(n), width_(width), height_(height),
          half_(static_cast<double>(n / 2)), o_(p.scale / 100.0) {}

    int Build(BlockTable *rows) {
        if (int rc = rows->Allocate(static_cast<size_t>(height_), static_cast<size_t>(width_) * sizeof(uint16_t),
                                    FX_HERE);
            rc != RC_SUCCESS)
            return rc;
        if (!columnWave_.Allocate(static_cast<size_t>(width_), FX_HERE)) return RC_OUT_OF_MEMORY;
        const bool rings = shape_ == PLASMA_SHAPE_RINGS || shape_ == PLASMA_SHAPE_RING_WAVES;
        if (rings && !ringWave_.Allocate(static_cast<size_t>(width_), FX_HERE)) return RC_OUT_OF_MEMORY;
        const bool diagonals = shape_ == PLASMA_SHAPE_DIAGONALS || shape_ == PLASMA_SHAPE_WAVES;
        const size_t sums = static_cast<size_t>(width_) + static_cast<size_t>(height_) - 1; // i + j
        if (diagonals && !diagonalWave_.Allocate(sums, FX_HERE)) return RC_OUT_OF_MEMORY;
        // i / o and (i + j) / o for the bands, i / (2o) and (i + j) / (2o) in the mixes.
        const bool mix = shape_ == PLASMA_SHAPE_WAVES || shape_ == PLASMA_SHAPE_RING_WAVES;
        const double rate = mix ? 2 * o_ : o_;
        for (int32_t i = 0; i < width_; ++i) columnWave_[i] = Wave(i / rate);
        if (diagonals)
            for (size_t d = 0; d < sums; ++d) diagonalWave_[d] = Wave(static_cast<double>(d) / rate);
        for (int32_t j = 0; j <= height_ / 2; ++j) {
            if (rings) RingRow(j);
            FillRow(j, Row(rows, j));
            const int32_t mirror = height_ - j; // the same ring distances
            if (mirror > j && mirror < height_) FillRow(mirror, Row(rows, mirror));
        }
        return RC_SUCCESS;
    }

  private:
    static uint16_t *Row(BlockTable *rows, int32_t j) { return reinterpret_cast<uint16_t *>((*rows)[static_cast<size_t>(j)]); }

    double Wave(double a) const { return half_ + half_ * std::sin(a); }

    // A sum of waves (0 .. 4n) truncated; the clamp only guards the conversion.
    static uint32_t Truncated(double v) { return v > 0 ? static_cast<uint32_t>(std::min(v, 4294967295.0)) : 0; }

    uint16_t Index(uint32_t value) const { return static_cast<uint16_t>((shift_ + value) % n_); }

    double CentreSquare(int32_t c, int32_t size) const {
        const double d = c - 0.5 * size;
        return d * d;
    }

    // Ring waves of row j (the same for row H - j), mirrored across columns.
    void RingRow(int32_t j) {
        const double dy = CentreSquare(j, height_);
        for (int32_t i = 0; i <= width_ / 2; ++i) {
            const double w = Wave(std::sqrt(CentreSquare(i, width_) + dy) / o_);
            ringWave_[i] = w;
            if (i > 0) ringWave_[width_ - i] = w;
        }
    }

    double OriginWave(int32_t i, int32_t j) const {
        const double x = i, y = j;
        return Wave(std::sqrt(x * x + y * y) / o_);
    }

    void FillRow(int32_t j, uint16_t *out) const {
        const double rowWave = Wave(j / o_);
        switch (shape_) {
        case PLASMA_SHAPE_COLUMNS:
            for (int32_t i = 0; i < width_; ++i) out[i] = Index(Truncated(columnWave_[i]));
            break;
        case PLASMA_SHAPE_ROWS:
            std::fill_n(out, width_, Index(Truncated(rowWave)));
            break;
        case PLASMA_SHAPE_DIAGONALS:
            for (int32_t i = 0; i < width_; ++i) out[i] = Index(Truncated(diagonalWave_[i + j]));
            break;
        case PLASMA_SHAPE_GRID:
            for (int32_t i = 0; i < width_; ++i) out[i] = Index(Truncated(columnWave_[i] + rowWave) / 2);
            break;
        case PLASMA_SHAPE_RINGS:
            for (int32_t i = 0; i < width_; ++i) out[i] = Index(Truncated(ringWave_[i]));
            break;
        case PLASMA_SHAPE_WAVES:
            for (int32_t i = 0; i < width_; ++i)
                out[i] = Index(Truncated(columnWave_[i] + rowWave + diagonalWave_[i + j] + OriginWave(i, j)) / 4);
            break;
        default: // PLASMA_SHAPE_RING_WAVES
            for (int32_t i = 0; i < width_; ++i)
                out[i] = Index(Truncated(columnWave_[i] + rowWave + ringWave_[i] + OriginWave(i, j)) / 4);
            break;
        }
    }

    uint32_t shape_, shift_, n_;
    int32_t width_, height_;
    double half_, o_;
    Block<double> columnWave_, ringWave_, diagonalWave_;
};

// Adds the palette colour of each pixel's index to the kept share of it. A
// grey pixel takes the colour's grey level; a fourth sample keeps its value.
template <class T>
void PlasmaRow(T *row, const RECT &rect, int32_t pixelStep, const uint16_t *indices, const PaletteEntry *palette,
               uint32_t transparency) {
    constexpr uint32_t kMax = SampleTraits<T>::kMax;
    T *pixel = row + static_cast<ptrdiff_t>(rect.left) * pixelStep;
    const auto kept = [transparency](T p) { return (transparency * p + 50) / 100; };
    for (int32_t i = 0; i < rect.right - rect.left; ++i, pixel += pixelStep) {
        const PaletteEntry &e = palette[indices[i]];
        if (pixelStep == 1) {
            pixel[0] = static_cast<T>(std::min(kMax, (2 * e.red + 5 * e.green + e.blue) / 8 + kept(pixel[0])));
            continue;
        }
        pixel[0] = static_cast<T>(std::min(kMax, e.blue + kept(pixel[0])));
        pixel[1] = static_cast<T>(std::min(kMax, e.green + kept(pixel[1])));
        pixel[2] = static_cast<T>(std::min(kMax, e.red + kept(pixel[2])));
    }
}

int Plasma(BitmapRecord *bitmap, const PlasmaParams &p) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    Block<uint8_t> buffer;
    if (!buffer.Adopt(PlatRowAllocBuffer(access.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    RECT rect;
    if (int rc = PlatGetRegionBounds(bitmap, nullptr, &rect); rc != RC_SUCCESS) return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;

    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width > 0 && height > 0) {
        const uint32_t n = 1u << access.bitsPerSample();
        Block<PaletteEntry> palette;
        if (!palette.Allocate(n, FX_HERE)) return RC_OUT_OF_MEMORY;
        BuildPalette(palette.get(), n, p);
        BlockTable indices;
        if (int rc = IndexField(p, n, width, height).Build(&indices); rc != RC_SUCCESS) return rc;
        const int rc = DriveRowsOnWorkers(access, buffer.get(), static_cast<size_t>(access.byteCount()), rect, [&](auto *row, int32_t y) {
            const auto *rowIndices = reinterpret_cast<const uint16_t *>(indices[static_cast<size_t>(y - rect.top)]);
            PlasmaRow(row, rect, access.pixelStep(), rowIndices, palette.get(), p.transparency);
        });
        if (rc != RC_SUCCESS) return rc;
    }
    buffer.Reset();
    access.End();
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

bool ValidPalette(uint32_t kind) {
    return kind == PLASMA_PALETTE_RAINBOW || kind == PLASMA_PALETTE_BANDS || kind == PLASMA_PALETTE_DUO ||
           kind == PLASMA_PALETTE_CUSTOM;
}

// Largest shift and palette period: the bitmap's own sample range.
uint32_t MaxShift(const BitmapRecord *bitmap) {
    switch (bitmap->bitsPerPixel) {
    case 12:
        return 4095;
    case 16:
    case 48:
    case 64:
        return 65535;
    default:
        return 255;
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_PlasmaFilterBitmap(BitmapRecord *bitmap, const PlasmaParams *params) {
    if (int rc = CheckBitmap(bitmap, checks::kNullSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (int rc = CheckRecord(params, kParamsSize); rc != RC_SUCCESS) return rc;
    const PlasmaParams p = *params;
    if (p.scale == 0 || (p.flags & kShapeMask) > PLASMA_SHAPE_RING_WAVES || !ValidPalette(p.flags & kPaletteMask))
        return RC_BAD_PARAMETER;
    if (p.transparency > kMaxTransparency) return RC_BAD_PARAMETER;
    const uint32_t max = MaxShift(bitmap);
    if (p.shift > max || ((p.flags & kPaletteMask) == PLASMA_PALETTE_CUSTOM &&
                          (p.redPeriod > max || p.greenPeriod > max || p.bluePeriod > max)))
        return RC_BAD_PARAMETER;
    return Plasma(bitmap, p);
}
