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

// Where the pixels of output row y that move sample, in bitmap columns and
// row-table indices, added to the run; a run of kWarpRun pixels at a time
// (see warpframe.h), the one starting at column left, `count` pixels long.
// The other pixels keep their value.
void SwirlSources(const SwirlGeometry &g, int32_t y, int32_t left, int32_t count, SampleRun *run) {
    const double dy = y - g.cy, dy2 = dy * dy;
    const double a2 = double(g.hw) * g.hw, b2 = double(g.hh) * g.hh;
    int32_t xs[kWarpRun];
    double rs[kWarpRun], ts[kWarpRun], cs[kWarpRun], ss[kWarpRun], Rs[kWarpRun];
    int32_t n = 0;
    for (int32_t x = left; x < left + count; ++x) {
        if (ClearlyOutsideEllipse(x - g.cx, y - g.cy, g.hw, g.hh)) continue;
        const double dx = x - g.cx;
        if (dx == 0 && dy == 0) continue;
        xs[n] = x;
        rs[n] = dx * dx + dy2;
        ++n;
    }
    SqrtEach(rs, n);
    for (int32_t i = 0; i < n; ++i) {
        double theta = std::atan2(dy, double(xs[i] - g.cx));
        if (theta < 0) theta += kTwoPi;
        ts[i] = theta;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double theta = ts[i];
        cs[i] = std::cos(theta);
        ss[i] = std::sin(theta);
    }
    // The ellipse's radius in each pixel's direction, and its ratio to the
    // pixel's distance (the centre itself is not among the pixels).
    for (int32_t i = 0; i < n; ++i) {
        const double c = cs[i], s = ss[i];
        Rs[i] = a2 * c * c + b2 * s * s;
    }
    SqrtEach(Rs, n);
    DivideEach(cs, Rs, rs, n);
    // Outside the ellipse; this also covers R = 0, where the logarithm has no value.
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (Rs[i] < rs[i]) continue;
        xs[m] = xs[i];
        rs[m] = rs[i];
        ts[m] = ts[i];
        cs[m] = cs[i];
        ++m;
    }
    for (int32_t i = 0; i < m; ++i) cs[i] = std::log(cs[i]) * g.k;
    // The pixels that turn, with the cosine and sine of their new angle.
    int32_t k = 0;
    for (int32_t i = 0; i < m; ++i) {
        const double phi = cs[i];
        if (phi == 0) continue;
        xs[k] = xs[i];
        rs[k] = rs[i];
        ts[k] = ts[i] + phi;
        ++k;
    }
    for (int32_t i = 0; i < k; ++i) {
        const double turned = ts[i];
        cs[i] = std::cos(turned);
        ss[i] = std::sin(turned);
    }
    for (int32_t i = 0; i < k; ++i) {
        const double r = rs[i];
        double px = g.cx + r * cs[i];
        double py = g.cy + r * ss[i] - g.rect.top;
        if (px >= g.rect.right) px = g.rect.right - 1;
        else if (px < g.rect.left) px = g.rect.left;
        if (py >= g.count) py = g.count - 1;
        else if (py < 0) py = 0;
        run->Add(xs[i], px, py);
    }
}

template <class T>
void SwirlRow(T *out, int32_t y, const SwirlGeometry &g, const RowArray &rows, int32_t width, int32_t step) {
    SampleRun run;
    for (int32_t left = g.rect.left; left < g.rect.right; left += kWarpRun) {
        SwirlSources(g, y, left, g.rect.right - left > kWarpRun ? kWarpRun : g.rect.right - left, &run);
        SampleRunBilinear(rows.rows(), g.count, width, step, out, &run);
    }
}

int Swirl(BitmapRecord *bitmap, const SwirlGeometry &g) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    RowArray rows;
    // Rows longer than the bitmap's, as the warp frame's: the run sampler reads a
    // sample past the last pixel.
    if (int rc = rows.Allocate(access, g.rect, 4 * access.pixelStep()); rc != RC_SUCCESS) return rc;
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
