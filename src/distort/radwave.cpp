// Radial wave: turns every pixel about a centre by an angle that swings as a
// sine of its distance from the centre, so that concentric rings are
// twisted back and forth like waves spreading from a point.
#include <cmath>

#include "distort/turnedwave.h"
#include "distort/wavewindow.h"
#include "frame/frame.h"

namespace fx {
namespace {

using namespace wavewindow;

constexpr uint32_t kMaxAmplitude = 100;
constexpr int32_t kMaxPhase = 36000;
constexpr uint32_t kTypeBits = 0xF0;

struct RadWave {
    RECT rect;
    int32_t cx, cy;
    double k, phaseRad, ampRad;
    Outside outside;
};

// The largest of the truncated distances from (cx, cy) to four corners,
// from squares in double.
int64_t Reach(int32_t cx, int32_t cy, const POINT (&corners)[4]) {
    int64_t most = 0;
    for (const POINT &p : corners) {
        const double dx = double(p.x) - cx, dy = double(p.y) - cy;
        const auto d = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
        if (d > most) most = d;
    }
    return most;
}

template <class T>
void RadWaveRow(T *out, int32_t y, const Rows &rowsIn, const Frame &frame, const RadWave &wave) {
    // Local copies: the stores to the row could otherwise alias every field.
    const Rows rows = rowsIn;
    const Frame f = frame;
    const RadWave w = wave;
    const uint32_t divisor = Divisor<T>();
    const double dy = double(y) - w.cy;
    const int64_t lastPair = (rows.whole ? f.height : f.n) - 2;
    for (int32_t x = w.rect.left; x < w.rect.right; ++x) {
        const double dx = double(x) - w.cx;
        const double rho = std::sqrt(dx * dx + dy * dy);
        double a = std::sin(rho * w.k + w.phaseRad) * w.ampRad;
        if (a < 0) a = a + kTwoPi;
        const double ca = std::cos(a), sa = std::sin(a);
        const double sx = w.cx + dx * ca - dy * sa;
        double sy = w.cy + dx * sa + dy * ca;
        T *pixel = out + static_cast<ptrdiff_t>(x) * f.step;
        const double xi = Trunc(sx), yi = Trunc(sy);
        if (!(xi <= f.width && yi >= 0 && yi <= f.height && xi >= 0)) {
            if (w.outside == Outside::Fill) {
                Fill(pixel, f);
                continue;
            }
            if (w.outside == Outside::Keep) continue; // its own source value is the output row's
        }
        if (!rows.whole) sy = sy - y + double(f.half);
        const int64_t yc = TruncHeld(sy, 0, lastPair);
        const uint8_t *a0 = rows.whole ? rows.Absolute(yc) : rows.At(yc);
        const uint8_t *b0 = rows.whole ? rows.Absolute(yc + 1) : rows.At(yc + 1);
        BlendAt(pixel, f, a0, b0, sx, sy, divisor);
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_RadWaveBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t wavelength, int32_t phase,
                                       POINT centre, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    if (amplitude > kMaxAmplitude || wavelength == 0) return RC_BAD_PARAMETER;
    if (amplitude <= 1) return PlatSignalUnchanged();
    if (phase < -kMaxPhase || phase > kMaxPhase) return RC_BAD_PARAMETER;

    // The rectangle and the bitmap's size are taken in the view the work uses.
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    RadWave w;
    w.rect = ProcessingRect(bitmap);
    RECT grown = w.rect;
    InflateRect(&grown, 1, 1);
    if (!PtInRect(&grown, centre)) return RC_BAD_PARAMETER;
    if (!EdgeModeValid(flags & kEdgeModeMask) || (flags & kTypeBits & ~WAVE_LENGTH_IS_COUNT) != 0)
        return RC_BAD_PARAMETER;
    const int32_t width = bitmap->width, height = bitmap->height;
    const int64_t reachB = Reach(centre.x, centre.y, {{0, 0}, {width, 0}, {0, height}, {width, height}});
    const auto v = static_cast<int64_t>(std::sin(amplitude * 90 * kPi / 18000) * reachB);
    int64_t n = 2 * v + 9;
    if (n > height) n = height;
    if (n <= 1) return PlatSignalUnchanged();
    // Nothing to turn, and no window for no rows.
    if (IsRectEmpty(w.rect)) return RC_SUCCESS;

    const int64_t reachR = Reach(centre.x, centre.y,
                                 {{grown.right, grown.bottom}, {grown.left, grown.top}, {grown.right, grown.top},
                                  {grown.left, grown.bottom}});
    // The grown rectangle is at least three pixels each way: reachR >= 2.
    const double periods = turnedwave::Periods((flags & WAVE_LENGTH_IS_COUNT) != 0, wavelength, reachR);
    w.k = kTwoPi * periods / double(reachR - 1);
    w.phaseRad = phase * kPi / 18000;
    const int32_t maxDeg = static_cast<int32_t>(amplitude * 90 / 100);
    w.ampRad = maxDeg * kPi / 180;
    w.cx = centre.x;
    w.cy = centre.y;
    w.outside = OutsideFor(flags & kEdgeModeMask);
    return RunWaveWindow(bitmap, w.rect, n, fillColor, [&](auto *row, int32_t y, const Rows &rows, const Frame &f) {
        RadWaveRow(row, y, rows, f, w);
    });
}
