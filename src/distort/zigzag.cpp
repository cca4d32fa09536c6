// Zig-zag: concentric zig-zag ripples around a centre, like a stone dropped
// into a pond. ZIGZAG_ROTATE turns every pixel about the centre by a sine of
// its distance, fading inside the ellipse of the processing rectangle;
// ZIGZAG_SHIFT moves every pixel inside that ellipse diagonally by a sine of
// its elliptical distance.
#include <cmath>

#include "distort/wavewindow.h"
#include "frame/frame.h"

namespace fx {
namespace {

using namespace wavewindow;

constexpr uint32_t kMaxDamping = 1000;
constexpr int32_t kMaxPhase = 36000;
constexpr uint32_t kMaxRotateAmplitude = 100;
constexpr uint32_t kTypeMask = 0xF0;
// Both sample widths divide the blend by 9990.
constexpr uint32_t kDivisor = kDivisor8;

struct ZigZag {
    RECT rect;
    int32_t cx, cy;
    double halfW, halfH, phaseRad;
    uint32_t damping;
    double ampRad, k; // rotate
    double kk;        // shift
    Outside outside;
};

// True when the pixel is done (filled or kept) because its source is outside.
template <class T>
bool SettledOutside(T *pixel, const Frame &f, const ZigZag &z, bool outside) {
    if (!outside || z.outside == Outside::Sample) return false;
    if (z.outside == Outside::Fill) Fill(pixel, f);
    return true; // Keep: pixel x of view row half is the output row's own
}

template <class T>
void RotateRow(T *out, int32_t y, const Rows &rowsIn, const Frame &frame, const ZigZag &zig) {
    // Local copies: the stores to the row could otherwise alias every field.
    const Rows rows = rowsIn;
    const Frame f = frame;
    const ZigZag z = zig;
    const double dy = double(y) - z.cy;
    const double half = double(f.half);
    for (int32_t x = z.rect.left; x < z.rect.right; ++x) {
        const double dx = double(x) - z.cx;
        const double ex = dx / z.halfW, ey = dy / z.halfH;
        const double e = std::sqrt(ex * ex + ey * ey);
        const double rho = std::sqrt(dx * dx + dy * dy);
        double fade = 1 - e * z.damping / 1000;
        fade = fade < 0 ? 0 : (fade > 1 ? 1 : fade);
        double a = std::sin(rho * z.k + z.phaseRad) * fade * z.ampRad;
        if (a < 0) a = a + kTwoPi;
        const double ca = std::cos(a), sa = std::sin(a);
        const double sx = z.cx + dx * ca - dy * sa;
        double sy = z.cy + dx * sa + dy * ca;
        const double xi = Trunc(sx), yi = Trunc(sy);
        T *pixel = out + static_cast<ptrdiff_t>(x) * f.step;
        if (SettledOutside(pixel, f, z, !(xi <= f.width && yi >= 0 && yi <= f.height && xi >= 0))) continue;
        sy = sy - y + half;
        const int64_t yc = TruncHeld(sy, 0, f.n - 2);
        const uint8_t *a0 = rows.At(yc), *b0 = rows.At(yc + 1);
        if (f.step != 1) {
            BlendAt(pixel, f, a0, b0, sx, sy, kDivisor);
            continue;
        }
        // Grey pixels blend the two rows only, at the left column.
        const int32_t *w = f.weights[Hundredths(sx)][Hundredths(sy)];
        const ptrdiff_t c0 = ColumnsAt(sx, f.width, 1).c0;
        const uint32_t sum = uint32_t(w[0] + w[1]) * reinterpret_cast<const T *>(a0)[c0] +
                             uint32_t(w[2] + w[3]) * reinterpret_cast<const T *>(b0)[c0];
        const uint32_t v = sum / kDivisor;
        pixel[0] = static_cast<T>(v > uint32_t(SampleTraits<T>::kMax) ? SampleTraits<T>::kMax : v);
    }
}

template <class T>
void ShiftRow(T *out, int32_t y, const Rows &rowsIn, const Frame &frame, const ZigZag &zig) {
    // Local copies: the stores to the row could otherwise alias every field.
    const Rows rows = rowsIn;
    const Frame f = frame;
    const ZigZag z = zig;
    const double ey = (double(y) - z.cy) / z.halfH;
    const double half = double(f.half);
    for (int32_t x = z.rect.left; x < z.rect.right; ++x) {
        const double ex = (double(x) - z.cx) / z.halfW;
        // The elliptical distance in per mille; beyond 1000 the pixel keeps its value.
        const int64_t v = TruncHeld(1000 * std::sqrt(ex * ex + ey * ey), 0, 1001);
        if (v > 1000) continue;
        const double s = std::sin(v * z.kk + z.phaseRad);
        const int64_t kept = 1000 - v * z.damping / 1000;
        const double d = s * (half * 0.5) * double(kept) / 1000;
        const double sx = x + d, sy = half + d;
        const double xi = Trunc(sx), r = y - half + Trunc(sy);
        T *pixel = out + static_cast<ptrdiff_t>(x) * f.step;
        if (SettledOutside(pixel, f, z, !(xi <= f.width && r >= 0 && xi >= 0 && r <= f.height))) continue;
        const int64_t yi = TruncHeld(sy, 0, f.n - 2);
        BlendAt(pixel, f, rows.At(yi), rows.At(yi + 1), sx, sy, kDivisor);
    }
}

// The smallest or largest of the truncated distances from the centre to
// the rectangle's four corners, from squares in double.
int64_t CornerDistance(const RECT &r, int32_t cx, int32_t cy, bool largest) {
    const POINT corners[4] = {{r.right, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}};
    int64_t best = -1;
    for (const POINT &p : corners) {
        const double dx = double(p.x) - cx, dy = double(p.y) - cy;
        const auto d = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
        if (best < 0 || (largest ? d > best : d < best)) best = d;
    }
    return best;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_ZigZagBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t damping, uint32_t wavelength,
                                      int32_t phase, POINT centre, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (wavelength == 0) return RC_BAD_PARAMETER;
    if (amplitude == 0) return PlatSignalUnchanged();
    if (damping > kMaxDamping || phase < -kMaxPhase || phase > kMaxPhase) return RC_BAD_PARAMETER;

    // The rectangle and the bitmap's size are taken in the view the work uses.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    ZigZag z;
    z.rect = ProcessingRect(bitmap);
    if (!CentreAccepted(z.rect, centre)) return RC_BAD_PARAMETER;
    const uint32_t type = flags & kTypeMask;
    const bool rotate = type == ZIGZAG_ROTATE;
    if (!EdgeModeValid(flags & kEdgeModeMask) || (type != ZIGZAG_ROTATE && type != ZIGZAG_SHIFT) ||
        (rotate && amplitude > kMaxRotateAmplitude))
        return RC_BAD_PARAMETER;
    z.cx = centre.x;
    z.cy = centre.y;
    int64_t n;
    if (rotate) {
        const RECT whole{0, 0, bitmap->width, bitmap->height};
        const int64_t reachB = CornerDistance(whole, z.cx, z.cy, true);
        n = 2 * static_cast<int64_t>(std::sin(amplitude * 90 * kPi / 18000) * double(reachB)) + 9;
        if (n > bitmap->height) n = bitmap->height;
        if (n <= 1) return PlatSignalUnchanged();
        const int64_t nearR = CornerDistance(z.rect, z.cx, z.cy, false);
        // A corner at distance 1 makes the ripples infinitely dense.
        if (nearR == 1) return RC_BAD_PARAMETER;
        z.k = kTwoPi * wavelength / double(nearR - 1);
        const int32_t maxDeg = static_cast<int32_t>(amplitude * 90 / 100);
        z.ampRad = maxDeg * kPi / 180;
    } else {
        const auto reach = static_cast<int64_t>(amplitude * kRootHalf707);
        if (reach == 0) return PlatSignalUnchanged();
        n = 2 * reach + 1;
    }
    // Nothing to ripple, and no window for no rows.
    if (IsRectEmpty(z.rect)) return RC_SUCCESS;
    z.halfW = (z.rect.right - z.rect.left) * 0.5;
    z.halfH = (z.rect.bottom - z.rect.top) * 0.5;
    z.phaseRad = phase * kPi / 18000;
    z.damping = damping;
    z.kk = std::sqrt(z.halfW * z.halfW + z.halfH * z.halfH) * (wavelength / 100000.0) * kHalfPi;
    z.outside = OutsideFor(flags & kEdgeModeMask);
    return RunWaveWindow(bitmap, z.rect, n, fillColor, [&](auto *row, int32_t y, const Rows &rows, const Frame &f) {
        if (rotate) RotateRow(row, y, rows, f, z);
        else ShiftRow(row, y, rows, f, z);
    });
}
