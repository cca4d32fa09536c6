// What the plane effects share (the plane and its bent variant): the ray
// through a pixel, the depth and repetition where it meets a plane, the
// texture's own bilinear sample, a run of samples averaged over the span a
// pixel covers, and the distance fog. Pure functions over the rows of the
// processing rectangle held in memory.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "distort/sampling.h"
#include "frame/rowdriver.h"

namespace fx::plane {

// Direction of the ray from the eye through a pixel at (X, Y) on the
// picture, D in front of the eye.
struct Ray {
    double ux, uy, uz;
};

// False where the pixel is the eye's own point (X = Y = D = 0), which has
// no direction.
inline bool CastRay(double X, double Y, double D, Ray *ray) {
    const double L = std::sqrt(X * X + Y * Y + D * D);
    if (!(L > 0)) return false;
    ray->ux = X / L;
    ray->uy = Y / L;
    ray->uz = D / L;
    return true;
}

// 2^52: doubles of this magnitude or more are whole numbers.
inline constexpr double kWhole = 4503599627370496.0;

// floor(v) and trunc(v) through an integer conversion (without SSE4.1 the
// library's are calls): the same doubles, signed zeros included; whole,
// infinite and NaN values come back as they are.
inline double Floor(double v) {
    if (!(std::fabs(v) < kWhole) || v == 0) return v;
    const double t = double(static_cast<int64_t>(v));
    return t > v ? t - 1.0 : t;
}
inline double Trunc(double v) {
    if (!(std::fabs(v) < kWhole) || v == 0) return v;
    return std::copysign(double(static_cast<int64_t>(v)), v);
}

// The depth texture coordinate where the ray meets a plane t along it.
inline double Depth(double t, double uz, double D, double stretch, double offset) {
    return std::abs(uz * t + D) * stretch + offset;
}

// The copy of the texture (of `length` along the depth) that depth V lies
// in, counted so that the coordinate inside it is in [0, length) whatever
// the sign of V; a double, as a ray nearly parallel to the plane takes it
// past any integer.
inline double Repetition(double V, double length) { return Floor(V / length); }

// Copies 0 .. repeatCount - 1 are drawn; -1 draws every one.
inline bool RepetitionDrawn(double n, int32_t repeatCount) {
    return repeatCount == -1 || (n >= 0 && n < repeatCount);
}

// The coordinate inside copy n; where rounding of a huge depth leaves
// [0, length), the copy's start.
inline double InCopy(double V, double n, double length) {
    const double d = V - n * length;
    return d >= 0 && d < length ? d : 0.0;
}

// The rows of the processing rectangle: row i of the table is rectangle
// row i, columns are bitmap columns; a colour row holds at least one sample
// past its last pixel.
struct Texture {
    uint8_t *const *rows;
    int32_t height; // rows of the table
    int32_t width;  // bitmap width
    int32_t step;   // samples per pixel
};

// The texture's bilinear sample at column x, row y, channels 0 .. n - 1:
// columns clamped to the bitmap (the rectangle's last column blends with
// its right-hand neighbour), rows to the table; the second neighbour
// collapses onto the first at an edge. Truncated and held to 0 .. max.
template <class T>
inline void TextureSample(const Texture &tex, int32_t channels, double x, double y, int32_t *out) {
    constexpr double kMax = SampleTraits<T>::kMax;
    // Positions far off the texture sample like its edge.
    x = x < -2.0 ? -2.0 : (x > tex.width + 1.0 ? tex.width + 1.0 : x);
    y = y < -2.0 ? -2.0 : (y > tex.height + 1.0 ? tex.height + 1.0 : y);
    int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
    const double fx = x - x0, fy = y - y0;
    int32_t x1 = x0 + 1, y1 = y0 + 1;
    if (x1 <= 0) x0 = x1 = 0;
    else {
        if (x1 > tex.width - 1) x1 = tex.width - 1;
        if (x0 > tex.width - 1) x0 = tex.width - 1;
    }
    if (y < 0) y0 = y1 = 0;
    else {
        if (y1 > tex.height - 1) y1 = tex.height - 1;
        if (y0 > tex.height - 1) y0 = tex.height - 1;
    }
    const T *r0 = reinterpret_cast<const T *>(tex.rows[y0]);
    const T *r1 = reinterpret_cast<const T *>(tex.rows[y1]);
    const ptrdiff_t a = static_cast<ptrdiff_t>(x0) * tex.step, b = static_cast<ptrdiff_t>(x1) * tex.step;
    for (int32_t c = 0; c < channels; ++c) {
        const int32_t u = r0[a + c], v = r0[b + c], w = r1[a + c], z = r1[b + c];
        double value = fx * (v - u) + u + fy * (w - u) + fy * (fx * (z + u - w - v));
        value = value < 0 ? 0 : (value > kMax ? kMax : value);
        out[c] = static_cast<int32_t>(value);
    }
}

// The samples of a run: per channel their sum, and how many.
struct RunSum {
    double sum[3] = {0, 0, 0};
    double count = 0;
};

#if defined(__SSE2__)
// TextureSample's three samples of a colour pixel, two and one at a time:
// the same integer differences, products and sums in the same order, held
// by max / min (no NaN arises), as doubles in lo (0, 1) and hi (2). Each
// pixel is read as four samples: colour rows are at least one sample
// longer than the bitmap.

// TextureSample's clamping along one axis: the two neighbours and the
// weight of the second. Columns collapse below column 0 by x0 + 1 <= 0,
// rows by y < 0, as the sample itself does.
struct Taps {
    int32_t i0, i1;
    double f;
};
inline Taps ColumnTaps(const Texture &tex, double x) {
    x = x < -2.0 ? -2.0 : (x > tex.width + 1.0 ? tex.width + 1.0 : x);
    Taps t{static_cast<int32_t>(x), 0, 0};
    t.f = x - t.i0;
    t.i1 = t.i0 + 1;
    if (t.i1 <= 0) t.i0 = t.i1 = 0;
    else {
        if (t.i1 > tex.width - 1) t.i1 = tex.width - 1;
        if (t.i0 > tex.width - 1) t.i0 = tex.width - 1;
    }
    return t;
}
inline Taps RowTaps(const Texture &tex, double y) {
    y = y < -2.0 ? -2.0 : (y > tex.height + 1.0 ? tex.height + 1.0 : y);
    Taps t{static_cast<int32_t>(y), 0, 0};
    t.f = y - t.i0;
    t.i1 = t.i0 + 1;
    if (y < 0) t.i0 = t.i1 = 0;
    else {
        if (t.i1 > tex.height - 1) t.i1 = tex.height - 1;
        if (t.i0 > tex.height - 1) t.i0 = tex.height - 1;
    }
    return t;
}

template <class T>
inline void TextureSampleColour(const Texture &tex, const Taps &column, const Taps &row, __m128d *lo, __m128d *hi) {
    const T *r0 = reinterpret_cast<const T *>(tex.rows[row.i0]);
    const T *r1 = reinterpret_cast<const T *>(tex.rows[row.i1]);
    const ptrdiff_t a = static_cast<ptrdiff_t>(column.i0) * tex.step, b = static_cast<ptrdiff_t>(column.i1) * tex.step;
    using sampling_detail::Load4;
    const __m128i u = Load4(r0 + a), v = Load4(r0 + b), w = Load4(r1 + a), z = Load4(r1 + b);
    const __m128i vu = _mm_sub_epi32(v, u), wu = _mm_sub_epi32(w, u);
    const __m128i zuwv = _mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(z, u), w), v);
    const __m128d vx = _mm_set1_pd(column.f), vy = _mm_set1_pd(row.f);
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(double(SampleTraits<T>::kMax));
    const auto value = [&](__m128i du, __m128i uu, __m128i dw, __m128i dz) {
        __m128d s = _mm_add_pd(_mm_mul_pd(vx, _mm_cvtepi32_pd(du)), _mm_cvtepi32_pd(uu));
        s = _mm_add_pd(s, _mm_mul_pd(vy, _mm_cvtepi32_pd(dw)));
        s = _mm_add_pd(s, _mm_mul_pd(vy, _mm_mul_pd(vx, _mm_cvtepi32_pd(dz))));
        return _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(s, zero), top)));
    };
    *lo = value(vu, u, wu, zuwv);
    *hi = value(_mm_srli_si128(vu, 8), _mm_srli_si128(u, 8), _mm_srli_si128(wu, 8), _mm_srli_si128(zuwv, 8));
}
#endif

