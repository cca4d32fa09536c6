// Mosaic tiles: lays hand-drawn-looking grout over the picture, as if it
// were set in tiles: a grid of wavy lines, or wavy circles crossed by
// jittered rays around a centre. The lines are drawn on a layer of the
// background colour, the layer is mixed into the picture, and the tiles
// can be given a relief.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/shadow.h"
#include "tiles/tilegrid.h"

namespace fx {
namespace {

// Checks the parameters against the processing rectangle, builds a separate layer of that size,
// draws the grout on it with PolyBezier and adds the layer into the picture row by row. The entry
// point sets the orientation first, so that measuring, drawing and the row walk agree on which row
// is the top. One point buffer serves the lines, rings and rays in turn. Drawing must end before
// the layer's rows are read, and the relief comes last because it works on the mixed picture.
// Layer coordinates start at 0, picture coordinates at the rectangle's corner.
constexpr uint32_t kParamsSize = 48;
constexpr uint32_t kHighestFlags = 33;
constexpr uint32_t kMaxMix = 100;
constexpr uint32_t kMaxPen = 15;
constexpr uint32_t kMaxRayAngle = 360;
constexpr uint32_t kShadowBits = 0x30;
constexpr uint32_t kMaxShadowDirection = 7;
constexpr uint32_t kMaxShadowThreshold = 255;
constexpr uint32_t kKindGrid = 0, kKindCircles = 1;
constexpr int32_t kDrawingUnits = 50; // progress of the drawing, reported in two halves
constexpr int32_t kRingPoints = 72;   // every 5 degrees, and the first again

double Radians(double degrees) { return degrees * kPi8 / 180; }

// Points of a curve over a length a: ceil(a / 3), raised to 3k + 1.
int64_t CurvePoints(int64_t a) {
    // PolyBezier takes a start point and three more per segment, hence 3k + 1. A length of 11
    // gives 4, which fits already; 13 gives 5, raised to 7.
    int64_t n = (a + 2) / 3;
    while (n % 3 != 1) ++n;
    return n;
}

// The layer's device context with the grout pen selected, all released on
// exit (the old pen back first).
class GroutPen {
  public:
    ~GroutPen() {
        if (dc_ == nullptr) return;
        // A pen still selected into a device context must not be deleted, so the old one goes back
        // first.
        if (old_ != nullptr) SelectObject(dc_, old_);
        PlatDeleteObject(pen_);
        PlatDeleteBitmapDC(dc_);
    }
    bool Open(BitmapRecord *layer, uint32_t width, uint32_t colour) {
        dc_ = PlatCreateBitmapDC(layer);
        if (dc_ == nullptr) return false;
        pen_ = PlatCreatePen(0, static_cast<int32_t>(width), colour);
        if (pen_ == nullptr) return false;
        old_ = SelectObject(dc_, pen_);
        return true;
    }
    PlatDC dc() const { return dc_; }

