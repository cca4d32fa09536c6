// Ripple: throws concentric ripples around a centre like a stone dropped
// into water. Every pixel of the processing rectangle is shifted along the
// line through the centre by a damped sine of its distance.
#include <algorithm>
#include <cmath>

#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr int32_t kMaxPhase = 36000;
constexpr uint32_t kMaxDamping = 1000;

struct Ripple {
    RECT rect;
    int32_t cx, cy;
    double amplitude;
    double kappa, delta, phi0; // wave number, damping per pixel, phase
    uint32_t edge;
    ConvertedColor fill;
};

// The shift along the line through the centre at distance r.
double Displacement(const Ripple &p, double r) {
    return p.amplitude * std::sin(r * p.kappa + p.phi0) / (r * p.delta + 1.0);
}

// A run of distances from the centre's column at a time, one stage over
// the run after the other (see warpframe.h); the shift, which depends on
// the distance alone, is worked out once for the two pixels mirrored about
// that column.
template <class T>
void RippleRow(T *out, int32_t y, const SourceRows &src, const Ripple &p) {
    const double dy = y - p.cy, dy2 = dy * dy;
    const MirroredColumns columns(p.rect, p.cx);
    double rs[kWarpRun];
    int32_t xs[2 * kWarpRun];
    double ds[2 * kWarpRun], cs[2 * kWarpRun], ss[2 * kWarpRun];
    SampleRun run;
    for (int64_t k0 = columns.first; k0 <= columns.last; k0 += kWarpRun) {
        const int32_t n = static_cast<int32_t>(columns.last - k0 >= kWarpRun ? kWarpRun : columns.last + 1 - k0);
        for (int32_t i = 0; i < n; ++i) {
            const double dx = double(k0 + i);
            rs[i] = std::sqrt(dx * dx + dy2);
        }
        for (int32_t i = 0; i < n; ++i) rs[i] = Displacement(p, rs[i]);
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t added = MirroredColumns::Columns(p.rect, p.cx, k0 + i, xs + m);
            for (int32_t j = 0; j < added; ++j) ds[m + j] = rs[i];
            m += added;
        }
        for (int32_t i = 0; i < m; ++i) cs[i] = std::atan2(dy, double(xs[i] - p.cx));
        for (int32_t i = 0; i < m; ++i) {
            const double theta = cs[i];
            cs[i] = std::cos(theta);
            ss[i] = std::sin(theta);
        }
        for (int32_t i = 0; i < m; ++i) {
            const int32_t x = xs[i];
            const double d = ds[i];
            double sx = x + d * cs[i];
            double e = d * ss[i];
            if (sx >= p.rect.right || sx < p.rect.left || y + e >= p.rect.bottom || y + e < p.rect.top) {
                if (p.edge == EDGE_FILL_COLOR) {
                    FillPixel(out + static_cast<ptrdiff_t>(x) * src.step, src.step, p.fill);
                    continue;
                }
                if (p.edge == EDGE_NO_CHANGE) continue;
                if (sx >= p.rect.right) sx = p.rect.right - 1;
                else if (sx < p.rect.left) sx = p.rect.left;
                if (y + e >= p.rect.bottom) e = p.rect.bottom - 1 - y;
                else if (y + e < p.rect.top) e = p.rect.top - y;
            }
            run.Add(x, sx, src.current + e);
        }
        SampleRunBilinear(src.rows, src.count, src.width, src.step, out, &run);
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_RippleBitmap(BitmapRecord *bitmap, int32_t amplitude, int32_t period, int32_t phase,
                                      uint32_t damping, POINT centre, uint32_t fillColor, uint32_t edgeMode) {
    if (int rc = CheckBitmap(bitmap, checks::kUnallocatedSizeGreyStorage); rc != RC_SUCCESS) return rc;
    if (!EdgeModeValid(edgeMode)) return RC_BAD_PARAMETER;
    if (amplitude == 0) return PlatSignalUnchanged();
    if (amplitude < 0 || period <= 0 || phase < -kMaxPhase || phase > kMaxPhase || damping > kMaxDamping)
        return RC_VALUE_OUT_OF_RANGE;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    Ripple p;
    p.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(p.rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(p.rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    p.fill = ConvertColor(bitmap, fillColor);
    p.edge = edgeMode;
    p.cx = centre.x;
    p.cy = centre.y;
    p.amplitude = amplitude;
    // The rectangle's sides are at least one pixel apart, so maxR >= 1.
    const int64_t dxMax = std::max<int64_t>(p.cx - p.rect.left, p.rect.right - p.cx);
    const int64_t dyMax = std::max<int64_t>(p.cy - p.rect.top, p.rect.bottom - p.cy);
    const double maxR = std::sqrt(static_cast<double>(dxMax * dxMax + dyMax * dyMax));
    p.kappa = kTwoPi * static_cast<uint32_t>(period) / maxR;
    p.delta = damping / maxR / 10.0;
    p.phi0 = phase * kPi / 18000;
    // Every vertical shift stays within the amplitude; counted in 64 bits
    // so that a huge amplitude cannot wrap.
    const int64_t rh = p.rect.bottom - p.rect.top;
    const int64_t n = std::min<int64_t>(2 * int64_t{amplitude} + 1, rh);
    return RunWarpRows(bitmap, p.rect, static_cast<int32_t>(n),
                       [&](auto *row, int32_t y, const SourceRows &src) { RippleRow(row, y, src, p); });
}
