// The window-wave frame of the wave, zig-zag, radial wave, zoom wave and
// free-hand wave: the rows around the output row (a RowWindow, or the
// bitmap's rows when the window would be as tall as the bitmap), the
// integer bilinear weights in hundredths of a pixel, the fill colour as the
// platform converts it, the edge modes, and the blend of four pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "distort/sampling.h"
#include "frame/frame.h"

namespace fx::wavewindow {

// The blend's divisors: the 8-bit routines of most of these effects divide
// by 9990 (bright pixels round up a little), the 16-bit ones by 10000.
inline constexpr uint32_t kDivisor8 = 9990;
inline constexpr uint32_t kDivisor16 = 10000;

template <class T>
inline uint32_t Divisor() {
    return sizeof(T) == 1 ? kDivisor8 : kDivisor16;
}

// The rows a row routine samples. View index i (row y - half + i of the
// bitmap, rows above and below it repeating its first or last) is a slot of
// the window's ordered view, or, when the window would cover the bitmap, a
// bitmap row computed from the index. Indices are held inside the table.
struct Rows {
    uint8_t *const *rows;
    int64_t count;  // entries of `rows`
    int64_t offset; // row of view index i: i + offset (0 for a window)
    bool whole;     // rows are the bitmap's rows 0 .. H - 1

    const uint8_t *At(int64_t i) const {
        int64_t r = i + offset;
        if (r < 0) r = 0;
        if (r > count - 1) r = count - 1;
        return rows[r];
    }
    // Bitmap row r (whole mode only), held inside the bitmap.
    const uint8_t *Absolute(int64_t r) const { return At(r - offset); }
};

// What every row routine shares.
struct Frame {
    int32_t width = 0, height = 0, step = 0;
    int64_t n = 0, half = 0; // window rows, index of the output row
    const int32_t (*weights)[101][4] = nullptr;
    uint16_t fill[3] = {0, 0, 0}; // the fill colour's samples (8-bit values when the samples are)
};

// Edge modes as what an outside pixel gets.
enum class Outside : uint8_t { Fill, Keep, Sample };
inline Outside OutsideFor(uint32_t edgeMode) {
    return edgeMode == EDGE_FILL_COLOR ? Outside::Fill : edgeMode == EDGE_NO_CHANGE ? Outside::Keep : Outside::Sample;
}

// 2^52: doubles of this magnitude or more are whole numbers.
inline constexpr double kWhole = 4503599627370496.0;

// trunc(v) through an integer conversion (a single instruction where the
// library's trunc is a call); whole, infinite and NaN values come back as
// they are. A negative value above -1 gives +0 rather than -0, which no
// comparison or later sum tells apart.
inline double Trunc(double v) { return std::fabs(v) < kWhole ? double(static_cast<int64_t>(v)) : v; }

// trunc(v) held to lo .. hi, decided on the double first so that no huge
// value or NaN (which gives lo) reaches an integer conversion.
inline int64_t TruncHeld(double v, int64_t lo, int64_t hi) {
    if (!(v > double(lo) - 1)) return lo;
    if (v >= double(hi)) return hi;
    const auto t = static_cast<int64_t>(v);
    return t < lo ? lo : t;
}

// trunc(100 x the fractional part of |v|): the weight table's index, 0 .. 99.
inline int32_t Hundredths(double v) {
    const double a = std::fabs(v);
    if (!(a < kWhole)) return 0; // whole (and NaN): no fraction
    const int32_t h = static_cast<int32_t>(100 * (a - double(static_cast<int64_t>(a))));
    return h > 99 ? 99 : h;
}

// The two columns of the blend: trunc(sx) held to 0 .. W - 2 and the next;
// a bitmap one pixel wide uses column 0 for both.
struct Columns {
    ptrdiff_t c0, c1; // first sample of each pixel
};
inline Columns ColumnsAt(double sx, int32_t width, int32_t step) {
    if (width < 2) return {0, 0};
    const int64_t xc = TruncHeld(sx, 0, width - 2);
    return {static_cast<ptrdiff_t>(xc) * step, static_cast<ptrdiff_t>(xc + 1) * step};
}

// (w00 a[c0] + w10 a[c1] + w01 b[c0] + w11 b[c1]) / divisor for the pixel's
// samples (one grey, else 0..2), unsigned, held to the sample maximum.
template <class T>
inline void Blend(T *out, const uint8_t *rowA, const uint8_t *rowB, Columns c, const int32_t *w, int32_t step,
                  uint32_t divisor) {
    const T *a = reinterpret_cast<const T *>(rowA);
    const T *b = reinterpret_cast<const T *>(rowB);
    const int32_t samples = step == 1 ? 1 : 3;
    for (int32_t s = 0; s < samples; ++s) {
        const uint32_t sum = uint32_t(w[0]) * a[c.c0 + s] + uint32_t(w[1]) * a[c.c1 + s] +
                             uint32_t(w[2]) * b[c.c0 + s] + uint32_t(w[3]) * b[c.c1 + s];
        const uint32_t v = sum / divisor;
        out[s] = static_cast<T>(v > uint32_t(SampleTraits<T>::kMax) ? SampleTraits<T>::kMax : v);
    }
}

#if defined(__SSE2__)
// The same blend for an 8-bit colour pixel, its three samples at once. The
// weights (0..10000) and samples fit 16-bit lanes, the sums (below 2^24)
// are exact in float, and a quotient's distance from the next whole number
// (at least 1/divisor) is far larger than float division's error, so the
// truncated quotients are those of the integer division. Each pixel is read
// as four bytes: rows are at least four samples longer than the bitmap.
inline void Blend(uint8_t *out, const uint8_t *a, const uint8_t *b, Columns c, const int32_t *w, int32_t step,
                  uint32_t divisor) {
    if (step == 1) {
        Blend<uint8_t>(out, a, b, c, w, step, divisor);
        return;
    }
    int32_t p[4];
    std::memcpy(&p[0], a + c.c0, 4);
    std::memcpy(&p[1], a + c.c1, 4);
    std::memcpy(&p[2], b + c.c0, 4);
    std::memcpy(&p[3], b + c.c1, 4);
    const __m128i zero = _mm_setzero_si128();
    // Sample pairs (x, x + 1) of each row as 16-bit lanes.
    const __m128i pa = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(p[0]), _mm_cvtsi32_si128(p[1])), zero);
    const __m128i pb = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(p[2]), _mm_cvtsi32_si128(p[3])), zero);
    const __m128i wa = _mm_set1_epi32(int32_t(uint32_t(w[1]) << 16 | uint32_t(w[0])));
    const __m128i wb = _mm_set1_epi32(int32_t(uint32_t(w[3]) << 16 | uint32_t(w[2])));
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(pa, wa), _mm_madd_epi16(pb, wb));
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(float(divisor)));
    const __m128i v = _mm_cvttps_epi32(q);
    // Saturated to 255 on the way to bytes.
    const auto bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, zero), zero)));
    out[0] = static_cast<uint8_t>(bytes);
    out[1] = static_cast<uint8_t>(bytes >> 8);
    out[2] = static_cast<uint8_t>(bytes >> 16);
}
#endif