  private:
    PlatDC dc_ = nullptr;
    PlatObject pen_ = nullptr, old_ = nullptr;
};

// From 1 to range, never 0: a draw of 13 with range 5 gives 1 + 3 = 4.
int Wobble(int range) { return 1 + PlatRand() % range; }

int DrawGrid(const GroutPen &pen, POINT *pts, int32_t W, int32_t H, const MosaicTilesParams &p, RowContext ctx) {
    // One wavy line across a extent: points every 3 pixels, then three
    // closing points past the end (one draw for the three).
    const auto line = [&](int32_t a, auto point) {
        // One less than ceil(a / 3), so CurvePoints(a) is c + 1, c + 2 or c + 3. For a = 13, c is
        // 4: points at 0, 3, 6 and 9, then the closing three make the 7 that are drawn.
        const int64_t c = a / 3 - (a % 3 == 0 ? 1 : 0);
        for (int64_t i = 0; i < c; ++i) pts[i] = point(static_cast<int32_t>(3 * i), Wobble(5));
        const int wobble = Wobble(5);
        // All three are written because the count may take one, two or three of them; being equal,
        // they end the line at a + 1 whichever it is.
        for (int64_t i = c; i < c + 3; ++i) pts[i] = point(a + 1, wobble);
        PolyBezier(pen.dc(), pts, static_cast<int32_t>(CurvePoints(a)));
    };
    for (int64_t j = 0; j <= H / p.tileHeight; ++j) {
        const auto y0 = static_cast<int32_t>(j * p.tileHeight);
        line(W, [y0](int32_t along, int w) { return POINT{along, y0 + w}; });
    }
    if (int rc = AdvanceProgress(ctx, kDrawingUnits / 2); rc != RC_SUCCESS) return rc;
    for (int64_t j = 0; j <= W / p.tileWidth; ++j) {
        const auto x0 = static_cast<int32_t>(j * p.tileWidth);
        line(H, [x0](int32_t along, int w) { return POINT{x0 + w, along}; });
    }
    return AdvanceProgress(ctx, kDrawingUnits / 2);
}

// Here tileHeight is the distance between rings in pixels and tileWidth the angle between rays in
// degrees. The centre is in layer coordinates, as ParamsValid checks it.
int DrawCircles(const GroutPen &pen, POINT *pts, int32_t W, int32_t H, const MosaicTilesParams &p, RowContext ctx) {
    const auto d = static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{W} * W + int64_t{H} * H)));
    const double cx = p.centerX, cy = p.centerY;
    for (int64_t i = 1; i <= d / p.tileHeight; ++i) {
        const double r = static_cast<double>(i * p.tileHeight);
        for (int32_t k = 0; k < kRingPoints; ++k) {
            const double theta = Radians(k * 5.0);
            const double radius = r + Wobble(5);
            pts[k] = POINT{static_cast<int32_t>(std::cos(theta) * radius + cx),
                           static_cast<int32_t>(std::sin(theta) * radius + cy)};
        }
        // Repeating the first point, wobble included, closes the ring without a gap and makes 73
        // points, which is 3 * 24 + 1.
        pts[kRingPoints] = pts[0];
        PolyBezier(pen.dc(), pts, kRingPoints + 1);
    }
    if (int rc = AdvanceProgress(ctx, kDrawingUnits / 2); rc != RC_SUCCESS) return rc;
    int64_t n = d / 3;
    while (n % 3 != 1) ++n;
    // Steps of 45 degrees give 8 rays, the last at 360. Each point, 3 pixels further out, draws
    // its own 1 to 3 degrees, so a ray strays more the further it gets from the centre.
    for (int64_t i = 1; i <= kMaxRayAngle / p.tileWidth; ++i) {
        for (int64_t k = 0; k < n; ++k) {
            const double phi = Radians(static_cast<double>(i * p.tileWidth + Wobble(3)));
            pts[k] = POINT{static_cast<int32_t>(cx + std::cos(phi) * (3.0 * k)),
                           static_cast<int32_t>(cy + 3.0 * k * std::sin(phi))};
        }
        PolyBezier(pen.dc(), pts, static_cast<int32_t>(n));
    }
    return AdvanceProgress(ctx, kDrawingUnits / 2);
}

// v' = min(full, x t + x v), t the layer's sample (its own pixel step).
template <class T>
void MixRow(T *row, const uint8_t *layer, int32_t left, int32_t W, int32_t step, int32_t layerStep, double x) {
    constexpr double kFull = SampleTraits<T>::kMax;
    // Stretches the 8-bit layer to 16 bits: 255 * 257 = 65535.
    constexpr double kScale = sizeof(T) == 2 ? 257 : 1;
    const int32_t samples = step == 1 ? 1 : 3;
    for (int32_t i = 0; i < W; ++i) {
        T *pixel = row + static_cast<ptrdiff_t>(left + i) * step;
        const uint8_t *t = layer + static_cast<ptrdiff_t>(i) * layerStep;
        for (int32_t s = 0; s < samples; ++s) {
            // Both parts are scaled by the same x, so this is a sum and not a cross-fade. With x =
            // 0.5, 200 and 100 give 150; with x = 1 they give 300, held at 255; x = 0 gives black.
            const double v = std::min(kFull, x * (t[s] * kScale) + x * pixel[s]);
            pixel[s] = static_cast<T>(std::max(v, 0.0));
        }
    }
}

