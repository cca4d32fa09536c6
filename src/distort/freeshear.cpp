// Free-hand shear: shifts every row of the processing rectangle sideways by
// its own amount, read from a curve that runs from the rectangle's top row
// to its bottom row. A straight curve gives a classic shear, a bent one a
// free-hand one; the vertical variant shifts columns instead.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "distort/rowpairs.h"
#include "distort/turnedwave.h"
#include "frame/frame.h"

namespace fx {
namespace {

constexpr uint32_t kMaxAmount = 100;
constexpr int64_t kMaxCurve = 1000;
constexpr uint32_t kDirectionMask = 0xF0;

struct Shear {
    RECT rect;
    int32_t width;
    uint32_t edge;        // EDGE_FILL_COLOR, EDGE_NO_CHANGE, or anything else: repeat
    const double *shift;         // per rectangle row, in pixels
    const int32_t (*weights)[2]; // [k]: first, second
    uint16_t fill8[3], fill16[3];
};

template <class T>
void ShearRow(T *out, const T *in, int32_t y, int32_t step, const Shear &s) {
    const uint32_t divisor = sizeof(T) == 1 ? 9990 : 10000;
    const uint16_t *fill = sizeof(T) == 1 ? s.fill8 : s.fill16;
    const int32_t samples = step >= 3 ? 3 : 1;
    const double d = s.shift[y - s.rect.top];
    for (int32_t i = s.rect.left; i < s.rect.right; ++i) {
        const double x = i - d;
        const double x0 = std::floor(x);
        T *pixel = out + static_cast<ptrdiff_t>(i) * step;
        if (x0 > s.width || x0 < 0) {
            if (s.edge == EDGE_FILL_COLOR) {
                for (int32_t c = 0; c < samples; ++c) pixel[c] = static_cast<T>(fill[c]);
                continue;
            }
            if (s.edge == EDGE_NO_CHANGE) continue; // the output row holds input pixel i
        }
        int32_t k = static_cast<int32_t>(100 * (x - x0));
        if (k > 99) k = 99; // x - x0 just below 1 can round up to 100 hundredths
        // |d| is at most half the rectangle's width, so x0 fits the int range.
        int64_t xc = static_cast<int64_t>(x0);
        ptrdiff_t c0 = 0, c1 = 0;
        if (s.width >= 2) {
            xc = xc < 0 ? 0 : (xc > s.width - 2 ? s.width - 2 : xc);
            c0 = static_cast<ptrdiff_t>(xc) * step;
            c1 = c0 + step;
        }
        const uint32_t first = uint32_t(s.weights[k][0]), second = uint32_t(s.weights[k][1]);
        for (int32_t c = 0; c < samples; ++c) {
            const uint32_t v = (second * in[c0 + c] + first * in[c1 + c]) / divisor;
            pixel[c] = static_cast<T>(v > uint32_t(SampleTraits<T>::kMax) ? SampleTraits<T>::kMax : v);
        }
    }
}

int ShearRows(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength, uint32_t amount, uint32_t fillColor,
              uint32_t edge) {
    Shear s;
    s.rect = ProcessingRect(bitmap);
    // Nothing to shift, and no table of zero rows.
    if (IsRectEmpty(s.rect)) return RC_SUCCESS;
    s.width = bitmap->width;
    s.edge = edge;
    const int32_t height = bitmap->height;
    const int32_t rw = s.rect.right - s.rect.left, rh = s.rect.bottom - s.rect.top;
    Block<double> shift;
    Block<int32_t> weights;
    const auto prepare = [&](int32_t step) {
        if (!shift.Allocate(static_cast<size_t>(height) + 1, FX_HERE) || !weights.Allocate(200, FX_HERE))
            return RC_OUT_OF_MEMORY;
        s.shift = shift.get();
        s.weights = reinterpret_cast<const int32_t(*)[2]>(weights.get());
        for (int32_t j = 0; j <= height; ++j) {
            const double c = std::fabs(double(j) / rh);
            const double v = turnedwave::CurveAt(curve, curveLength, c - std::trunc(c));
            shift[static_cast<size_t>(j)] = v * (amount / 100.0) * (rw * 0.5) / 1000;
        }
        for (int32_t k = 0; k < 100; ++k) {
            weights[static_cast<size_t>(2 * k)] = static_cast<int32_t>(k / 100.0 * 10000);
            weights[static_cast<size_t>(2 * k + 1)] = static_cast<int32_t>((1 - k / 100.0) * 10000);
        }
        const int32_t pixelStep = step >= 3 ? 3 : 1;
        uint8_t narrow[3] = {};
        if (int rc = PlatColorToSamples(narrow, fillColor, 8, pixelStep); rc != RC_SUCCESS) return rc;
        if (int rc = PlatColorToSamples(s.fill16, fillColor, 16, pixelStep); rc != RC_SUCCESS) return rc;
        for (int c = 0; c < 3; ++c) s.fill8[c] = narrow[c];
        return RC_SUCCESS;
    };
    const int rc = RunRowPairs(bitmap, s.rect, prepare, [&](auto *out, const uint8_t *source, int32_t y, int32_t step) {
        using T = std::remove_pointer_t<decltype(out)>;
        ShearRow(out, reinterpret_cast<const T *>(source), y, step, s);
    });
    if (rc != RC_SUCCESS) return rc;
    PlatFinishBitmap(bitmap);
    return RC_SUCCESS;
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_FreeHandShearBitmap(BitmapRecord *bitmap, const int32_t *curve, int32_t curveLength,
                                             uint32_t amount, uint32_t fillColor, uint32_t flags) {
    if (int rc = CheckBitmap(bitmap, checks::kN814_S_G_T); rc != RC_SUCCESS) return rc;
    if (amount > kMaxAmount) return RC_BAD_PARAMETER;
    if (curve == nullptr && curveLength > 0) return RC_BAD_PARAMETER;
    int64_t peak = 0;
    for (int32_t i = 0; i < curveLength; ++i) peak = std::max<int64_t>(peak, std::llabs(int64_t{curve[i]}));
    if (amount == 0) return PlatSignalUnchanged();
    if (peak > kMaxCurve) return RC_BAD_PARAMETER;
    if (peak == 0) return PlatSignalUnchanged();

    const uint32_t direction = flags & kDirectionMask;
    OrientationGuard orientation;
    if (direction == SHEAR_HORIZONTAL || direction == SHEAR_VERTICAL) {
        const int32_t view = direction == SHEAR_HORIZONTAL ? 1 : 8;
        if (int rc = orientation.Set(bitmap, view, OrientationGuard::When::IfDifferent); rc != RC_SUCCESS) return rc;
    }
    return ShearRows(bitmap, curve, curveLength, amount, fillColor, flags & kEdgeModeMask);
}
