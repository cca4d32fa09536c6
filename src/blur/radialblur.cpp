// Radial blur: blurs the picture along circles around a centre, as if it
// were spinning. Each pixel becomes the mean of samples on an arc of its own
// circle; the arc holds more samples the farther out the pixel lies, so the
// blur vanishes at the centre and is strongest at the rim.
#include <cmath>
#include <type_traits>

#include "blur/blurrows.h"

namespace fx {
namespace {

struct RadialBlur {
    RECT rect;
    int32_t cx, cy;
    int32_t width;
    uint32_t samples;  // samples on the outermost circle
    double perRadius;  // samples / maxR: samples per pixel of radius
    double alpha;      // arc angle on the outermost circle, radians
};

// One output row: pixels of the rectangle averaged along their arcs.
template <class T, int32_t Samples>
void RadialRow(T *out, int32_t y, const blur::BlurSource &src, const RadialBlur &b) {
    const int32_t step = src.step;
    const int32_t dy = y - b.cy;
    const double cyRow = static_cast<double>(int64_t{src.current} - dy);
    const int32_t lastRow = src.count - 1, lastColumn = b.width - 1;
    for (int32_t x = b.rect.left; x < b.rect.right; ++x) {
        const int32_t dx = x - b.cx;
        double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
        if (theta < 0) theta += kTwoPi;
        const double ri = static_cast<uint32_t>(std::sqrt(double(dx) * dx + double(dy) * dy));
        const auto n = static_cast<uint32_t>(ri * b.perRadius + 0.5);
        // With no samples the pixel keeps the value its row was read with.
        if (n == 0) continue;
        const double delta = b.alpha / n;
        const double theta0 = theta - n * ((b.alpha * 0.5) / b.samples);
        uint64_t sum[Samples] = {};
        for (uint32_t k = 0; k < n; ++k) {
            const double phi = theta0 + k * delta;
            const double sx = ri * std::cos(phi) + b.cx;
            const double sy = ri * std::sin(phi) + cyRow;
            const int32_t xi = blur::RoundedIndex(sx, lastColumn);
            const int32_t yi = blur::RoundedIndex(sy, lastRow);
            const T *p = reinterpret_cast<const T *>(src.rows[yi]) + static_cast<ptrdiff_t>(xi) * step;
            for (int32_t c = 0; c < Samples; ++c) sum[c] += p[c];
        }
        T *o = out + static_cast<ptrdiff_t>(x) * step;
        for (int32_t c = 0; c < Samples; ++c) o[c] = static_cast<T>(sum[c] / n);
    }
}

int RadialBlurWorker(BitmapRecord *bitmap, uint32_t sampleCount, int32_t stepLength, POINT centre,
                     const RECT &rect) {
    RadialBlur b{rect, centre.x, centre.y, bitmap->width, sampleCount, 0, 0};
    const uint32_t maxR = blur::FarthestEdgeDistance(rect, centre);
    if (maxR / b.samples == 0) b.samples = maxR;
    const uint32_t q = maxR / b.samples;
    b.perRadius = static_cast<double>(b.samples) / maxR;
    b.alpha = std::atan2(static_cast<double>(stepLength), static_cast<double>(q));
    // The arcs reach maxR * sin(alpha) rows above and below their pixel.
    const int64_t reach = 2 * static_cast<int64_t>(maxR * std::sin(b.alpha)) + 1;
    const int32_t n = reach > bitmap->height ? bitmap->height : static_cast<int32_t>(reach);
    return blur::RunBlurRows(bitmap, rect, n, [&](auto *row, int32_t y, const blur::BlurSource &src) {
        using T = std::remove_pointer_t<decltype(row)>;
        if (src.step == 1) RadialRow<T, 1>(row, y, src, b);
        else RadialRow<T, 3>(row, y, src, b);
    });
}

} // namespace
} // namespace fx

using namespace fx;

extern "C" int FX_API Fx_RadialBlurBitmap(BitmapRecord *bitmap, uint32_t sampleCount, int32_t stepLength,
                                          POINT centre) {
    if (int rc = CheckBitmap(bitmap, checks::kN2_A_S_G_T); rc != RC_SUCCESS) return rc;
    if (stepLength < 0) return RC_BAD_PARAMETER;
    if (sampleCount < 2 || stepLength == 0) return PlatSignalUnchanged();

    OrientationGuard orientation;
    if (int rc = orientation.Set(bitmap, 1); rc != RC_SUCCESS) return rc;
    const RECT rect = ProcessingRect(bitmap);
    if (IsRectEmpty(rect)) return RC_EMPTY_REGION;
    if (!CentreAccepted(rect, centre)) return RC_VALUE_OUT_OF_RANGE;
    return RadialBlurWorker(bitmap, sampleCount, stepLength, centre, rect);
}
