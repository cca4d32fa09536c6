// The turned rectangle of the directional waves (wave, free-hand wave):
// the bitmap and the processing rectangle turned by the wave's direction,
// the number of periods across them, and the wave tables at whole pixels
// with the triangle reshaping. Pure functions over plain numbers.
#pragma once

#include <cstdint>

namespace fx::turnedwave {

struct TurnedRect {
    int64_t wTurned = 0, hTurned = 0; // W', H': the turned bitmap's box, the wave tables' lengths
    double s1 = 0, s2 = 0;            // the turned rectangle's box (not truncated)
    int64_t wr = 0, hr = 0;           // trunc(S1) + 1, trunc(S2) + 1
};

// The bitmap (width x height) and the rectangle (rw x rh) turned by psi
// radians.
TurnedRect Turn(int32_t width, int32_t height, int32_t rw, int32_t rh, double psi);

// Periods across a span of `span` table entries: the wavelength itself when
// it counts waves, else (span - 1) / ((span - 1) * wavelength / 100) with
// the product in 64 bits (about 100 / wavelength).
double Periods(bool lengthIsCount, uint32_t wavelength, int64_t span);

enum class Shape : uint8_t { Sine, Cosine, Square, Triangle };

// Which of the two waves a table holds: along the direction (waveX,
// positive) or across it (waveY, negated, its triangle scan starting on the
// other crossing).
enum class Axis : uint8_t { Along, Across };

// One reshaping key point of the triangle wave.
struct KeyPoint {
    double x, y;
};

// Room the triangle reshaping of an n-entry table may need for key points.
inline int64_t KeyPointCapacity(int64_t n) { return 2 * n + 2; }

// t[0 .. n] (n + 1 entries: the last one is the wave continued one step,
// which the expansion and the triangle scan read) for a wave of amplitude
// amp with `periods` periods over the span wr. Triangles need `keys` of
// KeyPointCapacity(n) entries; other shapes ignore it.
void FillWave(double *t, int64_t n, Shape shape, Axis axis, double amp, double periods, int64_t wr, KeyPoint *keys);

// The sine table t[0 .. n] reshaped into a triangle wave through its turning
// points and zero crossings (the first n entries are rewritten).
void ReshapeTriangle(double *t, int64_t n, Axis axis, double amp, double periods, int64_t wr, KeyPoint *keys);

// curve[k] * (1 - f) + curve[k + 1] * f at pos = phase * (length - 1),
// k = trunc(pos), f = pos - k: a free-hand curve read at phase 0 <= phase < 1.
// k and k + 1 stay within the curve (a rounded pos of length - 1, a curve of
// one value).
double CurveAt(const int32_t *curve, int64_t length, double phase);

} // namespace fx::turnedwave