// The tile layer: W x H at 24 bits in the background colour (8-bit grey
// for a grey picture), with its own row access; freed on exit.
class TileLayer {
  public:
    ~TileLayer() {
        access_.End();
        // The flag is set only once storage exists; AllocateRecord zeroes the record so that an
        // exit before Make finds it clear.
        if (record_ && (record_.get()->flags & PLAT_BITMAP_ALLOCATED) != 0) PlatFreeBitmap(record_.get());
    }
    bool AllocateRecord() {
        if (!record_.Allocate(1, FX_HERE)) return false;
        std::memset(record_.get(), 0, sizeof(BitmapRecord));
        return true;
    }
    int Make(int32_t W, int32_t H, uint32_t colour, bool grey) {
        PlatInitBitmapRecord(record_.get(), PLAT_BITMAP_RECORD_SIZE, W, H, 24);
        if (int rc = PlatAllocBitmapStorage(record_.get(), PLAT_MEMORY_CONVENTIONAL); rc != RC_SUCCESS) return rc;
        if (int rc = PlatFillBitmap(record_.get(), colour); rc != RC_SUCCESS) return rc;
        // Converted after the fill, so the background becomes its grey, and before the row access
        // begins, which has to see the final pixel size.
        if (grey)
            if (int rc = PlatConvertToGray(record_.get(), 8); rc != RC_SUCCESS) return rc;
        return access_.Begin(record_.get(), 2);
    }
    BitmapRecord *get() const { return record_.get(); }
    const RowAccess &access() const { return access_; }

  private:
    Block<BitmapRecord> record_;
    RowAccess access_;
};

