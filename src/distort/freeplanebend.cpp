// Free plane bend: stretches and squeezes the picture along its rows, its
// columns, or both one after the other, by a caller's curve: the pixel in
// column i shows the picture at column i + d(i), d the curve stretched over
// the processing rectangle's width and scaled; every row moves alike. The
// column pass is the row pass on the transposed view.
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "distort/resamplecurve.h"
#include "distort/rowpairsrange.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kDirectionBits = 0xFFF0;
constexpr uint32_t kModeBits = 0xFF0F;

struct PlaneBend {
    const int32_t *curve;
    int32_t curveLength;
    uint32_t scale;
    uint32_t edge;
    ConvertedColor fill;
};

// What column left + j of every row takes: the two source columns and the
// weight of the second (the row sampler's own rounding, on a table of one
// row, where the row weights vanish), or the fill colour, or nothing.
struct ColumnTap {
    int32_t a, b;
    double f;
    enum Kind : uint8_t { Sample, Fill, Keep } kind;
};

// x = i + table[i - left]. Sources past the rectangle's right edge or left
// of the bitmap take the edge mode; with width = right the sampler holds
// columns to the rectangle's right edge and to 0 below column 0.
ColumnTap TapFor(double x, const RECT &rect, uint32_t edge) {
    ColumnTap t{0, 0, 0, ColumnTap::Sample};
    if ((x >= rect.right || x < 0) && edge != EDGE_REPEAT) {
        t.kind = edge == EDGE_FILL_COLOR ? ColumnTap::Fill : ColumnTap::Keep;
        return t;
    }
    const int32_t x0 = sampling_detail::Truncate(x, rect.right, &t.f);
    sampling_detail::Neighbours(x0, rect.right, &t.a, &t.b);
    return t;
}

#if defined(__SSE2__)
using sampling_detail::Load4;

// BendRow for colour pixels, the three samples two and one at a time: the
// same difference, product and sum, held by max / min as ClampSample's
// comparisons. Each source pixel is read as four samples (the source row
// is four pixels longer than the bitmap).
template <class T>
void BendColourRow(T *out, const T *src, int32_t step, const RECT &rect, const ColumnTap *taps, const PlaneBend &p) {
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(double(SampleTraits<T>::kMax));
    for (int32_t i = rect.left; i < rect.right; ++i) {
        const ColumnTap &t = taps[i - rect.left];
        T *pixel = out + static_cast<ptrdiff_t>(i) * step;
        if (t.kind == ColumnTap::Keep) continue;
        if (t.kind == ColumnTap::Fill) {
            FillPixel(pixel, step, p.fill);
            continue;
        }
        const __m128i p0 = Load4(src + static_cast<ptrdiff_t>(t.a) * step);
        const __m128i d = _mm_sub_epi32(Load4(src + static_cast<ptrdiff_t>(t.b) * step), p0);
        const __m128d f = _mm_set1_pd(t.f);
        const auto blend = [&](__m128i a, __m128i b) {
            const __m128d v = _mm_add_pd(_mm_cvtepi32_pd(a), _mm_mul_pd(_mm_cvtepi32_pd(b), f));
            return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, zero), top));
        };
        const __m128i lo = blend(p0, d), hi = blend(_mm_srli_si128(p0, 8), _mm_srli_si128(d, 8));
        pixel[0] = static_cast<T>(_mm_cvtsi128_si32(lo));
        pixel[1] = static_cast<T>(_mm_cvtsi128_si32(_mm_srli_si128(lo, 4)));
        pixel[2] = static_cast<T>(_mm_cvtsi128_si32(hi));
    }
}
#endif

template <class T>
void BendRow(T *out, const uint8_t *source, int32_t step, const RECT &rect, const ColumnTap *taps,
             const PlaneBend &p) {
    const T *src = reinterpret_cast<const T *>(source);
#if defined(__SSE2__)
    if (step != 1) {
        BendColourRow(out, src, step, rect, taps, p);
        return;
    }
#endif
    const int32_t samples = step == 1 ? 1 : 3;
    for (int32_t i = rect.left; i < rect.right; ++i) {
        const ColumnTap &t = taps[i - rect.left];
        T *pixel = out + static_cast<ptrdiff_t>(i) * step;
        if (t.kind == ColumnTap::Keep) continue;
        if (t.kind == ColumnTap::Fill) {
            FillPixel(pixel, step, p.fill);
            continue;
        }
        const ptrdiff_t ia = static_cast<ptrdiff_t>(t.a) * step, ib = static_cast<ptrdiff_t>(t.b) * step;
        for (int32_t c = 0; c < samples; ++c) {
            const int32_t p0 = src[ia + c], p1 = src[ib + c];
            pixel[c] = sampling_detail::ClampSample<T>(p0 + (p1 - p0) * t.f);
        }
    }
}

int BendPass(BitmapRecord *bitmap, const PlaneBend &p, int32_t firstPercent, int32_t lastPercent) {
    const RECT rect = ProcessingRect(bitmap);
    const int32_t n = rect.right - rect.left;
    Block<double> table;
    Block<ColumnTap> taps;
    const auto prepare = [&](int32_t) {
        if (!table.Allocate(static_cast<size_t>(n), FX_HERE) || !taps.Allocate(static_cast<size_t>(n), FX_HERE))
            return RC_OUT_OF_MEMORY;
        ResampleCurve(table.get(), p.curve, p.curveLength, n);
        for (int32_t j = 0; j < n; ++j) {
            table[static_cast<size_t>(j)] *= p.scale;
            taps[static_cast<size_t>(j)] = TapFor(rect.left + j + table[static_cast<size_t>(j)], rect, p.edge);
        }
        return RC_SUCCESS;
    };
    return RunRowPairsRange(bitmap, rect, firstPercent, lastPercent, prepare,
                            [&](auto *out, uint8_t *source, int32_t, int32_t step) {
                                BendRow(out, source, step, rect, taps.get(), p);
                            });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FreePlaneBendBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                             uint32_t scale, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T_A); rc != RC_SUCCESS) return rc;
    const uint32_t direction = flags & kDirectionBits;
    if (direction == 0) return RC_BAD_PARAMETER;
    if (!EdgeModeValid(flags & kModeBits)) return RC_BAD_PARAMETER;
    if (curve == nullptr || curveLength <= 0) return RC_BAD_PARAMETER;

    PlaneBend p{curve, curveLength, scale, flags & kModeBits, ConvertColorRoundedGrey(bitmap, fillColor)};
    const bool rows = direction != FREEPLANEBEND_VERT, columns = direction != FREEPLANEBEND_HORZ;
    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, rows ? 1 : 5); rc != RC_SUCCESS) return rc;
    // Nothing to bend (and no table of zero columns).
    if (IsRectEmpty(ProcessingRect(bitmap))) return RC_SUCCESS;
    if (!rows || !columns) return BendPass(bitmap, p, 0, 100);
    if (int rc = BendPass(bitmap, p, 0, 50); rc != RC_SUCCESS) return rc;
    if (int rc = orientation.Set(bitmap, 5); rc != RC_SUCCESS) return rc;
    return BendPass(bitmap, p, 51, 100);
}
