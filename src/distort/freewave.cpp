// Free-hand wave: ripples the picture with one periodic wave whose shape the
// caller draws. A curve describes one period; the wave repeats along a
// chosen direction and shifts each pixel across it by the wave's value at
// its position along it.
#include <cmath>

#include "distort/turnedwave.h"
#include "distort/wavewindow.h"
#include "frame/frame.h"

namespace fx {
namespace {

using namespace wavewindow;

constexpr int32_t kMaxAngle = 36000;
constexpr uint32_t kTypeBits = 0xF0;
// Both sample widths divide the blend by 10000.
constexpr uint32_t kDivisor = kDivisor16;

struct FreeWave {
    RECT rect;
    int32_t rw, rh;
    double c, s, s1;
    const double *fine;
    int64_t fineCount;
    const double *uc; // u cos psi of every column of the rectangle
    Outside outside;
};

template <class T>
void FreeWaveRow(T *out, int32_t y, const Rows &rowsIn, const Frame &frame, const FreeWave &wave) {
    // Local copies: the stores to the row could otherwise alias every field.
    const Rows rows = rowsIn;
    const Frame f = frame;
    const FreeWave w = wave;
    const double v = (y - w.rect.top) - w.rh * 0.5;
    const double vs = v * w.s;
    const double half = double(f.half);
    for (int32_t x = w.rect.left; x < w.rect.right; ++x) {
        const double X = w.uc[x - w.rect.left] - vs + w.s1 / 2;
        const double d = w.fine[TruncHeld(10 * X, 0, w.fineCount - 1)];
        const double sx = x + d * w.s;
        const double sy = d * w.c + half;
        const double xi = Trunc(sx), row = y + Trunc(sy) - half;
        T *pixel = out + static_cast<ptrdiff_t>(x) * f.step;
        if (!(xi <= f.width && xi >= 0 && row >= 0 && row <= f.height)) {
            if (w.outside == Outside::Fill) {
                Fill(pixel, f);
                continue;
            }
            if (w.outside == Outside::Keep) continue; // pixel x of view row half is the output row's own
        }
        const int64_t r = TruncHeld(sy, 0, f.n - 2);
        BlendAt(pixel, f, rows.At(r), rows.At(r + 1), sx, sy, kDivisor);
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FreeHandWaveBitmap(BitmapRecord *bitmap, const int32_t *curve, uint32_t curveLength,
                                            uint32_t amplitude, uint32_t wavelength, int32_t angle, uint32_t fillColor,
                                            uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    if (curveLength < 2 || wavelength == 0 || curve == nullptr || angle < -kMaxAngle || angle > kMaxAngle ||
        amplitude == 0 || !EdgeModeValid(flags & kEdgeModeMask) || (flags & kTypeBits & ~WAVE_LENGTH_IS_COUNT) != 0)
        return RC_BAD_PARAMETER;
    // The largest shift in hundredths of a pixel times 1000, over every
    // curve value: the last one is interpolated toward within the period.
    double peak = 0;
    for (uint32_t i = 0; i < curveLength; ++i) {
        const double p = std::fabs(double(curve[i])) * amplitude;
        if (p > peak) peak = p;
    }
    if (!(peak > 0)) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    FreeWave w;
    w.rect = ProcessingRect(bitmap);
    // Nothing to ripple, and no table of zero rows.
    if (IsRectEmpty(w.rect)) return RC_SUCCESS;
    w.rw = w.rect.right - w.rect.left;
    w.rh = w.rect.bottom - w.rect.top;
    // The caller's direction turned by -90 degrees.
    const double psi = (angle - 9000 + 36000) * kPi / 18000;
    w.c = std::cos(psi);
    w.s = std::sin(psi);
    const turnedwave::TurnedRect t = turnedwave::Turn(bitmap->width, bitmap->height, w.rw, w.rh, psi);
    w.s1 = t.s1;
    // PlatExpandTable10 counts its entries in 32 bits.
    if (t.wTurned > INT32_MAX / 10) return RC_OUT_OF_MEMORY;
    const double periods = turnedwave::Periods((flags & WAVE_LENGTH_IS_COUNT) != 0, wavelength, t.wTurned);
    Block<double> wave, fine, columns;
    if (!wave.Allocate(static_cast<size_t>(t.wTurned) + 1, FX_HERE) ||
        !fine.Allocate(static_cast<size_t>(10 * t.wTurned), FX_HERE) ||
        !columns.Allocate(static_cast<size_t>(w.rw), FX_HERE))
        return RC_OUT_OF_MEMORY;
    for (int32_t i = 0; i < w.rw; ++i) columns[static_cast<size_t>(i)] = (i - w.rw * 0.5) * w.c;
    w.uc = columns.get();
    const double scale = amplitude / 100.0;
    for (int64_t i = 0; i <= t.wTurned; ++i) {
        const double c = std::fabs(i * periods / double(t.wr - 1));
        const double phase = c - std::trunc(c);
        wave[static_cast<size_t>(i)] = turnedwave::CurveAt(curve, curveLength, phase) * scale / 1000;
    }
    const int64_t n = 5 + 2 * static_cast<int64_t>(peak / 100000);
    w.fineCount = 10 * t.wTurned;
    const auto window = static_cast<int32_t>(n < INT32_MAX ? n : INT32_MAX); // it does not change the table
    PlatExpandTable10(fine.get(), wave.get(), static_cast<int32_t>(w.fineCount), window);
    w.fine = fine.get();
    w.outside = OutsideFor(flags & kEdgeModeMask);
    return RunWaveWindow(bitmap, w.rect, n, fillColor,
                         [&](auto *row, int32_t y, const Rows &rows, const Frame &f) { FreeWaveRow(row, y, rows, f, w); });
}
