// Free radial bend: moves every pixel of the processing rectangle along the
// line through a centre by a caller's curve of the distance: the pixel at
// distance r shows the picture at distance r + d(r), d the curve stretched
// from the centre to the rectangle's farthest corner and scaled. A positive
// curve pulls the picture inwards, a negative one pushes it outwards.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "distort/resamplecurve.h"
#include "distort/warpframe.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kOptionBits = 0xF0;

struct RadBend {
    RECT rect;
    double cx, cy;
    const double *table; // displacement in pixels at each whole radius
    int32_t n;           // entries of the table
    uint32_t edge;
    bool clipCentre;
    ConvertedColor fill;
};

// The displaced distance of a pixel at distance r from the centre.
inline double Displaced(const RadBend &g, double r) {
    const double rt = std::trunc(r);
    const int32_t k = rt < g.n - 1 ? static_cast<int32_t>(rt) : g.n - 1;
    const double f = r - k;
    const double d = k + 1 < g.n ? g.table[k] * (1 - f) + g.table[k + 1] * f : g.table[g.n - 1];
    return r + d;
}

#if defined(__SSE2__)
// SampleBilinear for a colour pixel, its three samples two and one at a
// time: the same differences, products and sums in the same order, and
// max / min as ClampSample's comparisons (a NaN gives 0). Each pixel is
// read as four samples: the frame's rows are four pixels longer than the
// bitmap.
using sampling_detail::Load4;

template <class T>
inline void SampleColour(uint8_t *const *rows, int32_t rowCount, int32_t width, int32_t step, T *out, double x,
                         double y) {
    using namespace sampling_detail;
    double fx, fy;
    const int32_t x0 = Truncate(x, width, &fx);
    const int32_t y0 = Truncate(y, rowCount, &fy);
    int32_t ya, yb, xa, xb;
    Neighbours(y0, rowCount, &ya, &yb);
    Neighbours(x0, width, &xa, &xb);
    const ptrdiff_t ia = static_cast<ptrdiff_t>(xa) * step, ib = static_cast<ptrdiff_t>(xb) * step;
    const T *ra = reinterpret_cast<const T *>(rows[ya]);
    const T *rb = reinterpret_cast<const T *>(rows[yb]);
    const __m128i p00 = Load4(ra + ia), p01 = Load4(ra + ib), p10 = Load4(rb + ia), p11 = Load4(rb + ib);
    const __m128i d1 = _mm_sub_epi32(p01, p00), d2 = _mm_sub_epi32(p10, p00);
    const __m128i d3 = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(p11, p10), p01), p00);
    const __m128d vx = _mm_set1_pd(fx), vy = _mm_set1_pd(fy), vxy = _mm_set1_pd(fx * fy);
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(double(SampleTraits<T>::kMax));
    const auto blend = [&](__m128i a, __m128i b, __m128i c, __m128i d) {
        __m128d v = _mm_add_pd(_mm_cvtepi32_pd(a), _mm_mul_pd(_mm_cvtepi32_pd(b), vx));
        v = _mm_add_pd(v, _mm_mul_pd(_mm_cvtepi32_pd(c), vy));
        v = _mm_add_pd(v, _mm_mul_pd(_mm_cvtepi32_pd(d), vxy));
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, zero), top));
    };
    const __m128i lo = blend(p00, d1, d2, d3);
    const __m128i hi = blend(_mm_srli_si128(p00, 8), _mm_srli_si128(d1, 8), _mm_srli_si128(d2, 8),
                             _mm_srli_si128(d3, 8));
    out[0] = static_cast<T>(_mm_cvtsi128_si32(lo));
    out[1] = static_cast<T>(_mm_cvtsi128_si32(_mm_srli_si128(lo, 4)));
    out[2] = static_cast<T>(_mm_cvtsi128_si32(hi));
}
#endif

template <class T>
inline void Sample(const SourceRows &src, T *pixel, double sx, double row) {
#if defined(__SSE2__)
    if (src.step != 1) {
        SampleColour(src.rows, src.count, src.width, src.step, pixel, sx, row);
        return;
    }
#endif
    SampleBilinear(src.rows, src.count, src.width, src.step, pixel, sx, row);
}