// Samples at from, from + 1, ... while not past `to`: along a row (columns
// vary, `fixed` the row) or down a column (rows vary, `fixed` the column).
// Most runs are a sample or two: inlined, the call costs nothing.
template <class T>
[[gnu::always_inline]] inline RunSum SampleRun(const Texture &tex, int32_t channels, bool alongRow, double from, double to, double fixed) {
    RunSum run;
#if defined(__SSE2__)
    if (channels == 3) {
        __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
        double count = 0;
        // The fixed coordinate's taps once for the run.
        const Taps still = alongRow ? RowTaps(tex, fixed) : ColumnTaps(tex, fixed);
        for (double p = from; p <= to; p += 1.0) {
            __m128d a, b;
            if (alongRow) TextureSampleColour<T>(tex, ColumnTaps(tex, p), still, &a, &b);
            else TextureSampleColour<T>(tex, still, RowTaps(tex, p), &a, &b);
            lo = _mm_add_pd(lo, a);
            hi = _mm_add_sd(hi, b);
            count += 1;
        }
        _mm_storeu_pd(run.sum, lo);
        run.sum[2] = _mm_cvtsd_f64(hi);
        run.count = count;
        return run;
    }
#endif
    int32_t texel[3];
    for (double p = from; p <= to; p += 1.0) {
        if (alongRow) TextureSample<T>(tex, channels, p, fixed, texel);
        else TextureSample<T>(tex, channels, fixed, p, texel);
        for (int32_t c = 0; c < channels; ++c) run.sum[c] += texel[c];
        run.count += 1;
    }
    return run;
}

