// Swirl: twists the picture around a centre point. Inside the ellipse
// inscribed in the processing rectangle every pixel takes its colour from
// the same circle around the centre, turned by an angle that grows
// logarithmically towards the centre and vanishes on the ellipse.
#include <cmath>

#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

struct SwirlGeometry {
    RECT rect;
    int32_t count;  // rows of the rectangle
    int32_t hw, hh; // semi-axes of the ellipse
    int32_t cx, cy;
    double k; // angle / 180
};

// Where output pixel (x, y) samples, in bitmap columns and row-table
// indices; false when the pixel keeps its value.
bool SwirlSource(const SwirlGeometry &g, int32_t x, int32_t y, double *sx, double *sy) {
    if (ClearlyOutsideEllipse(x - g.cx, y - g.cy, g.hw, g.hh)) return false;
    const double dx = x - g.cx, dy = y - g.cy;
    if (dx == 0 && dy == 0) return false;
    const double r = std::sqrt(dx * dx + dy * dy);
    double theta = std::atan2(dy, dx);
    if (theta < 0) theta += kTwoPi;
    const double c = std::cos(theta), s = std::sin(theta);
    const double R = std::sqrt(double(g.hw) * g.hw * c * c + double(g.hh) * g.hh * s * s);
    // Outside the ellipse; this also covers R = 0, where the logarithm has no value.
    if (R < r) return false;
    const double phi = std::log(R / r) * g.k;
    if (phi == 0) return false;
    const double turned = theta + phi;
    double px = g.cx + r * std::cos(turned);
    double py = g.cy + r * std::sin(turned) - g.rect.top;
    if (px >= g.rect.right) px = g.rect.right - 1;
    else if (px < g.rect.left) px = g.rect.left;
    if (py >= g.count) py = g.count - 1;
    else if (py < 0) py = 0;
    *sx = px;
    *sy = py;
    return true;
}

template <class T>
void SwirlRow(T *out, int32_t y, const SwirlGeometry &g, const RowArray &rows, int32_t width, int32_t step) {
    for (int32_t x = g.rect.left; x < g.rect.right; ++x) {
        double sx, sy;
        if (SwirlSource(g, x, y, &sx, &sy))
            SampleBilinear(rows.rows(), g.count, width, step, out + static_cast<ptrdiff_t>(x) * step, sx, sy);
    }
}

int Swirl(BitmapRecord *bitmap, const SwirlGeometry &g) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    RowArray rows;
    if (int rc = rows.Allocate(access, g.rect); rc != RC_SUCCESS) return rc;
    Block<uint8_t> out;
    if (!out.Allocate(static_cast<size_t>(access.byteCount()), FX_HERE)) return RC_OUT_OF_MEMORY;
    if (int rc = rows.Read(access); rc != RC_SUCCESS) return rc;
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    const int32_t width = bitmap->width, step = access.pixelStep();
    return DriveRowsOnWorkers(access, out.get(), static_cast<size_t>(access.byteCount()), g.rect,
                     [&](auto *row, int32_t y) { SwirlRow(row, y, g, rows, width, step); });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_SwirlBitmap(BitmapRecord *bitmap, int32_t angle, POINT centre) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (angle == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    SwirlGeometry g;
    g.rect = ProcessingRect(bitmap);
    if (!CentreAccepted(g.rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    // Nothing to twist; no row table of zero rows to allocate.
    if (IsRectEmpty(g.rect)) return RC_SUCCESS;
    g.count = g.rect.bottom - g.rect.top;
    g.hw = (g.rect.right - g.rect.left) / 2;
    g.hh = (g.rect.bottom - g.rect.top) / 2;
    g.cx = centre.x;
    g.cy = centre.y;
    g.k = angle / 180.0;
    return Swirl(bitmap, g);
}