// Pixel x at offset (dx, dy) from the centre, r its distance and u the
// displaced one.
template <class T>
inline void RadBendPixel(T *out, int32_t x, double dx, double dy, double r, double u, int32_t y,
                         const SourceRows &src, const RadBend &g) {
    T *pixel = out + static_cast<ptrdiff_t>(x) * src.step;
    if (g.clipCentre && u <= 0) {
        if (g.edge == EDGE_NO_CHANGE) return;
        if (g.edge == EDGE_FILL_COLOR) {
            // The centre itself is filled by its row neighbours.
            FillInner(out, src.step, x, static_cast<int32_t>(dx), static_cast<int32_t>(dy), g.rect, g.fill);
            return;
        }
        u = 0;
    }
    // Along the pixel's own direction: (cos, sin) of its angle are
    // (dx, dy) / r, and as a ratio u / r an unmoved pixel (u = r) samples
    // exactly itself. The centre's angle is 0.
    double sx, sy;
    if (r == 0) {
        sx = g.cx + u;
        sy = g.cy;
    } else {
        const double q = u / r;
        sx = g.cx + dx * q;
        sy = g.cy + dy * q;
    }
    if (sx >= g.rect.right || sx < g.rect.left || sy >= g.rect.bottom || sy < g.rect.top) {
        if (g.edge == EDGE_FILL_COLOR) {
            FillPixel(pixel, src.step, g.fill);
            return;
        }
        if (g.edge == EDGE_NO_CHANGE) return;
        sx = std::clamp(sx, double(g.rect.left), double(g.rect.right - 1));
        sy = std::clamp(sy, double(g.rect.top), double(g.rect.bottom - 1));
    }
    const double row = src.window ? src.current + (sy - y) : sy - g.rect.top;
    Sample(src, pixel, sx, row);
}

template <class T>
void RadBendRow(T *out, int32_t y, const SourceRows &src, const RadBend &g) {
    const double dy = y - g.cy;
    if (dy == 0) {
        // The centre's row, in order: a clipped centre's neighbours fill it.
        for (int32_t x = g.rect.left; x < g.rect.right; ++x) {
            const double dx = x - g.cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            RadBendPixel(out, x, dx, dy, r, Displaced(g, r), y, src, g);
        }
        return;
    }
    // Elsewhere a pixel writes itself alone, and the pixels at cx - k and
    // cx + k have the same distance (the same double) and displacement.
    const auto cx = static_cast<int32_t>(g.cx);
    const int64_t left = g.rect.left, right = g.rect.right;
    const int64_t first = std::max<int64_t>({0, left - cx, cx - right + 1});
    const int64_t last = std::max(right - 1 - cx, cx - left);
    for (int64_t k = first; k <= last; ++k) {
        const double dx = double(k);
        const double r = std::sqrt(dx * dx + dy * dy);
        const double u = Displaced(g, r);
        if (cx - k >= left && cx - k < right)
            RadBendPixel(out, static_cast<int32_t>(cx - k), double(cx - k) - g.cx, dy, r, u, y, src, g);
        if (k != 0 && cx + k >= left && cx + k < right)
            RadBendPixel(out, static_cast<int32_t>(cx + k), dx, dy, r, u, y, src, g);
    }
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FreeRadBendBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                           uint32_t scale, int32_t centerX, int32_t centerY, uint32_t fillColor,
                                           uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    if (curve == nullptr || curveLength <= 0) return RC_BAD_PARAMETER;
    if (scale == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    RadBend g;
    g.rect = ProcessingRect(bitmap);
    if (IsRectEmpty(g.rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(g.rect, POINT{centerX, centerY})) return RC_VALUE_OUT_OF_RANGE;
    g.fill = ConvertColorOrderGrey(bitmap, fillColor);
    const uint32_t options = flags & kOptionBits;
    if ((options != 0 && options != FREERADBEND_CLIP_CENTRE) || !EdgeModeValid(flags & kEdgeModeMask))
        return RC_BAD_PARAMETER;
    g.edge = flags & kEdgeModeMask;
    g.clipCentre = options == FREERADBEND_CLIP_CENTRE;
    g.cx = centerX;
    g.cy = centerY;

    // The table reaches the farthest corner; the accepted centre keeps
    // these within the rectangle's size plus one.
    const double dxMax = std::max(g.cx - g.rect.left, g.rect.right - g.cx);
    const double dyMax = std::max(g.cy - g.rect.top, g.rect.bottom - g.cy);
    g.n = static_cast<int32_t>(std::ceil(std::sqrt(dxMax * dxMax + dyMax * dyMax)));
    Block<double> table;
    if (!table.Allocate(static_cast<size_t>(g.n), FX_HERE)) return RC_OUT_OF_MEMORY;
    ResampleCurve(table.get(), curve, curveLength, g.n);
    for (int32_t i = 0; i < g.n; ++i) table[static_cast<size_t>(i)] *= scale;
    g.table = table.get();

    // A curve within -1000..1000 moves sources at most `scale` rows; counted
    // in 64 bits so that a huge scale cannot wrap to a small window.
    const int64_t rh = g.rect.bottom - g.rect.top;
    const int64_t rows = std::min<int64_t>(2 * int64_t{scale} + 1, rh);
    return RunWarpRows(bitmap, g.rect, static_cast<int32_t>(rows),
                       [&](auto *row, int32_t y, const SourceRows &src) { RadBendRow(row, y, src, g); });
}