// The number of samples a pixel's span [from, to] should hold; at least
// one, so that no share divides by zero.
inline double ExpectedCount(double to, double from) {
    const double e = Trunc(to - from + 1);
    return e >= 1 ? e : 1.0;
}

// A whole run: the average.
template <class T>
inline T RunAverage(double sum, double count) {
    constexpr double kMax = SampleTraits<T>::kMax;
    const double v = sum / count;
    return static_cast<T>(v < kMax ? v : kMax);
}

// A run with part of its span missing: the old value keeps the missing
// share.
template <class T>
inline T RunBlend(double old, double sum, double count, double expected) {
    constexpr double kMax = SampleTraits<T>::kMax;
    double v = old * (expected - count) / expected + sum / expected;
    v = v < 0 ? 0 : (v > kMax ? kMax : v);
    return static_cast<T>(v);
}

// The fog's share at ray length t.
inline double FogFactor(double t, double slope, double base) {
    const double f = std::abs(t) * slope + base;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// The walls' share: the slope scaled by the rectangle's width / height.
inline double WallFogFactor(double t, double slope, double ratio, double base) {
    const double f = std::abs(t) * slope * ratio + base;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// A channel faded towards the fog colour by share f.
template <class T>
inline T Fogged(double fog, double value, double f) {
    constexpr double kMax = SampleTraits<T>::kMax;
    double v = fog * f + value * (1 - f);
    v = v < 0 ? 0 : (v > kMax ? kMax : v);
    return static_cast<T>(v);
}

// RunAverage then Fogged on each of three samples, as one step: the
// average's sample converted back for the fade, the same divisions,
// products and sums, two samples and one at a time.
template <class T>
inline void AverageFogged3(T *px, const double *fog, const RunSum &run, double f) {
#if defined(__SSE2__)
    const __m128d top = _mm_set1_pd(double(SampleTraits<T>::kMax)), zero = _mm_setzero_pd();
    const __m128d count = _mm_set1_pd(run.count), share = _mm_set1_pd(f), rest = _mm_set1_pd(1 - f);
    const auto step = [&](__m128d sum, __m128d fogged) {
        // An average is at least 0: the sums are of samples.
        const __m128d value = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_min_pd(_mm_div_pd(sum, count), top)));
        const __m128d v = _mm_add_pd(_mm_mul_pd(fogged, share), _mm_mul_pd(value, rest));
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, zero), top));
    };
    const __m128i lo = step(_mm_loadu_pd(run.sum), _mm_loadu_pd(fog));
    const __m128i hi = step(_mm_load_sd(run.sum + 2), _mm_load_sd(fog + 2));
    px[0] = static_cast<T>(_mm_cvtsi128_si32(lo));
    px[1] = static_cast<T>(_mm_cvtsi128_si32(_mm_srli_si128(lo, 4)));
    px[2] = static_cast<T>(_mm_cvtsi128_si32(hi));
#else
    for (int32_t c = 0; c < 3; ++c) px[c] = Fogged<T>(fog[c], RunAverage<T>(run.sum[c], run.count), f);
#endif
}

} // namespace fx::plane
