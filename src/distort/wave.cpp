// Wave: ripples the picture with two periodic waves laid along a chosen
// direction. One wave runs along the direction and shifts pixels across it,
// the other runs across it and shifts pixels along it; each is a sine, a
// cosine, a square or a triangle wave.
#include <cmath>

#include "distort/turnedwave.h"
#include "distort/wavewindow.h"
#include "frame/frame.h"

namespace fx {
namespace {

using namespace wavewindow;
using turnedwave::Axis;
using turnedwave::Shape;

constexpr int32_t kMaxAngle = 18000;
constexpr uint32_t kMaxPercent = 100;
constexpr uint32_t kMaxLengthPercent = 100;
constexpr uint32_t kShapeMask = 0xF00;
constexpr uint32_t kTypeBits = 0xF0;

struct Wave {
    RECT rect;
    int32_t rw, rh;
    double c, s; // cos and sin of the direction
    double s1, s2;
    int64_t fineX, fineY; // entries of the fine tables
    const double *dx, *dy; // the fine tables
    const double *uc, *us; // u cos psi and u sin psi of every column of the rectangle
    Outside outside;
};

template <class T>
void WaveRow(T *out, int32_t y, const Rows &rowsIn, const Frame &frame, const Wave &wave) {
    // Local copies: the stores to the row could otherwise alias every field.
    const Rows rows = rowsIn;
    const Frame f = frame;
    const Wave w = wave;
    const uint32_t divisor = Divisor<T>();
    const double v = (y - w.rect.top) - w.rh * 0.5;
    const double vs = v * w.s, vc = v * w.c;
    const double half = double(f.half);
    for (int32_t x = w.rect.left; x < w.rect.right; ++x) {
        const double X = w.uc[x - w.rect.left] - vs + w.s1 / 2;
        const double Y = w.us[x - w.rect.left] + vc + w.s2 / 2;
        const double dX = w.dx[TruncHeld(10 * X, 0, w.fineX - 1)];
        const double dY = w.dy[TruncHeld(10 * Y, 0, w.fineY - 1)];
        const double sx = x + dX * w.s + dY * w.c;
        const double sy = dX * w.c - dY * w.s + half;
        T *pixel = out + static_cast<ptrdiff_t>(x) * f.step;
        const double xi = Trunc(sx), row = y + Trunc(sy) - half;
        if (!(xi <= f.width && xi >= 0 && row >= 0 && row <= f.height)) {
            if (w.outside == Outside::Fill) {
                Fill(pixel, f);
                continue;
            }
            if (w.outside == Outside::Keep) continue; // pixel x of view row half is the output row's own
        }
        const int64_t r = TruncHeld(sy, 0, f.n - 2);
        BlendAt(pixel, f, rows.At(r), rows.At(r + 1), sx, sy, divisor);
    }
}

// Both wave tables at whole pixels, then at tenths.
int WaveTables(Wave *w, Block<double> *fineX, Block<double> *fineY, const turnedwave::TurnedRect &t, Shape shape,
               double ampX, double ampY, double periods, int64_t n) {
    // PlatExpandTable10 counts its entries in 32 bits.
    if (t.wTurned > INT32_MAX / 10 || t.hTurned > INT32_MAX / 10) return RC_OUT_OF_MEMORY;
    Block<double> waveX, waveY;
    Block<turnedwave::KeyPoint> keys;
    const int64_t most = t.wTurned > t.hTurned ? t.wTurned : t.hTurned;
    if (!waveX.Allocate(static_cast<size_t>(t.wTurned) + 1, FX_HERE) ||
        !waveY.Allocate(static_cast<size_t>(t.hTurned) + 1, FX_HERE) ||
        !fineX->Allocate(static_cast<size_t>(10 * t.wTurned), FX_HERE) ||
        !fineY->Allocate(static_cast<size_t>(10 * t.hTurned), FX_HERE))
        return RC_OUT_OF_MEMORY;
    if (shape == Shape::Triangle && !keys.Allocate(static_cast<size_t>(turnedwave::KeyPointCapacity(most)), FX_HERE))
        return RC_OUT_OF_MEMORY;
    turnedwave::FillWave(waveX.get(), t.wTurned, shape, Axis::Along, ampX, periods, t.wr, keys.get());
    turnedwave::FillWave(waveY.get(), t.hTurned, shape, Axis::Across, ampY, periods, t.hr, keys.get());
    w->fineX = 10 * t.wTurned;
    w->fineY = 10 * t.hTurned;
    const auto window = static_cast<int32_t>(n < INT32_MAX ? n : INT32_MAX); // it does not change the tables
    PlatExpandTable10(fineX->get(), waveX.get(), static_cast<int32_t>(w->fineX), window);
    PlatExpandTable10(fineY->get(), waveY.get(), static_cast<int32_t>(w->fineY), window);
    w->dx = fineX->get();
    w->dy = fineY->get();
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_WaveBitmap(BitmapRecord *bitmap, uint32_t amplitude, uint32_t wavelength, int32_t angle,
                                    uint32_t yPercent, uint32_t xPercent, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_S_G_T); rc != RC_SUCCESS) return rc;
    const int64_t k = static_cast<int64_t>(amplitude * kRootHalf707);
    if (k == 0 || wavelength == 0) return PlatSignalUnchanged();
    const bool isCount = (flags & WAVE_LENGTH_IS_COUNT) != 0;
    if (yPercent > kMaxPercent || xPercent > kMaxPercent || angle < -kMaxAngle || angle > kMaxAngle ||
        (flags & kShapeMask) > WAVE_TRIANGLE || !EdgeModeValid(flags & kEdgeModeMask) ||
        (flags & kTypeBits & ~WAVE_LENGTH_IS_COUNT) != 0 || (!isCount && wavelength > kMaxLengthPercent))
        return RC_BAD_PARAMETER;
    if (angle < 0) angle += kMaxAngle;

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    Wave w;
    w.rect = ProcessingRect(bitmap);
    // Nothing to ripple, and no table of zero rows.
    if (IsRectEmpty(w.rect)) return RC_SUCCESS;
    w.rw = w.rect.right - w.rect.left;
    w.rh = w.rect.bottom - w.rect.top;
    const double psi = angle * kPi / 18000;
    w.c = std::cos(psi);
    w.s = std::sin(psi);
    const turnedwave::TurnedRect t = turnedwave::Turn(bitmap->width, bitmap->height, w.rw, w.rh, psi);
    w.s1 = t.s1;
    w.s2 = t.s2;
    w.outside = OutsideFor(flags & kEdgeModeMask);
    const int64_t n = 2 * k + 1; // the window: every shift stays within base * sqrt(2) < k rows
    const double base = k * kRootHalf707;
    const double periods = turnedwave::Periods(isCount, wavelength, t.wTurned);
    const auto shape = static_cast<Shape>((flags & kShapeMask) >> 8);
    Block<double> fineX, fineY, columns;
    if (!columns.Allocate(2 * static_cast<size_t>(w.rw), FX_HERE)) return RC_OUT_OF_MEMORY;
    for (int32_t i = 0; i < w.rw; ++i) {
        const double u = i - w.rw * 0.5;
        columns[static_cast<size_t>(i)] = u * w.c;
        columns[static_cast<size_t>(w.rw + i)] = u * w.s;
    }
    w.uc = columns.get();
    w.us = columns.get() + w.rw;
    if (int rc = WaveTables(&w, &fineX, &fineY, t, shape, base * xPercent / 100, base * yPercent / 100, periods, n);
        rc != RC_SUCCESS)
        return rc;
    return wavewindow::RunWaveWindow(bitmap, w.rect, n, fillColor,
                                     [&](auto *row, int32_t y, const Rows &rows, const Frame &f) {
                                         WaveRow(row, y, rows, f, w);
                                     });
}
