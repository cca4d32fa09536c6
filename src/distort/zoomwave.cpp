// Zoom wave: pushes every pixel towards or away from a centre by a sine of
// its direction, so that the picture looks zoomed in and out in alternating
// sectors around the centre. The push grows from a chosen share of the
// amplitude at the centre to the full amplitude at the farthest corner.
#include <cmath>

#include "distort/wavewindow.h"
#include "frame/frame.h"

namespace fx {
namespace {

using namespace wavewindow;

constexpr int32_t kMaxPhase = 36000;
constexpr uint32_t kMaxCentreAmount = 100;

struct ZoomWave {
    RECT rect;
    int32_t cx, cy;
    double waves, phaseRad;
    double e, scale, ratio;
    Outside outside;
};

template <class T>
void ZoomWaveRow(T *out, int32_t y, const Rows &rowsIn, const Frame &frame, const ZoomWave &zoom) {
    // Local copies: the stores to the row could otherwise alias every field.
    const Rows rows = rowsIn;
    const Frame f = frame;
    const ZoomWave z = zoom;
    const uint32_t divisor = Divisor<T>();
    const double dy = double(y) - z.cy;
    const double half = double(f.half);
    for (int32_t x = z.rect.left; x < z.rect.right; ++x) {
        const double dx = double(x) - z.cx;
        const double rho = std::sqrt(dx * dx + dy * dy);
        double theta = std::atan2(dy, dx);
        if (theta < 0) theta += kTwoPi;
        const double w = std::sin(z.waves * theta + z.phaseRad);
        const double d = (rho * z.ratio + z.e) * z.scale * w;
        const double sx = x + d * std::cos(theta);
        const double sy = half + d * std::sin(theta);
        const double xi = Trunc(sx), r = y - half + Trunc(sy);
        T *pixel = out + static_cast<ptrdiff_t>(x) * f.step;
        if (!(xi <= f.width && r >= 0 && xi >= 0 && r <= f.height)) {
            if (z.outside == Outside::Fill) {
                Fill(pixel, f);
                continue;
            }
            if (z.outside == Outside::Keep) continue; // pixel x of view row half is the output row's own
        }
        // A push a little beyond the amplitude (near the farthest corner of a
        // small rectangle) stays at the window's last rows.
        const int64_t yi = TruncHeld(sy, 0, f.n - 2);
        BlendAt(pixel, f, rows.At(yi), rows.At(yi + 1), sx, sy, divisor);
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ZoomWaveBitmap(BitmapRecord *bitmap, int32_t amplitude, int32_t waves, int32_t phase,
                                        uint32_t centreAmount, POINT centre, uint32_t fillColor, uint32_t edgeMode) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    // A negative amplitude would leave no row below the centre of the window.
    if (amplitude <= 0 || waves == 0 || phase < -kMaxPhase || phase > kMaxPhase || centreAmount > kMaxCentreAmount ||
        !EdgeModeValid(edgeMode))
        return RC_BAD_PARAMETER;

    // The rectangle is taken in the view the work uses.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    ZoomWave z;
    z.rect = ProcessingRect(bitmap);
    if (!CentreAccepted(z.rect, centre)) return RC_BAD_PARAMETER;
    if (amplitude == 1 && waves == 1) return PlatSignalUnchanged();
    // Nothing to push, and no window for no rows. A rectangle with a row and
    // a column has a corner at distance 1 or more: Dmax >= 1 below.
    if (IsRectEmpty(z.rect)) return RC_SUCCESS;
    z.cx = centre.x;
    z.cy = centre.y;
    const RECT &r = z.rect;
    const POINT corners[4] = {{r.right, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}};
    int64_t dmax = 0;
    for (const POINT &p : corners) {
        const double dx = double(p.x) - z.cx, dy = double(p.y) - z.cy;
        const auto d = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
        if (d > dmax) dmax = d;
    }
    const int64_t e = dmax * int64_t{centreAmount} / 100;
    z.e = double(e);
    z.scale = amplitude / double(dmax);
    z.ratio = double(dmax - e) / double(dmax);
    z.waves = waves;
    z.phaseRad = phase * kPi / 18000;
    z.outside = OutsideFor(edgeMode);
    return RunWaveWindow(bitmap, z.rect, 2 * int64_t{amplitude} + 3, fillColor,
                         [&](auto *row, int32_t y, const Rows &rows, const Frame &f) { ZoomWaveRow(row, y, rows, f, z); });
}