// The fill colour into the pixel's samples (one grey, else 0..2).
template <class T>
inline void Fill(T *out, const Frame &f) {
    out[0] = static_cast<T>(f.fill[0]);
    if (f.step != 1) {
        out[1] = static_cast<T>(f.fill[1]);
        out[2] = static_cast<T>(f.fill[2]);
    }
}

// The common tail of a pixel whose source is (sx, sy): sx in bitmap
// columns, sy a view index; rows rowA and rowB already chosen.
template <class T>
inline void BlendAt(T *out, const Frame &f, const uint8_t *rowA, const uint8_t *rowB, double sx, double sy,
                    uint32_t divisor) {
    const int32_t *w = f.weights[Hundredths(sx)][Hundredths(sy)];
    Blend(out, rowA, rowB, ColumnsAt(sx, f.width, f.step), w, f.step, divisor);
}

// Runs routine(out as uint8_t* or uint16_t*, y, const Rows &, const Frame &)
// for every row of rect with a window of n rows (n >= 1). Each output row
// is read from the bitmap first, so unwritten pixels and fourth samples keep
// their values. The fill colour is converted by PlatColorToSamples;
// PlatFinishBitmap follows the last row.
template <class Routine>
int RunWaveWindow(BitmapRecord *bitmap, const RECT &rect, int64_t n, uint32_t fillColor, Routine &&routine) {
    RowAccess access;
    if (int rc = access.Begin(bitmap); rc != RC_SUCCESS) return rc;
    Frame f;
    f.width = bitmap->width;
    f.height = bitmap->height;
    f.step = access.pixelStep();
    f.n = n;
    f.half = n / 2;
    const int32_t extra = 4 * f.step;
    const bool whole = n >= f.height;
    RowWindow window;
    RowArray all;
    if (whole) {
        if (int rc = all.Allocate(access, RECT{0, 0, f.width, f.height}, extra); rc != RC_SUCCESS) return rc;
    } else if (int rc = window.Allocate(access, static_cast<int32_t>(n), extra); rc != RC_SUCCESS) {
        return rc;
    }
    Block<int32_t> weights;
    Block<uint8_t> fill, out;
    const size_t outBytes = static_cast<size_t>(access.byteCount()) + static_cast<size_t>(extra);
    if (!weights.Allocate(101 * 101 * 4, FX_HERE) || !fill.Allocate(6, FX_HERE) || !out.Allocate(outBytes, FX_HERE))
        return RC_OUT_OF_MEMORY;
    std::memset(out.get(), 0, outBytes);
    auto *table = reinterpret_cast<int32_t(*)[101][4]>(weights.get());
    PlatInitBilinearTable(table);
    f.weights = table;
    if (int rc = PlatColorToSamples(fill.get(), fillColor, access.bitsPerSample(), f.step); rc != RC_SUCCESS)
        return rc;
    for (int i = 0; i < (f.step == 1 ? 1 : 3); ++i) {
        if (access.bitsPerSample() == 16) std::memcpy(&f.fill[i], fill.get() + 2 * i, 2);
        else f.fill[i] = fill[static_cast<size_t>(i)];
    }
    if (int rc = StartRows(access, bitmap); rc != RC_SUCCESS) return rc;
    int rc;
    if (!whole) {
        rc = window.WalkOnWorkers(access, out.get(), outBytes, rect, f.height, [&](auto *row, int32_t y, uint8_t *const *view) {
            routine(row, y, Rows{view, n, 0, false}, f);
        });
    } else {
        rc = all.Read(access);
        if (rc == RC_SUCCESS)
            rc = DriveRowsOnWorkers(access, out.get(), outBytes, rect, [&](auto *row, int32_t y) {
                routine(row, y, Rows{all.rows(), f.height, int64_t{y} - f.half, true}, f);
            });
    }
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace fx::wavewindow
