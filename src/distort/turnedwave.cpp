// The turned rectangle and the wave tables.
#include "distort/turnedwave.h"

#include <cmath>

#include "frame/constants.h"

namespace fx::turnedwave {

TurnedRect Turn(int32_t width, int32_t height, int32_t rw, int32_t rh, double psi) {
    const double c = std::cos(psi), s = std::sin(psi);
    TurnedRect t;
    // Sums of at most two int32 magnitudes: well inside int64.
    t.wTurned = static_cast<int64_t>(std::fabs(width * c) + std::fabs(height * s)) + 1;
    t.hTurned = static_cast<int64_t>(std::fabs(width * s) + std::fabs(height * c)) + 1;
    t.s1 = std::fabs(rw * c) + std::fabs(rh * s);
    t.s2 = std::fabs(rw * s) + std::fabs(rh * c);
    t.wr = static_cast<int64_t>(t.s1) + 1;
    t.hr = static_cast<int64_t>(t.s2) + 1;
    return t;
}

double Periods(bool lengthIsCount, uint32_t wavelength, int64_t span) {
    if (lengthIsCount) return wavelength;
    const int64_t d = span - 1;
    // A span of one entry has no length to divide; the quotient it stands for.
    if (d <= 0) return 100.0 / wavelength;
    // Unsigned 64 bits: a span below 2^33 times any wavelength fits.
    return d / (static_cast<double>(static_cast<uint64_t>(d) * wavelength) / 100);
}

void FillWave(double *t, int64_t n, Shape shape, Axis axis, double amp, double periods, int64_t wr, KeyPoint *keys) {
    const bool along = axis == Axis::Along;
    const double sign = along ? amp : -amp;
    for (int64_t i = 0; i <= n; ++i) {
        switch (shape) {
        case Shape::Sine:
        case Shape::Triangle:
            t[i] = sign * std::sin(kTwoPi * i * periods / (wr - 1));
            break;
        case Shape::Cosine:
            t[i] = sign * std::cos(kTwoPi * i * periods / (wr - 1));
            break;
        case Shape::Square: {
            // Divided by the span itself, not one less.
            const bool upper = std::sin(kTwoPi * i * periods / wr) >= 0;
            t[i] = upper ? sign : -sign;
            break;
        }
        }
    }
    if (shape == Shape::Triangle) ReshapeTriangle(t, n, axis, amp, periods, wr, keys);
}

void ReshapeTriangle(double *t, int64_t n, Axis axis, double amp, double periods, int64_t wr, KeyPoint *keys) {
    const double a = n * periods / wr;
    const double quarter = n / (4 * a);
    bool rise = true, fall = true;
    bool up = axis == Axis::Across, down = axis == Axis::Along;
    int64_t count = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (t[i] < t[i + 1] && rise) {
            keys[count++] = {double(i), t[i]};
            rise = false;
            fall = true;
        }
        if (t[i + 1] < 0 && down) {
            keys[count++] = {double(i), t[i]};
            down = false;
            up = true;
        }
        if (t[i + 1] > 0 && up) {
            keys[count++] = {double(i), t[i]};
            up = false;
            down = true;
        }
        if (t[i] > t[i + 1] && fall) {
            keys[count++] = {double(i), t[i]};
            fall = false;
            rise = true;
        }
    }
    if (count > 0 && keys[count - 1].x == double(n - 1)) --count;
    // No turning point or crossing (or only one on the last entry): the sine stays.
    if (count == 0) return;
    const KeyPoint last = keys[count - 1];
    KeyPoint end;
    end.x = std::fmax(last.x + quarter, double(n - 1));
    if (last.y > amp / 2 || last.y < -amp / 2) end.y = 0;
    else if (count >= 2 && keys[count - 2].y > amp / 2) end.y = -amp;
    else end.y = amp;
    keys[count++] = end;
    for (int64_t p = 0; p + 1 < count; ++p) {
        const KeyPoint k0 = keys[p], k1 = keys[p + 1];
        // Key points lie at 0 .. n - 1 and the end point is finite; the
        // polyline stops at the table's end.
        const double stop = std::fmin(std::trunc(k1.x), double(n));
        for (int64_t i = static_cast<int64_t>(k0.x); i < stop; ++i)
            t[i] = k0.y + (k1.y - k0.y) * (i - k0.x) / (k1.x - k0.x);
    }
}

double CurveAt(const int32_t *curve, int64_t length, double phase) {
    const int64_t m = length - 1;
    double pos = phase * m;
    if (!(pos >= 0)) pos = 0;
    int64_t k = static_cast<int64_t>(pos);
    const double f = pos - k;
    if (k > m) k = m;
    if (k < 0) k = 0;
    const int64_t k1 = k + 1 > m ? m : k + 1;
    return curve[k] * (1 - f) + curve[k1] * f;
}

} // namespace fx::turnedwave