int MosaicTiles(BitmapRecord *bitmap, const RECT &rect, const MosaicTilesParams &p) {
    const int32_t W = rect.right - rect.left, H = rect.bottom - rect.top;
    TileLayer layer;
    if (!layer.AllocateRecord()) return RC_OUT_OF_MEMORY;
    const double diagonal = std::sqrt(static_cast<double>(int64_t{W} * W + int64_t{H} * H));
    // Room for the longest user: 73 for a ring, or about a third of the diagonal for a line or
    // ray. A 640 x 480 picture gets 802, while its rays need 268.
    const auto pointCount = std::max<int64_t>(kRingPoints + 1, static_cast<int64_t>(diagonal + 2));
    Block<POINT> points;
    if (!points.Allocate(static_cast<size_t>(pointCount), FX_HERE)) return RC_OUT_OF_MEMORY;
    RowAccess image;
    if (int rc = image.Begin(bitmap, 2); rc != RC_SUCCESS) return rc;
    {
        CallbackSuspension quiet;
        quiet.Suspend();
        if (int rc = layer.Make(W, H, p.backColor, image.pixelStep() == 1); rc != RC_SUCCESS) return rc;
    }
    // The progress range counts the drawing as 50 rows on top of the real ones: a height of 480
    // makes 530.
    const RECT progress{0, 0, 1, static_cast<int32_t>(std::min<int64_t>(int64_t{H} + kDrawingUnits, INT32_MAX))};
    if (int rc = PlatRowStartRectRange(image.context(), 0, 100, &progress); rc != RC_SUCCESS) return rc;

    const uint32_t kind = p.flags & 0xF;
    // Kinds 2 to 15 pass ParamsValid and draw nothing, so the plain background colour is mixed in.
    if (kind == kKindGrid || kind == kKindCircles) {
        // Lives only in this block, so the device context is released before the layer is turned
        // and read. On an early return it also goes before the layer it draws on.
        GroutPen pen;
        if (!pen.Open(layer.get(), p.penWidth, p.lineColor)) return RC_OUT_OF_MEMORY;
        const int rc = kind == kKindGrid ? DrawGrid(pen, points.get(), W, H, p, image.context())
                                         : DrawCircles(pen, points.get(), W, H, p, image.context());
        if (rc != RC_SUCCESS) return rc;
    }
    // Gives the layer the orientation the entry point gave the picture, so layer row y - rect.top
    // belongs to picture row y.
    PlatChangeOrientation(nullptr, layer.get(), PLAT_BITMAP_RECORD_SIZE, 1, 0);

    Block<uint8_t> imageRow, layerRow;
    if (!imageRow.Adopt(PlatRowAllocBuffer(image.context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (!layerRow.Adopt(PlatRowAllocBuffer(layer.access().context()), FX_HERE)) return RC_OUT_OF_MEMORY;
    const double x = p.mix / 100.0;
    for (int32_t y = rect.top; y < rect.bottom;) {
        if (int rc = PlatRowGet(image.context(), imageRow.get(), y, 0, 0); rc != RC_SUCCESS) return rc;
        if (int rc = PlatRowGet(layer.access().context(), layerRow.get(), y - rect.top, 0, 0); rc != RC_SUCCESS)
            return rc;
        if (image.bitsPerSample() == 16)
            MixRow(reinterpret_cast<uint16_t *>(imageRow.get()), layerRow.get(), rect.left, W, image.pixelStep(),
                   layer.access().pixelStep(), x);
        else
            MixRow(imageRow.get(), layerRow.get(), rect.left, W, image.pixelStep(), layer.access().pixelStep(), x);
        const int rc = PlatRowPut(image.context(), imageRow.get(), y, 0, 0);
        if (rc != RC_SUCCESS) return rc;
        // Only RC_SUCCESS gets here, and its value is the row step: the walk relies on it being 1.
        y += rc;
    }
    if ((p.flags & kShadowBits) != 0) {
        CallbackSuspension quiet;
        quiet.Suspend();
        // Flag 0x10 passes 0 and 0x20 passes 1; both bits together exceed kHighestFlags. A failure
        // here leaves the mixed rows in the picture.
        if (int rc = AddShadow(bitmap, p.shadowA, p.shadowB, (p.flags >> 4) - 1); rc != RC_SUCCESS) return rc;
    }
    return RC_SUCCESS;
}

bool ParamsValid(const MosaicTilesParams &p, const RECT &rect) {
    const int64_t W = rect.right - rect.left, H = rect.bottom - rect.top;
    // The 1 under the root keeps D at 1 or more even for an empty rectangle, which the caller
    // turns away after this check.
    const auto D = static_cast<int64_t>(std::sqrt(static_cast<double>(W * W + H * H + 1)));
    if (p.flags > kHighestFlags || p.mix > kMaxMix || p.penWidth < 1 || p.penWidth > kMaxPen) return false;
    if ((p.flags & 1) != 0) {
        if (p.centerX < 0 || p.centerX > W || p.centerY < 0 || p.centerY > H) return false;
        if (p.tileHeight < 1 || p.tileHeight > D || p.tileWidth < 1 || p.tileWidth > kMaxRayAngle) return false;
    } else if (p.tileWidth < 1 || p.tileHeight < 1) {
        return false;
    }
    if ((p.flags & kShadowBits) != 0 && (p.shadowA > kMaxShadowDirection || p.shadowB > kMaxShadowThreshold))
        return false;
    return true;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_MosaicTilesBitmap(BitmapRecord *bitmap, const MosaicTilesParams *params) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G); rc != RC_SUCCESS) return rc;
    if (int rc = CheckRecord(params, kParamsSize, RC_BAD_PARAMETER); rc != RC_SUCCESS) return rc;
    // The rectangle is measured as the effect will walk it.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    RECT rect;
    PlatGetProcessingRect(bitmap, nullptr, &rect);
    if (!ParamsValid(*params, rect)) return RC_BAD_PARAMETER;
    // An empty rectangle would make a layer of no pixels: nothing to mix.
    if (IsRectEmpty(rect)) return PlatSignalUnchanged();

    const int rc = MosaicTiles(bitmap, rect, *params);
    // MosaicTiles has returned, so its row accesses are closed before the picture is turned back.
    orientation.Restore();
    if (rc == RC_SUCCESS) PlatFinishBitmap(bitmap);
    return rc;
}
